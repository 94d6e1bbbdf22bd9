// The main window with its parameters panel: the panel shows the window's
// set from the start, its changes come back through the window's control
// update, the menu actions reach its load and save, the reset takes the
// window's defaults, and a language switch leaves the set alone.
#include <gtest/gtest.h>

#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QGroupBox>
#include <QLineEdit>
#include <QPushButton>
#include <QSettings>
#include <QSlider>
#include <QTemporaryDir>
#include <cstring>
#include <memory>
#include <string>

#include "support/modal_answerer.h"
#include "viewer/config/viewer_settings.h"
#include "viewer/driver/parameter_set.h"
#include "viewer/panels/enhancement_parameter_rows.h"
#include "viewer/panels/widget_enhancement_parameters.h"
#include "viewer/shell/zirida_viewer.h"

namespace {

using viewer_testing::ModalAnswerer;

const char16_t* Wide(const QString& path) { return reinterpret_cast<const char16_t*>(path.utf16()); }

class ZiridaViewerParameters : public ::testing::Test {
  protected:
    void SetUp() override {
        // The test stops here if the temporary folder for parameter files could not be created.
        ASSERT_TRUE(m_dir.isValid());
        // The store is cleared and seeded with language 0. sync() writes it out before the window
        // below reads the store.
        QSettings store(CViewerSettings::kOrganisation, CViewerSettings::kApplication);
        store.clear();
        store.setValue(QStringLiteral("language"), 0);
        store.sync();
        // An answerer with no queued answers stays in scope while the window is built, to receive
        // any modal the start opens. Its record is not checked here.
        ModalAnswerer start;
        m_window = std::make_unique<ZiridaViewer>(nullptr, Qt::Window);
        // The cast assumes that the EnhParams entry's panel is a CWidgetEnhancementParameters. The
        // window owns the panel; the fixture only keeps the pointer.
        m_panel = static_cast<CWidgetEnhancementParameters*>(m_window->LeftEntry(EnhParams)->panel);
    }
    void TearDown() override {
        // The window is destroyed before the store is cleared, so any settings it writes while
        // closing are wiped as well.
        m_window.reset();
        QSettings(CViewerSettings::kOrganisation, CViewerSettings::kApplication).clear();
    }

    template <typename T>
    T* Child(const char* name) const {
        // findChild searches all descendants by object name. When the child is missing, the
        // failure message names it, but null is still returned to the caller.
        T* child = m_panel->findChild<T*>(QString::fromLatin1(name));
        EXPECT_NE(child, nullptr) << name;
        return child;
    }
    // The group box title carries the parameter file name, and a "*" once the set differs from it,
    // as the tests below check.
    QString Title() const { return Child<QGroupBox>("pGroupBoxEnhancementParameters")->title(); }

    // A parameter file with a value off the slider steps and resizing on.
    QString WriteFile(const char* name) {
        AV_EnhanceParFile file = viewer::DefaultParameterSet();
        // 0.333 lies between slider steps, so the line edit must show a rounded "0.33" instead of
        // a snapped value.
        file.Pars.brstrength = 0.333f;
        file.Pars.sky.huerotation = 2.5f;
        // Resizing is a setting rather than an enhancement value, which lets the reset cases tell
        // an all-settings reset from a values-only one.
        file.ResizeOn = 1;
        file.ResizePixSize = 640;
        const QString path = m_dir.filePath(QString::fromLatin1(name));
        EXPECT_TRUE(viewer::WriteParFile(file, Wide(path), false));
        return path;
    }
    // Reads a file through the menu action, all settings included.
    void Load(const QString& path) {
        // Answers are queued in the order the load action opens its modals: an Ok for the first
        // box, the path for the file dialog, then No. After No, ResizeOn is 1, so the file's
        // settings were read as well.
        ModalAnswerer answerer;
        answerer.AnswerMessageBox(QMessageBox::Ok);
        answerer.AnswerFileDialog(path);
        answerer.AnswerMessageBox(QMessageBox::No);
        m_window->form().actionLoad_Enhancement_Parameter_Set->trigger();
        // Unexpected lists modals that found no queued answer, and Pending counts answers never
        // used. Both being empty means the action opened exactly these three modals.
        EXPECT_TRUE(answerer.Unexpected().isEmpty())
            << answerer.Unexpected().join(QStringLiteral(", ")).toStdString();
        EXPECT_EQ(answerer.Pending(), 0u);
    }

