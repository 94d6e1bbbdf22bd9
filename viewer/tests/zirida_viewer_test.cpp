// The main window's start: the first-start language question and its
// stored answer, the window built from a seeded configuration (title, page,
// tool bar, disabled actions, panel columns), and, under a virtual X
// server, the default layout for the screen's width with a screenshot.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QLayout>
#include <QPushButton>
#include <QScreen>
#include <QSettings>
#include <QStandardPaths>
#include <QStringList>
#include <QTest>
#include <memory>
#include <ostream>
#include <string>

#include "support/modal_answerer.h"
#include "viewer/config/viewer_settings.h"
#include "viewer/shell/zirida_viewer.h"

namespace {

using viewer_testing::ModalAnswerer;

QSettings Store() { return QSettings(CViewerSettings::kOrganisation, CViewerSettings::kApplication); }

void Seed(const std::vector<std::pair<QString, QVariant>>& values) {
    QSettings store = Store();
    store.clear();
    for (const auto& [key, value] : values) store.setValue(key, value);
    store.sync();
}

// Object names of the buttons in a panel column, top to bottom.
QStringList ColumnButtons(QLayout* column) {
    QStringList names;
    for (int i = 0; i < column->count(); ++i) {
        auto* button = qobject_cast<QPushButton*>(column->itemAt(i)->widget());
        if (button != nullptr) names << button->objectName();
    }
    return names;
}

// A placement of a panel in the store: column (1 left, 0 right) and index.
void Place(std::vector<std::pair<QString, QVariant>>& values, const QString& panel, int left, int index,
           int open) {
    values.push_back({QStringLiteral("tab") + panel, 1});
    values.push_back({QStringLiteral("lTab") + panel, left});
    values.push_back({QStringLiteral("ixTab") + panel, index});
    values.push_back({QStringLiteral("openTab") + panel, open});
}

class ZiridaViewerTest : public ::testing::Test {
  protected:
    void SetUp() override { Store().clear(); }
    void TearDown() override {
        m_window.reset();
        Store().clear();
        // Closing a window writes the last parameter set; the next window
        // must start without one.
        QFile::remove(QStandardPaths::writableLocation(QStandardPaths::AppLocalDataLocation) +
                      QStringLiteral("/ZiridaViewerLastPars.ini"));
    }
    // The window, started while the answerer (with the answers queued for
    // the start's boxes) is alive; no parameter file of a previous run
    // exists in the test's data folder.
    void Build(ModalAnswerer& answerer) {
        m_window = std::make_unique<ZiridaViewer>(nullptr, Qt::Window);
        EXPECT_EQ(answerer.Pending(), 0u);
    }

    std::unique_ptr<ZiridaViewer> m_window;
};

TEST_F(ZiridaViewerTest, FirstStartAsksForTheLanguageAndStoresTheAnswer) {
    ModalAnswerer answerer;
    answerer.AnswerMessageBoxWithButton(QStringLiteral("Deutsch"));
    answerer.AnswerMessageBox(QMessageBox::Ok);
    Build(answerer);
    EXPECT_TRUE(answerer.Unexpected().isEmpty())
        << answerer.Unexpected().join(QStringLiteral(", ")).toStdString();
    ASSERT_GE(answerer.MessageBoxTexts().size(), 2);
    EXPECT_EQ(answerer.MessageBoxTexts().at(0),
              QStringLiteral("Language Selection: Please select the language."));
    ASSERT_FALSE(answerer.MessageBoxButtons().isEmpty());
    EXPECT_EQ(answerer.MessageBoxButtons().at(0),
              (QStringList{QStringLiteral("English"), QStringLiteral("Deutsch"),
                           QString::fromUtf8("Fran\xc3\xa7"
                                             "ais"),
                           QString::fromUtf8("Espa\xc3\xb1ol")}));
    EXPECT_TRUE(answerer.MessageBoxTexts().at(1).startsWith(QStringLiteral("Information: ")));
    EXPECT_TRUE(m_window->form().actionGerman->isChecked());
    EXPECT_FALSE(m_window->form().actionEnglish->isChecked());

    m_window->close();
    const QString path = Store().fileName();
    EXPECT_TRUE(path.endsWith(QStringLiteral("/Arvelle/ZIRIDA Viewer.conf"))) << path.toStdString();
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly | QIODevice::Text));
    const QString contents = QString::fromUtf8(file.readAll());
    EXPECT_TRUE(contents.contains(QStringLiteral("language=1"))) << contents.toStdString();
}

TEST_F(ZiridaViewerTest, AnyOtherAnswerSelectsEnglish) {
    ModalAnswerer answerer;
    answerer.AnswerMessageBoxWithButton(QStringLiteral("English"));
    answerer.AnswerMessageBox(QMessageBox::Ok);
    Build(answerer);
    EXPECT_TRUE(m_window->form().actionEnglish->isChecked());
    EXPECT_EQ(m_window->viewerSettings().language, 0);
}

