// The main window laid out at real screen sizes on the offscreen platform,
// with the program's 11-pixel font: in Fit the picture fills the image area
// without scroll bars, also after the texts around it changed; every panel
// of the left column fits the column at 1280 x 800 in each language (no
// horizontal scroll bar, no cut label, check box, button or group title),
// also with a 215-character path open; the navigator's picture fills its box
// when the panel is first opened; every menu and entry has its own mnemonic
// in each language, and the keyboard opens the menus.
// The 1280 x 800 window of each language is saved as a picture in the
// build tree.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFont>
#include <QFrame>
#include <QGroupBox>
#include <QKeySequence>
#include <QLabel>
#include <QMap>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QSettings>
#include <QStandardPaths>
#include <QTest>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "support/image_folder.h"
#include "support/modal_answerer.h"
#include "viewer/config/viewer_settings.h"
#include "viewer/driver/enhance.h"
#include "viewer/panels/image_label.h"
#include "viewer/panels/image_navigator_label.h"
#include "viewer/panels/widget_image_navigator.h"
#include "viewer/shell/zirida_viewer.h"

namespace {

using viewer_testing::ModalAnswerer;

// Lets the posted layout requests and the queued work they start run out.
void Settle() {
    for (int i = 0; i < 8; ++i) {
        QCoreApplication::sendPostedEvents();
        QCoreApplication::processEvents();
    }
}

// The window with the program's font, built from a store that holds the
// language and, when asked, every panel open in the left column.
class WindowLayoutTest : public ::testing::Test {
  protected:
    void SetUp() override {
        m_font = QApplication::font();
        QFont font = m_font;
        font.setPixelSize(11);
        QApplication::setFont(font);
        QCoreApplication::setApplicationName(QStringLiteral("ZiridaViewer"));
        QCoreApplication::setOrganizationName(QStringLiteral("Arvelle"));
        QFile::remove(QStandardPaths::writableLocation(QStandardPaths::AppLocalDataLocation) +
                      QStringLiteral("/ZiridaViewerLastPars.ini"));
    }
    void TearDown() override {
        m_window.reset();
        QSettings(CViewerSettings::kOrganisation, CViewerSettings::kApplication).clear();
        QApplication::setFont(m_font);
    }

    void Build(int language, bool everyPanelLeft) {
        QSettings store(CViewerSettings::kOrganisation, CViewerSettings::kApplication);
        store.clear();
        store.setValue(QStringLiteral("language"), language);
        if (everyPanelLeft) {
            for (int32_t id = 1; id <= kTabItemCount; ++id) {
                const QString name = TabItemKeyName(id);
                store.setValue(QStringLiteral("tab") + name, 1);
                store.setValue(QStringLiteral("lTab") + name, 1);
                store.setValue(QStringLiteral("ixTab") + name, id - 1);
                store.setValue(QStringLiteral("openTab") + name, 1);
            }
        }
        store.sync();
        ModalAnswerer answerer;
        m_window = std::make_unique<ZiridaViewer>(nullptr, Qt::Window);
    }
    // The layout a screen of that width starts with.
    void UseDefaultLayout(int screenWidth) {
        m_window->viewerSettings().display.setDefaultLayout(screenWidth);
        m_window->BuildLeftTab();
        m_window->BuildRightTab();
        m_window->UpdateLeftTabFrames();
        m_window->UpdateRightTabFrames();
        m_window->UpdateBarVisibility();
    }
    void Show(QSize size) {
        // A window of its own size, larger than the offscreen screen.
        m_window->setWindowState(Qt::WindowNoState);
        m_window->setGeometry(QRect(QPoint(0, 0), size));
        m_window->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(m_window.get()));
        Settle();
        ASSERT_EQ(m_window->size(), size);
    }
    void Open(const QString& path) {
        ModalAnswerer answerer;
        QString errMsg;
        ASSERT_TRUE(m_window->OpenImage(path, errMsg)) << errMsg.toStdString();
        Settle();
    }
    const Ui::ZiridaViewerClass& ui() const { return m_window->form(); }

    QFont m_font;
    std::unique_ptr<ZiridaViewer> m_window;
};