    QTemporaryDir m_dir;
    std::unique_ptr<ZiridaViewer> m_window;
    CWidgetEnhancementParameters* m_panel = nullptr;
};

TEST_F(ZiridaViewerParameters, PanelShowsTheSetFromTheStart) {
    const AV_EnhancePars& pars = m_window->ParameterSet().Pars;
    // The enhancement mode combo box offers exactly four modes, and its index is the mode value
    // itself.
    EXPECT_EQ(Child<QComboBox>("pComboBoxEnhanceMode")->count(), 4);
    EXPECT_EQ(Child<QComboBox>("pComboBoxEnhanceMode")->currentIndex(), pars.Enhancemode);
    EXPECT_EQ(Child<QComboBox>("pComboBoxRERMode")->currentIndex(), pars.RERmode);
    EXPECT_EQ(Child<QLineEdit>("pLineEditGlobalBrightness")->text(), viewer::ValueText(pars.brstrength));
    EXPECT_EQ(Child<QLineEdit>("pLineEditLocalVegCorrStrength")->text(),
              viewer::ValueText(pars.veg.strength));
    // The face correction group is checkable, and its check state mirrors whether FDmode is
    // non-zero.
    EXPECT_EQ(Child<QGroupBox>("pGroupBoxFaceCorrection")->isChecked(), pars.FDmode != 0);
    EXPECT_EQ(Title(), QStringLiteral("Enhancement Parameters"));
    EXPECT_EQ(Child<QGroupBox>("pGroupBoxEnhancementParameters")->isEnabled(), true);
}

TEST_F(ZiridaViewerParameters, LoadActionReadsAFileAndChangesComeBackStarred) {
    const QString path = WriteFile("portrait.ini");
    Load(path);
    EXPECT_EQ(m_panel->parameterFileName(), path);
    // The exact float comparison holds because 0.333f is written to the file and read back
    // unchanged.
    EXPECT_EQ(m_window->ParameterSet().Pars.brstrength, 0.333f);
    EXPECT_EQ(m_window->ParameterSet().ResizeOn, 1);
    EXPECT_EQ(Child<QLineEdit>("pLineEditGlobalBrightness")->text(), QStringLiteral("0.33"));
    // The file name follows the title after three spaces, inside parentheses.
    EXPECT_EQ(Title(), QStringLiteral("Enhancement Parameters   (portrait.ini)"));

    // The window's refresh after a change brings the "*".
    Child<QSlider>("pSliderLocalSkyCorrHue")->setValue(150);
    EXPECT_FLOAT_EQ(m_window->ParameterSet().Pars.sky.huerotation, 5.0f);
    EXPECT_EQ(Title(), QStringLiteral("Enhancement Parameters   (portrait.ini*)"));
    Child<QSlider>("pSliderLocalSkyCorrHue")->setValue(125);
    EXPECT_EQ(Title(), QStringLiteral("Enhancement Parameters   (portrait.ini)"));
}

// One reset scenario: the suffix for the test name, the answer given to the reset question, and
// whether the enhancement values and the other settings are expected to return to defaults.
struct ResetCase {
    const char* name;
    QMessageBox::StandardButton answer;
    bool valuesReset;
    bool settingsReset;
};

class ZiridaViewerParametersReset : public ZiridaViewerParameters,
                                    public ::testing::WithParamInterface<ResetCase> {};

TEST_P(ZiridaViewerParametersReset, TakesTheDefaultsAsAsked) {
    const ResetCase& row = GetParam();
    const QString path = WriteFile("landscape.ini");
    Load(path);

    ModalAnswerer answerer;
    answerer.AnswerMessageBox(row.answer);
    Child<QPushButton>("pButtonEnhDefaultSetting")->click();
    EXPECT_TRUE(answerer.Unexpected().isEmpty());
    // The reset button opens exactly one question box, whose text begins with the reset notice.
    ASSERT_EQ(answerer.MessageBoxTexts().size(), 1);
    EXPECT_TRUE(answerer.MessageBoxTexts().at(0).startsWith(
        QStringLiteral("Information: You can select, if you want to reset \n")));

    const AV_EnhanceParFile& set = m_window->ParameterSet();
    // While values are kept, brstrength stays at the file's 0.333; ResizeOn stays 1 only while the
    // settings are kept.
    EXPECT_EQ(set.Pars.brstrength == 0.333f, !row.valuesReset);
    EXPECT_EQ(set.ResizeOn == 1, !row.settingsReset);
    // A values reset also forgets the file name, which drops the suffix from the title.
    EXPECT_EQ(m_panel->parameterFileName().isEmpty(), row.valuesReset);
    EXPECT_EQ(Title(), row.valuesReset ? QStringLiteral("Enhancement Parameters")
                                       : QStringLiteral("Enhancement Parameters   (landscape.ini)"));
    EXPECT_EQ(Child<QLineEdit>("pLineEditGlobalBrightness")->text(),
              viewer::ValueText(row.valuesReset ? set.Pars.brstrength : 0.333));
}

// Yes resets only the enhancement values, No resets the values and all settings, and Cancel leaves
// everything as loaded. Each case's name becomes the test name suffix, so it must be a valid
// identifier.
INSTANTIATE_TEST_SUITE_P(Viewer, ZiridaViewerParametersReset,
                         ::testing::Values(ResetCase{"EnhancementValuesOnly", QMessageBox::Yes, true, false},
                                           ResetCase{"AllSettings", QMessageBox::No, true, true},
                                           ResetCase{"Cancelled", QMessageBox::Cancel, false, false}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(ZiridaViewerParameters, SaveActionWritesTheSetAndNamesTheFile) {
    // Slider position 42 is saved as ccstrength 0.42, which fits the slider value divided by 100.
    Child<QSlider>("pSliderGlobalColor")->setValue(42);
    const QString path = m_dir.filePath(QStringLiteral("saved.ini"));
    {
        ModalAnswerer answerer;
        // The Ok answers the notice shown before the first save; the file dialog then gets the
        // target path.
        answerer.AnswerMessageBox(QMessageBox::Ok);
        answerer.AnswerFileDialog(path);
        m_window->form().actionSave_Enhancement_Parameter_Set->trigger();
        EXPECT_TRUE(answerer.Unexpected().isEmpty())
            << answerer.Unexpected().join(QStringLiteral(", ")).toStdString();
        ASSERT_EQ(answerer.MessageBoxTexts().size(), 1);
        EXPECT_TRUE(answerer.MessageBoxTexts().at(0).startsWith(
            QStringLiteral("Information: Writing ini-file may not only write enhancement parameters,\n")));
    }
    EXPECT_EQ(m_panel->parameterFileName(), path);
    EXPECT_EQ(Title(), QStringLiteral("Enhancement Parameters   (saved.ini)"));
    // Reading into a default set means only what the file holds can carry ccstrength 0.42.
    AV_EnhanceParFile read = viewer::DefaultParameterSet();
    ASSERT_TRUE(viewer::ReadParFile(read, Wide(path), false));
    EXPECT_FLOAT_EQ(read.Pars.ccstrength, 0.42f);

    // The notice comes once; the save button takes the same steps.
    const QString second = m_dir.filePath(QStringLiteral("second.ini"));
    // This answerer queues only a file dialog. The empty box list below proves that the notice is
    // not shown on a second save.
    ModalAnswerer again;
    again.AnswerFileDialog(second);
    Child<QPushButton>("pButtonEnhSaveToFile")->click();
    EXPECT_TRUE(again.Unexpected().isEmpty());
    EXPECT_TRUE(again.MessageBoxTexts().isEmpty());
    EXPECT_TRUE(QFileInfo::exists(second));
    EXPECT_EQ(Title(), QStringLiteral("Enhancement Parameters   (second.ini)"));
}

TEST_F(ZiridaViewerParameters, FailedSaveIsReportedAndChangesNothing) {
    // A path longer than parameter files may have: the writer refuses it.
    QDir dir(m_dir.path());
    // The folder is created first, so the save fails only on the length of the whole path: about
    // 265 characters beyond the temporary folder (120, a slash, 140 and ".ini").
    const QString folder = QString(120, QLatin1Char('f'));
    ASSERT_TRUE(dir.mkpath(folder));
    const QString path =
        dir.filePath(folder + QStringLiteral("/") + QString(140, QLatin1Char('p')) + QStringLiteral(".ini"));
    ModalAnswerer answerer;
    answerer.AnswerMessageBox(QMessageBox::Ok);
    answerer.AnswerFileDialog(path);
    // The second Ok answers the error box that reports the failed write.
    answerer.AnswerMessageBox(QMessageBox::Ok);
    // The panel's own save is called directly, which takes the same steps as the menu action.
    m_panel->saveParameterSet();
    EXPECT_TRUE(answerer.Unexpected().isEmpty());
    ASSERT_EQ(answerer.MessageBoxTexts().size(), 2);
    EXPECT_TRUE(answerer.MessageBoxTexts().at(1).startsWith(
        QStringLiteral("Save INI-file: The parameter file could not be written:\n")))
        << answerer.MessageBoxTexts().at(1).toStdString();
    // After a failed write the panel keeps no file name, and the title stays plain.
    EXPECT_TRUE(m_panel->parameterFileName().isEmpty());
    EXPECT_EQ(Title(), QStringLiteral("Enhancement Parameters"));
}

TEST_F(ZiridaViewerParameters, LanguageSwitchKeepsTheSet) {
    Child<QComboBox>("pComboBoxProcSeq")->setCurrentIndex(2);
    Child<QComboBox>("pComboBoxNRMode")->setCurrentIndex(1);
    // A by-value copy, so the comparison below is against the set as it was before the switch.
    const AV_EnhanceParFile before = m_window->ParameterSet();
    // Language 0 is the language the store was seeded with, so the set and the combo box indices
    // must survive a retranslation to the same language.
    m_window->SetLanguage(0);
    const AV_EnhanceParFile& after = m_window->ParameterSet();
    // The byte comparison covers the whole parameter struct, padding included.
    EXPECT_EQ(std::memcmp(&after.Pars, &before.Pars, sizeof after.Pars), 0);
    EXPECT_EQ(Child<QComboBox>("pComboBoxProcSeq")->currentIndex(), 2);
    EXPECT_EQ(Child<QComboBox>("pComboBoxNRMode")->currentIndex(), 1);
}

}  // namespace