// The save settings page shows the output profile path of the settings: a
// fresh start proposes none rather than a folder of another system.
TEST_F(ZiridaViewerTest, AFreshStartProposesNoOutputProfile) {
    Seed({{QStringLiteral("language"), 0}});
    ModalAnswerer answerer;
    Build(answerer);
    EXPECT_TRUE(m_window->viewerSettings().saveOptions.outputProfilePath.isEmpty())
        << m_window->viewerSettings().saveOptions.outputProfilePath.toStdString();
}

// The end writes the last parameter set, whose file says "none" for no
// output profile; the next start proposes no path either.
TEST_F(ZiridaViewerTest, TheNextStartProposesNoOutputProfileEither) {
    Seed({{QStringLiteral("language"), 0}});
    {
        ModalAnswerer answerer;
        Build(answerer);
        m_window->close();
        m_window.reset();
    }
    ASSERT_TRUE(QFile::exists(QStandardPaths::writableLocation(QStandardPaths::AppLocalDataLocation) +
                              QStringLiteral("/ZiridaViewerLastPars.ini")));
    ModalAnswerer answerer;
    Build(answerer);
    EXPECT_TRUE(m_window->viewerSettings().saveOptions.outputProfilePath.isEmpty())
        << m_window->viewerSettings().saveOptions.outputProfilePath.toStdString();
}

struct ConfirmationRow {
    const char* name;
    const char* button;        // UTF-8
    const char* confirmation;  // UTF-8
};

std::ostream& operator<<(std::ostream& os, const ConfirmationRow& row) { return os << row.name; }

class FirstStartConfirmationTest : public ZiridaViewerTest,
                                   public ::testing::WithParamInterface<ConfirmationRow> {};

// The confirmation after the question is written in the chosen language
// and names that language.
TEST_P(FirstStartConfirmationTest, NamesTheChosenLanguage) {
    ModalAnswerer answerer;
    answerer.AnswerMessageBoxWithButton(QString::fromUtf8(GetParam().button));
    answerer.AnswerMessageBox(QMessageBox::Ok);
    Build(answerer);
    ASSERT_GE(answerer.MessageBoxTexts().size(), 2);
    EXPECT_TRUE(answerer.MessageBoxTexts().at(1).contains(QString::fromUtf8(GetParam().confirmation)))
        << answerer.MessageBoxTexts().at(1).toStdString();
}

INSTANTIATE_TEST_SUITE_P(
    Languages, FirstStartConfirmationTest,
    ::testing::Values(ConfirmationRow{"English", "English", "English language selected."},
                      ConfirmationRow{"German", "Deutsch", "Deutsche Sprache ausgew\xc3\xa4hlt."},
                      ConfirmationRow{"French",
                                      "Fran\xc3\xa7"
                                      "ais",
                                      "Langue fran\xc3\xa7"
                                      "aise s\xc3\xa9lectionn\xc3\xa9"
                                      "e."},
                      ConfirmationRow{"Spanish", "Espa\xc3\xb1ol", "Idioma espa\xc3\xb1ol seleccionado."}),
    [](const ::testing::TestParamInfo<ConfirmationRow>& info) { return std::string(info.param.name); });