// ------------------------------------------------------------------ Fit

struct FitRow {
    const char* name;
    QSize window;
};

std::ostream& operator<<(std::ostream& os, const FitRow& row) { return os << row.name; }

class FitLayoutTest : public WindowLayoutTest, public ::testing::WithParamInterface<FitRow> {
  protected:
    // The whole picture is on screen: no scroll range either way, and the
    // label is the image area.
    void ExpectWholePictureShown(const char* when) {
        QScrollArea* area = ui().pImageScrollArea;
        EXPECT_EQ(area->horizontalScrollBar()->maximum(), 0) << when;
        EXPECT_EQ(area->verticalScrollBar()->maximum(), 0) << when;
        EXPECT_FALSE(area->horizontalScrollBar()->isVisible()) << when;
        EXPECT_FALSE(area->verticalScrollBar()->isVisible()) << when;
        EXPECT_EQ(m_window->ImageLabel()->size(), area->viewport()->size()) << when;
        const AV_Image& display = m_window->Enhancer()->GetOriginalDisplayImage();
        EXPECT_LE(display.Width, area->viewport()->width()) << when;
        EXPECT_LE(display.Height, area->viewport()->height()) << when;
        // Fit touches the image area on one side at least.
        EXPECT_TRUE(display.Width == area->viewport()->width() ||
                    display.Height == area->viewport()->height())
            << when << ": " << display.Width << "x" << display.Height << " in " << area->viewport()->width()
            << "x" << area->viewport()->height();
    }
};

TEST_P(FitLayoutTest, WholePictureWithoutScrollBars) {
    Build(0, false);
    UseDefaultLayout(GetParam().window.width());
    Show(GetParam().window);
    viewer_testing::ImageFolder folder;
    Open(folder.pathOf(folder.write(QStringLiteral("kite_cast.jpg"), QSize(1024, 768))));
    ExpectWholePictureShown("after opening");

    // The texts above the picture grow and shrink: the label follows the
    // area without a resize of the window.
    ui().pShowHideTop->setShown(!ui().pShowHideTop->isShown());
    Settle();
    ExpectWholePictureShown("after the top bar was switched");
    ui().pShowHideTop->setShown(!ui().pShowHideTop->isShown());
    Settle();
    ExpectWholePictureShown("after the top bar was switched back");

    m_window->resize(GetParam().window - QSize(90, 70));
    Settle();
    ExpectWholePictureShown("after a smaller window");
}

INSTANTIATE_TEST_SUITE_P(Screens, FitLayoutTest,
                         ::testing::Values(FitRow{"Wide1920x1080", QSize(1920, 1080)},
                                           FitRow{"Narrow1280x800", QSize(1280, 800)}),
                         [](const ::testing::TestParamInfo<FitRow>& info) {
                             return std::string(info.param.name);
                         });

// ------------------------------------------------------------------ left column

struct LanguageRow {
    const char* name;
    int language;
};

std::ostream& operator<<(std::ostream& os, const LanguageRow& row) { return os << row.name; }

// A text without its mnemonic marks: "&&" shows as one ampersand.
QString Shown(QString text) {
    text.replace(QStringLiteral("&&"), QStringLiteral("\x01"));
    text.remove(QLatin1Char('&'));
    text.replace(QStringLiteral("\x01"), QStringLiteral("&"));
    return text;
}