TEST_F(ZiridaViewerTest, SeededConfigurationBuildsTheWindow) {
    std::vector<std::pair<QString, QVariant>> values = {{QStringLiteral("language"), 0},
                                                        {QStringLiteral("showRightBar"), 1}};
    Place(values, QStringLiteral("ImageNavigator"), 1, 0, 1);
    Place(values, QStringLiteral("ProcessInfo"), 1, 1, 0);
    // The enhancement parameters may not stand on the right: refused there.
    Place(values, QStringLiteral("EnhParams"), 0, 0, 1);
    Place(values, QStringLiteral("DisplayMode"), 0, 1, 1);
    Place(values, QStringLiteral("ManualCorrections"), 0, 2, 0);
    Seed(values);

    // The first start has no parameter file of a previous run: no box.
    ModalAnswerer answerer;
    Build(answerer);
    EXPECT_TRUE(answerer.Unexpected().isEmpty())
        << answerer.Unexpected().join(QStringLiteral(", ")).toStdString();
    EXPECT_TRUE(answerer.MessageBoxTexts().isEmpty()) << answerer.MessageBoxTexts().join(", ").toStdString();

    const Ui::ZiridaViewerClass& ui = m_window->form();
    EXPECT_EQ(m_window->windowTitle(), QStringLiteral("ZIRIDA Viewer"));
    EXPECT_EQ(ui.pStackedWidgetViewerMode->currentIndex(), 0);
    EXPECT_TRUE(ui.mainToolBar->isHidden());
    EXPECT_FALSE(ui.actionSave_Image->isEnabled());
    EXPECT_FALSE(ui.actionEnhance_Image->isEnabled());
    EXPECT_TRUE(ui.actionSingle_Image_Processing->isChecked());
    EXPECT_FALSE(ui.actionBatch_Processing->isChecked());
    EXPECT_TRUE(ui.pGroupBoxBatchProcessing->isHidden());

    EXPECT_EQ(
        ColumnButtons(ui.pLeftTabVerticalLayout),
        (QStringList{QStringLiteral("buttonLeftImageNavigator"), QStringLiteral("buttonLeftProcessInfo")}));
    EXPECT_EQ(ColumnButtons(ui.pRightTabVerticalLayout),
              (QStringList{QStringLiteral("buttonRightDisplayMode"),
                           QStringLiteral("buttonRightManualCorrections")}));
    EXPECT_FALSE(m_window->AddTabItem(false, DefaultTabItem(EnhParams)));
    EXPECT_EQ(m_window->RightEntry(EnhParams), nullptr);
    // The spacer closes each column.
    EXPECT_NE(ui.pRightTabVerticalLayout->itemAt(ui.pRightTabVerticalLayout->count() - 1)->spacerItem(),
              nullptr);

    // Open entries show their frame; closed ones do not.
    EXPECT_FALSE(m_window->LeftEntry(ImageNavigator)->frame->isHidden());
    EXPECT_TRUE(m_window->LeftEntry(ProcessInfo)->frame->isHidden());
    EXPECT_FALSE(m_window->RightEntry(DisplayMode)->frame->isHidden());
    EXPECT_EQ(m_window->RightEntry(DisplayMode)->frame->maximumHeight(), 90);

    // Every entry exists once per column with its object name.
    const QStringList leftNames = {"buttonLeftEnhancementParameters", "buttonLeftImageNavigator",
                                   "buttonLeftResizeCropping",        "buttonLeftOriginalInfo",
                                   "buttonLeftEnhancementResults",    "buttonLeftProcessInfo",
                                   "buttonLeftDisplayMode",           "buttonLeftManualCorrections"};
    for (int32_t id = 1; id <= kTabItemCount; ++id) {
        EXPECT_EQ(m_window->LeftEntry(id)->button->objectName(), leftNames.at(id - 1));
        if (id > 1) {
            EXPECT_EQ(m_window->RightEntry(id)->button->objectName(),
                      QString(leftNames.at(id - 1)).replace(QStringLiteral("Left"), QStringLiteral("Right")));
        }
    }
    EXPECT_EQ(m_window->LeftEntry(EnhParams)->button->text(), QStringLiteral("EnhancementParameters"));
    EXPECT_EQ(m_window->LeftEntry(EnhParams)->panel->objectName(),
              QStringLiteral("CWidgetEnhancementParametersClass"));
}

// Slots the window connects itself are not looked up by Qt's
// auto-connection, which would warn about each on every start.
QStringList g_messages;
void Record(QtMsgType, const QMessageLogContext&, const QString& message) { g_messages << message; }

TEST_F(ZiridaViewerTest, StartsWithoutAutoConnectionWarnings) {
    Seed({{QStringLiteral("language"), 0}});
    ModalAnswerer answerer;
    g_messages.clear();
    const QtMessageHandler previous = qInstallMessageHandler(Record);
    Build(answerer);
    qInstallMessageHandler(previous);
    const QStringList warnings = g_messages.filter(QStringLiteral("connectSlotsByName"));
    EXPECT_TRUE(warnings.isEmpty()) << warnings.join(QStringLiteral("\n")).toStdString();
}

TEST_F(ZiridaViewerTest, AnUnreadableParameterFileOfAPreviousRunIsReported) {
    Seed({{QStringLiteral("language"), 0}});
    // A folder in the file's place: there, but not readable as a file.
    QCoreApplication::setApplicationName(QStringLiteral("ZiridaViewer"));
    QCoreApplication::setOrganizationName(QStringLiteral("Arvelle"));
    const QString path = QStandardPaths::writableLocation(QStandardPaths::AppLocalDataLocation) +
                         QStringLiteral("/ZiridaViewerLastPars.ini");
    ASSERT_TRUE(QDir().mkpath(path));
    ModalAnswerer answerer;
    answerer.AnswerMessageBox(QMessageBox::Ok);
    Build(answerer);
    QDir(path).removeRecursively();
    ASSERT_EQ(answerer.MessageBoxTexts().size(), 1);
    EXPECT_TRUE(
        answerer.MessageBoxTexts().at(0).startsWith(QStringLiteral("Read ParameterSet INI-File: INI-File:")));
}

TEST_F(ZiridaViewerTest, RebuildingAColumnKeepsEachEntryOnce) {
    Seed({{QStringLiteral("language"), 0}});
    ModalAnswerer answerer;
    Build(answerer);
    const QStringList before = ColumnButtons(m_window->form().pLeftTabVerticalLayout);
    m_window->BuildLeftTab();
    m_window->BuildLeftTab();
    EXPECT_EQ(ColumnButtons(m_window->form().pLeftTabVerticalLayout), before);
    m_window->viewerSettings().display.rightTabList.clear();
    m_window->BuildRightTab();
    // An empty list leaves only the spacer.
    ASSERT_EQ(m_window->form().pRightTabVerticalLayout->count(), 1);
    EXPECT_NE(m_window->form().pRightTabVerticalLayout->itemAt(0)->spacerItem(), nullptr);
}

TEST_F(ZiridaViewerTest, TabButtonsToggleTheirFrames) {
    std::vector<std::pair<QString, QVariant>> values = {{QStringLiteral("language"), 0}};
    Place(values, QStringLiteral("EnhParams"), 1, 0, 0);
    Seed(values);
    ModalAnswerer answerer;
    Build(answerer);
    const ZiridaViewer::TabEntry* entry = m_window->LeftEntry(EnhParams);
    EXPECT_TRUE(entry->frame->isHidden());
    entry->button->click();
    EXPECT_FALSE(entry->frame->isHidden());
    CTabItem item;
    ASSERT_TRUE(m_window->viewerSettings().display.leftTabList.findById(EnhParams, item));
    EXPECT_TRUE(item.isOpen());
}

// Under a virtual X server the first-start layout follows the screen's
// width; the window is saved as a picture in the build tree. Skipped on the
// offscreen platform.
TEST_F(ZiridaViewerTest, DefaultLayoutFollowsTheScreenWidth) {
    if (QGuiApplication::platformName() != QStringLiteral("xcb")) GTEST_SKIP() << "needs an X server";
    Seed({{QStringLiteral("language"), 0}});
    ModalAnswerer answerer;
    Build(answerer);
    const QRect screen = QGuiApplication::primaryScreen()->geometry();
    const int width = screen.width();
    const Ui::ZiridaViewerClass& ui = m_window->form();
    // Without a window manager nothing maximises the window: it is given
    // the screen's size here.
    m_window->setGeometry(screen);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(m_window.get()));
    QTest::qWait(200);

    if (width >= CDisplaySettings::kWideLayoutMinWidth) {
        EXPECT_EQ(ColumnButtons(ui.pLeftTabVerticalLayout),
                  (QStringList{QStringLiteral("buttonLeftEnhancementParameters"),
                               QStringLiteral("buttonLeftProcessInfo")}));
        EXPECT_EQ(
            ColumnButtons(ui.pRightTabVerticalLayout),
            (QStringList{
                QStringLiteral("buttonRightImageNavigator"), QStringLiteral("buttonRightResizeCropping"),
                QStringLiteral("buttonRightDisplayMode"), QStringLiteral("buttonRightManualCorrections")}));
        EXPECT_TRUE(ui.pRightTab->isVisible());
        EXPECT_TRUE(ui.pFrameThumbnails->isVisible());
        EXPECT_TRUE(ui.pShowHideRight->isVisible());
    } else {
        EXPECT_EQ(
            ColumnButtons(ui.pLeftTabVerticalLayout),
            (QStringList{
                QStringLiteral("buttonLeftImageNavigator"), QStringLiteral("buttonLeftEnhancementParameters"),
                QStringLiteral("buttonLeftResizeCropping"), QStringLiteral("buttonLeftDisplayMode"),
                QStringLiteral("buttonLeftManualCorrections"), QStringLiteral("buttonLeftProcessInfo")}));
        EXPECT_TRUE(ColumnButtons(ui.pRightTabVerticalLayout).isEmpty());
        EXPECT_FALSE(ui.pRightTab->isVisible());
        EXPECT_FALSE(ui.pFrameThumbnails->isVisible());
        EXPECT_FALSE(ui.pShowHideRight->isVisible());
    }
    EXPECT_TRUE(ui.pLeftTab->isVisible());
    EXPECT_TRUE(ui.pGroupBoxOrigImage->isVisible());

    const QString folder = QString::fromUtf8(ZIRIDA_VIEWER_SCREENSHOT_DIR);
    QDir().mkpath(folder);
    const QString path = folder + QStringLiteral("/main_window_%1px.png").arg(width);
    EXPECT_TRUE(m_window->grab().save(path)) << path.toStdString();
}

}  // namespace