// Every shown widget of the column whose text does not fit its space, with
// why; and every widget that reaches past the column's visible width.
QStringList CutWidgets(QWidget* root, QWidget* viewport) {
    QStringList cut;
    const int right = viewport->width();
    for (QWidget* widget : root->findChildren<QWidget*>()) {
        if (!widget->isVisibleTo(root) || widget->width() <= 0) continue;
        const QString where = widget->objectName() + QStringLiteral(" (") +
                              QString::fromLatin1(widget->metaObject()->className()) + QStringLiteral(")");
        const int widgetRight = widget->mapTo(viewport, QPoint(widget->width(), 0)).x();
        if (widgetRight > right)
            cut << where + QStringLiteral(" reaches %1 of %2").arg(widgetRight).arg(right);
        // No text of the column uses a mnemonic: a lone ampersand would be
        // swallowed and the next letter underlined.
        QString text;
        if (auto* button = qobject_cast<QAbstractButton*>(widget)) text = button->text();
        if (auto* group = qobject_cast<QGroupBox*>(widget)) text = group->title();
        if (QString(text).remove(QStringLiteral("&&")).contains(QLatin1Char('&')))
            cut << where + QStringLiteral(" \"%1\" hides an ampersand").arg(text);
        if (auto* label = qobject_cast<QLabel*>(widget)) {
            if (label->text().isEmpty() || !label->pixmap(Qt::ReturnByValue).isNull()) continue;
            if (label->wordWrap()) {
                const int needed = label->heightForWidth(label->contentsRect().width());
                if (needed > label->contentsRect().height())
                    cut << where + QStringLiteral(" \"%1\" needs %2 px high, has %3")
                                       .arg(label->text())
                                       .arg(needed)
                                       .arg(label->contentsRect().height());
            } else {
                const QSize needed = label->fontMetrics().size(0, label->text());
                if (needed.width() > label->contentsRect().width())
                    cut << where + QStringLiteral(" \"%1\" needs %2 px, has %3")
                                       .arg(label->text())
                                       .arg(needed.width())
                                       .arg(label->contentsRect().width());
                if (needed.height() > label->contentsRect().height())
                    cut << where + QStringLiteral(" \"%1\" needs %2 px high, has %3")
                                       .arg(label->text())
                                       .arg(needed.height())
                                       .arg(label->contentsRect().height());
            }
        } else if (qobject_cast<QCheckBox*>(widget) != nullptr ||
                   qobject_cast<QRadioButton*>(widget) != nullptr) {
            if (widget->sizeHint().width() > widget->width())
                cut << where + QStringLiteral(" \"%1\" needs %2 px, has %3")
                                   .arg(static_cast<QAbstractButton*>(widget)->text())
                                   .arg(widget->sizeHint().width())
                                   .arg(widget->width());
        } else if (auto* button = qobject_cast<QPushButton*>(widget)) {
            const int text = button->fontMetrics().horizontalAdvance(Shown(button->text()));
            if (text + 4 > button->width())
                cut << where + QStringLiteral(" \"%1\" needs %2 px, has %3")
                                   .arg(button->text())
                                   .arg(text + 4)
                                   .arg(button->width());
        } else if (auto* group = qobject_cast<QGroupBox*>(widget)) {
            const int title = group->fontMetrics().horizontalAdvance(Shown(group->title()));
            if (title + 8 > group->width())
                cut << where + QStringLiteral(" \"%1\" needs %2 px, has %3")
                                   .arg(group->title())
                                   .arg(title + 8)
                                   .arg(group->width());
        }
    }
    return cut;
}

class LeftColumnLayoutTest : public WindowLayoutTest, public ::testing::WithParamInterface<LanguageRow> {
  protected:
    // Saves a picture of the window and one of the whole column in the
    // build tree.
    void SavePictures(const QString& stem) {
        const QString folder = QString::fromUtf8(ZIRIDA_VIEWER_SCREENSHOT_DIR);
        QDir().mkpath(folder);
        const QString name =
            folder + QStringLiteral("/") + stem + QStringLiteral("_") + QLatin1String(GetParam().name);
        EXPECT_TRUE(m_window->grab().save(name + QStringLiteral(".png"))) << name.toStdString();
        EXPECT_TRUE(ui().pLeftTab->widget()->grab().save(name + QStringLiteral("_column.png")))
            << name.toStdString();
    }
    void ExpectColumnFits() {
        QScrollArea* column = ui().pLeftTab;
        ASSERT_TRUE(column->isVisible());
        EXPECT_EQ(column->horizontalScrollBar()->maximum(), 0)
            << "content " << column->widget()->width() << " px, column " << column->viewport()->width();
        const QStringList cut = CutWidgets(column->widget(), column->viewport());
        EXPECT_TRUE(cut.isEmpty()) << cut.size() << " cut:\n" << cut.join(QStringLiteral("\n")).toStdString();
        // No panel is squeezed below its own minimum in its frame.
        for (int32_t id = 1; id <= kTabItemCount; ++id) {
            const ZiridaViewer::TabEntry* entry = m_window->LeftEntry(id);
            if (entry == nullptr || entry->frame->isHidden()) continue;
            EXPECT_GE(entry->panel->height(), entry->panel->minimumSizeHint().height())
                << entry->panel->objectName().toStdString();
        }
    }
};

// Every panel open in the left column, an image open.
TEST_P(LeftColumnLayoutTest, EveryPanelFitsTheColumnAt1280x800) {
    Build(GetParam().language, true);
    Show(QSize(1280, 800));
    viewer_testing::ImageFolder folder;
    Open(folder.pathOf(folder.write(QStringLiteral("kite_cast.jpg"), QSize(1024, 768))));
    for (int32_t id = 1; id <= kTabItemCount; ++id)
        ASSERT_FALSE(m_window->LeftEntry(id)->frame->isHidden()) << id;
    ExpectColumnFits();
    SavePictures(QStringLiteral("every_panel_left_1280x800"));
    // The size value stands beside the panel's own caption.
    const QWidget* info = m_window->LeftEntry(OriginalImageInfo)->panel;
    const QLabel* caption = info->findChild<QLabel*>(QStringLiteral("pLabelSize"));
    const QLabel* value = info->findChild<QLabel*>(QStringLiteral("pLabelImageInfo"));
    ASSERT_NE(caption, nullptr);
    ASSERT_NE(value, nullptr);
    EXPECT_TRUE(value->text().startsWith(QStringLiteral("1024x768 "))) << value->text().toStdString();
    EXPECT_TRUE(value->text().contains(QStringLiteral(" 0.75 MP"))) << value->text().toStdString();
}

// The layout a 1280-pixel screen starts with, each of its panels opened,
// an image open; the window is saved as a picture.
TEST_P(LeftColumnLayoutTest, DefaultLayoutFitsAt1280x800) {
    Build(GetParam().language, false);
    UseDefaultLayout(1280);
    Show(QSize(1280, 800));
    viewer_testing::ImageFolder folder;
    Open(
        folder.pathOf(folder.write(QStringLiteral("kite_cast.jpg"), QSize(1024, 768), QColor(90, 140, 200))));
    for (int32_t id = 1; id <= kTabItemCount; ++id) {
        const ZiridaViewer::TabEntry* entry = m_window->LeftEntry(id);
        if (entry->button->isVisible() && entry->frame->isHidden()) entry->button->click();
    }
    // Two versions: the result line and the processing statistics are shown.
    {
        ModalAnswerer answerer;
        ui().pButtonEnhance->click();
        ui().pButtonEnhance->click();
        EXPECT_TRUE(answerer.Unexpected().isEmpty())
            << answerer.Unexpected().join(QStringLiteral(", ")).toStdString();
    }
    Settle();
    ASSERT_FALSE(ui().pLabelImageEnhanceResults->text().isEmpty());
    ExpectColumnFits();
    // The buttons and captions below the picture fit as well.
    const QStringList cut = CutWidgets(ui().pFrameButtons, ui().pFrameButtons);
    EXPECT_TRUE(cut.isEmpty()) << cut.size() << " cut:\n" << cut.join(QStringLiteral("\n")).toStdString();
    SavePictures(QStringLiteral("main_window_1280x800"));
}

// A photo whose path is 215 characters long, every panel open in the left
// column: the path is elided above the picture and in the panel, whole in
// their tool tips, and the window keeps the screen's width.
TEST_P(LeftColumnLayoutTest, A215CharacterPathKeepsTheWindowOnTheScreenAt1280x800) {
    Build(GetParam().language, true);
    Show(QSize(1280, 800));
    viewer_testing::ImageFolder folder;
    QString name;
    while (name.size() < 215) name += QStringLiteral("lake_shore_at_dusk_");
    name = name.left(215 - folder.path().size() - 1 - 4) + QStringLiteral(".jpg");
    const QString path = folder.pathOf(folder.write(name, QSize(1024, 768), QColor(90, 140, 200)));
    ASSERT_EQ(path.size(), 215);
    Open(path);

    EXPECT_EQ(m_window->size(), QSize(1280, 800));
    EXPECT_LE(m_window->minimumSizeHint().width(), 1280);
    ExpectColumnFits();
    EXPECT_EQ(ui().pImageScrollArea->horizontalScrollBar()->maximum(), 0);
    // The buttons below the picture are whole and on the screen.
    QFrame* buttons = ui().pFrameButtons;
    const QStringList cut = CutWidgets(buttons, buttons);
    EXPECT_TRUE(cut.isEmpty()) << cut.size() << " cut:\n" << cut.join(QStringLiteral("\n")).toStdString();
    EXPECT_LE(buttons->mapTo(m_window.get(), QPoint(buttons->width(), 0)).x(), m_window->width());

    const QLabel* above = ui().pLabelImageOrigFilename;
    const QLabel* inPanel = m_window->LeftEntry(OriginalImageInfo)
                                ->panel->findChild<QLabel*>(QStringLiteral("pLabelImageOrigFilename"));
    ASSERT_NE(inPanel, nullptr);
    for (const QLabel* label : {above, inPanel}) {
        const std::string where = label == above ? "above the picture" : "in the panel";
        EXPECT_TRUE(label->text().contains(QChar(0x2026))) << where << ": " << label->text().toStdString();
        EXPECT_TRUE(label->text().startsWith(path.left(5))) << where;
        EXPECT_TRUE(label->text().endsWith(QStringLiteral(".jpg"))) << where;
        EXPECT_LE(label->fontMetrics().horizontalAdvance(label->text()), label->contentsRect().width())
            << where;
        EXPECT_TRUE(label->toolTip().startsWith(path + QStringLiteral("\n\n"))) << where;
    }
    SavePictures(QStringLiteral("long_name_1280x800"));
}

INSTANTIATE_TEST_SUITE_P(Languages, LeftColumnLayoutTest,
                         ::testing::Values(LanguageRow{"English", 0}, LanguageRow{"German", 1},
                                           LanguageRow{"French", 2}, LanguageRow{"Spanish", 4}),
                         [](const ::testing::TestParamInfo<LanguageRow>& info) {
                             return std::string(info.param.name);
                         });

// ------------------------------------------------------------------ smaller faults

// A navigator opened after the image came fills its box at once.
TEST_F(WindowLayoutTest, NavigatorOpenedLaterFillsItsBox) {
    Build(0, false);
    UseDefaultLayout(1280);
    const ZiridaViewer::TabEntry* entry = m_window->LeftEntry(ImageNavigator);
    ASSERT_NE(entry, nullptr);
    if (!entry->frame->isHidden()) entry->button->click();
    ASSERT_TRUE(entry->frame->isHidden());
    Show(QSize(1280, 800));
    viewer_testing::ImageFolder folder;
    Open(folder.pathOf(folder.write(QStringLiteral("wide.jpg"), QSize(800, 400))));

    entry->button->click();
    Settle();
    const auto* picture =
        entry->panel->findChild<CImageNavigatorLabel*>(QStringLiteral("pLabelImageNavigator"));
    ASSERT_NE(picture, nullptr);
    const QRect shown = picture->imageRect();
    // The picture is twice as wide as high: it spans the box's width.
    EXPECT_GE(shown.width(), picture->width() - 1)
        << shown.width() << "x" << shown.height() << " in " << picture->width() << "x" << picture->height();
    EXPECT_LE(shown.height(), picture->height());
}

// The batch progress and result texts fit their label in every language.
TEST_F(WindowLayoutTest, BatchTextsFitTheirLabel) {
    Build(0, false);
    const QLabel* label = ui().pLabelBatchProcessing;
    const int room = label->minimumWidth() - 2 * label->margin() - 2 * label->frameWidth();
    for (int language : {0, 1, 2, 4}) {
        m_window->SetLanguage(language);
        const QStringList texts = {
            QCoreApplication::translate("ZiridaViewer", "Opening image %1/%2...").arg(9999).arg(9999),
            QCoreApplication::translate("ZiridaViewer", "Processing image %1/%2...").arg(9999).arg(9999),
            QCoreApplication::translate("ZiridaViewer", "Batch-Processing successfully done"),
            QCoreApplication::translate("ZiridaViewer",
                                        "Batch-Processing done, not all images processed correctly"),
            QCoreApplication::translate("ZiridaViewer", "Batch-Processing aborted by user")};
        for (const QString& text : texts)
            EXPECT_LE(label->fontMetrics().horizontalAdvance(text), room)
                << language << ": " << text.toStdString();
    }
    m_window->SetLanguage(0);
}

// ------------------------------------------------------------------ menus by keyboard

// Alt with the key of a menu title opens that menu; within an open menu the
// key of an entry chooses it. Each needs its own letter.
void CollectMnemonicFaults(const QList<QAction*>& actions, const QString& where, QStringList& faults,
                           int& checked) {
    QMap<QString, QString> taken;
    for (QAction* action : actions) {
        if (action->isSeparator() || !action->isVisible()) continue;
        const QString text = action->text();
        const QString key = QKeySequence::mnemonic(text).toString();
        ++checked;
        if (key.isEmpty())
            faults << where + QStringLiteral(": \"%1\" has no mnemonic").arg(text);
        else if (taken.contains(key))
            faults << where + QStringLiteral(": \"%1\" and \"%2\" share %3").arg(text, taken.value(key), key);
        else
            taken.insert(key, text);
        if (action->menu() != nullptr)
            CollectMnemonicFaults(action->menu()->actions(), where + QStringLiteral(" > ") + text, faults,
                                  checked);
    }
}

class MenuMnemonicTest : public WindowLayoutTest, public ::testing::WithParamInterface<LanguageRow> {};

TEST_P(MenuMnemonicTest, EveryMenuAndEntryHasItsOwnMnemonic) {
    Build(GetParam().language, false);
    QStringList faults;
    int checked = 0;
    CollectMnemonicFaults(ui().menuBar->actions(), QStringLiteral("menu bar"), faults, checked);
    EXPECT_TRUE(faults.isEmpty()) << faults.join(QStringLiteral("\n")).toStdString();
    // Five menus, the language submenu, 20 entries.
    EXPECT_EQ(checked, 26);
}

// The menus open from the keyboard: Alt with the title's letter, and F10.
TEST_P(MenuMnemonicTest, AltWithTheTitlesLetterAndF10OpenTheMenu) {
    Build(GetParam().language, false);
    Show(QSize(1280, 800));
    m_window->activateWindow();
    if (!QTest::qWaitForWindowActive(m_window.get())) GTEST_SKIP() << "the platform activates no window";
    const QKeySequence key = QKeySequence::mnemonic(ui().menuFile->title());
    ASSERT_FALSE(key.isEmpty());
    QTest::keySequence(m_window.get(), key);
    EXPECT_TRUE(QTest::qWaitFor([this] { return ui().menuFile->isVisible(); }, 5000));
    ui().menuFile->close();
    ASSERT_TRUE(QTest::qWaitFor([this] { return !ui().menuFile->isVisible(); }, 5000));

    // F10 opens the first menu as well.
    QTest::keyClick(m_window.get(), Qt::Key_F10);
    EXPECT_TRUE(QTest::qWaitFor([this] { return ui().menuFile->isVisible(); }, 5000));
    ui().menuFile->close();
}

INSTANTIATE_TEST_SUITE_P(Languages, MenuMnemonicTest,
                         ::testing::Values(LanguageRow{"English", 0}, LanguageRow{"German", 1},
                                           LanguageRow{"French", 2}, LanguageRow{"Spanish", 4}),
                         [](const ::testing::TestParamInfo<LanguageRow>& info) {
                             return std::string(info.param.name);
                         });

// The menu bar holds no entry without a title.
TEST_F(WindowLayoutTest, MenuBarHasNoEmptyEntry) {
    Build(0, false);
    for (QAction* action : ui().menuBar->actions()) {
        if (!action->isVisible() || action->isSeparator()) continue;
        EXPECT_FALSE(action->text().isEmpty()) << action->menu()->objectName().toStdString();
    }
}

}  // namespace
