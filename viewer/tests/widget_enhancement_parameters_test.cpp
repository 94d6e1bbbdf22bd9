// The enhancement-parameters panel with its form: the widget tree and its
// ranges, the combo box items, typed values and slider moves reaching the
// main window's parameter set, filling the controls without writing back,
// which controls each state leaves usable, re-translation, and the title
// with its "*" across reading a parameter file.
#include "viewer/panels/widget_enhancement_parameters.h"

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSettings>
#include <QSignalSpy>
#include <QSlider>
#include <QTemporaryDir>
#include <QTest>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "support/modal_answerer.h"
#include "viewer/config/viewer_settings.h"
#include "viewer/driver/parameter_set.h"
#include "viewer/shell/zirida_viewer.h"

namespace {

using viewer_testing::ModalAnswerer;

// The form alone, translated as the main window does at its start; no
// window is needed until a control writes.
class EnhancementParametersForm : public ::testing::Test {
  protected:
    // Combo box items and tool tips come only from retranslate (a fresh form has empty combos), so
    // each test starts translated, as the main window does.
    void SetUp() override { m_panel.retranslate(); }

    // EXPECT rather than ASSERT reports the missing object name and hands back null, so callers
    // that go on to dereference must check first.
    template <typename T>
    T* Child(const char* name) const {
        T* child = m_panel.findChild<T*>(QString::fromLatin1(name));
        EXPECT_NE(child, nullptr) << name;
        return child;
    }

    // Built anew for each test with two null arguments; the form tests only read widgets and never
    // make a control write.
    CWidgetEnhancementParameters m_panel{nullptr, nullptr};
};

// One main window for the whole suite: its construction starts the
// enhancement library.
class EnhancementParametersPanel : public ::testing::Test {
  protected:
    // The settings store is emptied and the language set to 0 before the window is built, so it
    // starts from known settings; an answerer is kept alive during construction, as the read tests
    // keep one alive around the dialogs they answer.
    static void SetUpTestSuite() {
        QSettings store(CViewerSettings::kOrganisation, CViewerSettings::kApplication);
        store.clear();
        store.setValue(QStringLiteral("language"), 0);
        store.sync();
        ModalAnswerer answerer;
        s_window = new ZiridaViewer(nullptr, Qt::Window);
    }
    // The store is cleared again so the suite leaves no settings behind for later suites.
    static void TearDownTestSuite() {
        delete s_window;
        s_window = nullptr;
        QSettings(CViewerSettings::kOrganisation, CViewerSettings::kApplication).clear();
    }

    // Each test starts with the window holding the default set and a new panel tied to it; the spy
    // is made after retranslate, so its count covers only what the test itself does.
    void SetUp() override {
        ASSERT_TRUE(m_dir.isValid());
        SetWindowSet(viewer::DefaultParameterSet());
        // The first argument is the window whose parameter set the controls write; the form tests
        // pass null there.
        m_panel = std::make_unique<CWidgetEnhancementParameters>(s_window, nullptr);
        m_panel->retranslate();
        m_spy = std::make_unique<QSignalSpy>(m_panel.get(), SIGNAL(signalUpdateDisplay()));
    }

    // Puts a set into the window the way a parameter file does.
    void SetWindowSet(const AV_EnhanceParFile& set) {
        // The set goes to a file and is read back through the window, the same path a parameter
        // file takes, rather than being assigned directly.
        const QString path = m_dir.filePath(QStringLiteral("window.ini"));
        ASSERT_TRUE(viewer::WriteParFile(set, reinterpret_cast<const char16_t*>(path.utf16()), true));
        ASSERT_TRUE(s_window->ReadParameterSet(path, false));
    }
    // A copy of the window's current parameters, taken afresh on each call so it sees writes the
    // controls have made since.
    static AV_EnhancePars WindowPars() { return s_window->ParameterSet().Pars; }

    // The panel refreshed from the window's set after each of its signals,
    // as the main window does.
    void RefreshOnSignal(const viewer::ParameterPanelState& state) {
        // The panel is the connection's context object, so the connection ends with the panel at
        // the end of the test; state is captured by value because the argument is gone by the time
        // the signal fires.
        QObject::connect(m_panel.get(), &CWidgetEnhancementParameters::signalUpdateDisplay, m_panel.get(),
                         [this, state] { m_panel->updateControls(s_window->ParameterSet(), state); });
    }

    template <typename T>
    T* Child(const char* name) const {
        T* child = m_panel->findChild<T*>(QString::fromLatin1(name));
        EXPECT_NE(child, nullptr) << name;
        return child;
    }
    QString Title() const { return Child<QGroupBox>("pGroupBoxEnhancementParameters")->title(); }

    // Shared by every test of the suite: SetUp resets its set, but anything else a test changes on
    // it carries over.
    static ZiridaViewer* s_window;
    QTemporaryDir m_dir;
    std::unique_ptr<CWidgetEnhancementParameters> m_panel;
    std::unique_ptr<QSignalSpy> m_spy;
};

ZiridaViewer* EnhancementParametersPanel::s_window = nullptr;

// Going by the state tests' names, {true, 1, 0} is a selected batch, {true, 2, 0} a running batch
// and {true, 0, 1} red-eye correction by hand; this one is a single image.
constexpr viewer::ParameterPanelState kSingleImage{true, 0, 0};

// The row is found by slider name and dereferenced without a check, so the name must be in the row
// table; pars is taken by value and only read.
float FieldOf(AV_EnhancePars pars, const char* slider) {
    return viewer::FindParameterRow(QString::fromLatin1(slider))->field(pars);
}

// ------------------------------------------------------------- widget tree

struct TreeCase {
    const char* name;
    const char* className;
    const char* parent;  // the widget that holds it
    const char* text;    // label, button or check box text, group title
};

class EnhancementParametersTree : public EnhancementParametersForm,
                                  public ::testing::WithParamInterface<TreeCase> {};

// QCheckBox and QPushButton are both QAbstractButton, so one cast covers them; combo boxes, line
// edits and sliders give an empty string, which is why their rows expect "".
QString TextOf(const QWidget* widget) {
    if (auto* label = qobject_cast<const QLabel*>(widget)) return label->text();
    if (auto* button = qobject_cast<const QAbstractButton*>(widget)) return button->text();
    if (auto* group = qobject_cast<const QGroupBox*>(widget)) return group->title();
    return QString();
}

// Each row checks the class through inherits, the direct parent by object name, the shown text
// after translation, and that no style sheet is set.
TEST_P(EnhancementParametersTree, HoldsTheWidget) {
    const TreeCase& row = GetParam();
    const QWidget* widget = Child<QWidget>(row.name);
    ASSERT_NE(widget, nullptr);
    // inherits walks the meta-object chain, so a subclass also passes; on failure the actual class
    // name is printed.
    EXPECT_TRUE(widget->inherits(row.className)) << widget->metaObject()->className();
    EXPECT_EQ(widget->parentWidget()->objectName(), QString::fromLatin1(row.parent));
    EXPECT_EQ(TextOf(widget), QString::fromLatin1(row.text));
    EXPECT_TRUE(widget->styleSheet().isEmpty());
}

// Stringizing the name makes the looked-up object name and the generated test name one and the
// same.
#define TREE_ROW(name, cls, parent, text) \
    TreeCase { #name, cls, parent, text }

// The rows fix the nesting: the noise-addition group sits inside the vegetation group, while the
// global-sharpening row, the enhance and sequence combos and the buttons sit directly in the outer
// group.
INSTANTIATE_TEST_SUITE_P(
    Viewer, EnhancementParametersTree,
    ::testing::Values(
        TREE_ROW(pGroupBoxEnhancementParameters, "QGroupBox", "CWidgetEnhancementParametersClass",
                 "Enhancement Parameters"),
        TREE_ROW(pComboBoxEnhanceMode, "QComboBox", "pGroupBoxEnhancementParameters", ""),
        TREE_ROW(pCheckBoxEnhArtificial, "QCheckBox", "pGroupBoxEnhancementParameters", "Enh. Art.Images"),
        TREE_ROW(pGroupBoxGlobalCorrection, "QGroupBox", "pGroupBoxEnhancementParameters",
                 "Global Corrections"),
        TREE_ROW(pGroupBoxLocalCorrection, "QGroupBox", "pGroupBoxEnhancementParameters",
                 "Local Corrections"),
        TREE_ROW(pGroupBoxFaceCorrection, "QGroupBox", "pGroupBoxEnhancementParameters", "Face Corrections"),
        TREE_ROW(label_22, "QLabel", "pGroupBoxEnhancementParameters", "Glob. Sharp."),
        TREE_ROW(pLineEditGlobalSharpening, "QLineEdit", "pGroupBoxEnhancementParameters", ""),
        TREE_ROW(pSliderGlobalSharpening, "QSlider", "pGroupBoxEnhancementParameters", ""),
        TREE_ROW(pGroupBoxRedeyeCorrection, "QGroupBox", "pGroupBoxEnhancementParameters",
                 "Redeye Correction"),
        TREE_ROW(pGroupBoxNoiseReduction, "QGroupBox", "pGroupBoxEnhancementParameters", "Noise Reduction"),
        TREE_ROW(pComboBoxProcSeq, "QComboBox", "pGroupBoxEnhancementParameters", ""),
        TREE_ROW(pCheckBoxLocalSharpening, "QCheckBox", "pGroupBoxEnhancementParameters", "Local Sharpening"),
        TREE_ROW(pGroupBoxLocalSkinCorrection, "QGroupBox", "pGroupBoxEnhancementParameters",
                 "Local Skin Corrections"),
        TREE_ROW(pGroupBoxLocalSkyCorrection, "QGroupBox", "pGroupBoxEnhancementParameters",
                 "Local Sky Corrections"),
        TREE_ROW(pGroupBoxLocalVegetationCorrection, "QGroupBox", "pGroupBoxEnhancementParameters",
                 "Local Vegetation Corrections"),
        TREE_ROW(pGroupBoxNoiseAddition, "QGroupBox", "pGroupBoxLocalVegetationCorrection", "Noise Addition"),
        TREE_ROW(pButtonEnhDefaultSetting, "QPushButton", "pGroupBoxEnhancementParameters", "Defaults"),
        TREE_ROW(pButtonEnhReadFromFile, "QPushButton", "pGroupBoxEnhancementParameters", "Load ..."),
        TREE_ROW(pButtonEnhSaveToFile, "QPushButton", "pGroupBoxEnhancementParameters", "Save ..."),
        TREE_ROW(label, "QLabel", "pGroupBoxGlobalCorrection", "Brightness"),
        TREE_ROW(label_2, "QLabel", "pGroupBoxGlobalCorrection", "Color"),
        TREE_ROW(label_3, "QLabel", "pGroupBoxLocalCorrection", "Color"),
        TREE_ROW(label_4, "QLabel", "pGroupBoxLocalCorrection", "Highlights"),
        TREE_ROW(label_6, "QLabel", "pGroupBoxLocalCorrection", "Shadows"),
        TREE_ROW(label_5, "QLabel", "pGroupBoxLocalCorrection", "Sharpening"),
        TREE_ROW(pLabel_RERstrength_5, "QLabel", "pGroupBoxFaceCorrection", "Face Strength"),
        TREE_ROW(pLabel_RERstrength_4, "QLabel", "pGroupBoxFaceCorrection", "Skin tone"),
        TREE_ROW(label_23, "QLabel", "pGroupBoxFaceCorrection", "Add flash"),
        TREE_ROW(pComboBoxRERMode, "QComboBox", "pGroupBoxRedeyeCorrection", ""),
        TREE_ROW(pLabel_RERstrength, "QLabel", "pGroupBoxRedeyeCorrection", "Strength"),
        TREE_ROW(pLabel_RERstrength_2, "QLabel", "pGroupBoxRedeyeCorrection", "Eye Strength"),
        TREE_ROW(pComboBoxNRMode, "QComboBox", "pGroupBoxNoiseReduction", ""),
        TREE_ROW(pLabel_NRstrength, "QLabel", "pGroupBoxNoiseReduction", "Strength"),
        TREE_ROW(pLabel_NRmonostrength, "QLabel", "pGroupBoxNoiseReduction", "Monochr.Str."),
        TREE_ROW(label_7, "QLabel", "pGroupBoxLocalSkinCorrection", "Hue"),
        TREE_ROW(label_8, "QLabel", "pGroupBoxLocalSkinCorrection", "Saturation"),
        TREE_ROW(label_10, "QLabel", "pGroupBoxLocalSkinCorrection", "Brightness"),
        TREE_ROW(label_9, "QLabel", "pGroupBoxLocalSkinCorrection", "Contrast"),
        TREE_ROW(label_11, "QLabel", "pGroupBoxLocalSkinCorrection", "Strength"),
        TREE_ROW(label_12, "QLabel", "pGroupBoxLocalSkyCorrection", "Hue"),
        TREE_ROW(label_13, "QLabel", "pGroupBoxLocalSkyCorrection", "Saturation"),
        TREE_ROW(label_15, "QLabel", "pGroupBoxLocalSkyCorrection", "Brightness"),
        TREE_ROW(label_14, "QLabel", "pGroupBoxLocalSkyCorrection", "Contrast"),
        TREE_ROW(label_16, "QLabel", "pGroupBoxLocalSkyCorrection", "Strength"),
        TREE_ROW(label_17, "QLabel", "pGroupBoxLocalVegetationCorrection", "Hue"),
        TREE_ROW(label_18, "QLabel", "pGroupBoxLocalVegetationCorrection", "Saturation"),
        TREE_ROW(label_20, "QLabel", "pGroupBoxLocalVegetationCorrection", "Brightness"),
        TREE_ROW(label_19, "QLabel", "pGroupBoxLocalVegetationCorrection", "Contrast"),
        TREE_ROW(label_21, "QLabel", "pGroupBoxLocalVegetationCorrection", "Strength"),
        TREE_ROW(pComboBoxGAMode, "QComboBox", "pGroupBoxNoiseAddition", ""),
        TREE_ROW(pLabel_RERstrength_3, "QLabel", "pGroupBoxNoiseAddition", "Strength")),
    [](const auto& info) { return std::string(info.param.name); });

#undef TREE_ROW

// -------------------------------------------------------- value row ranges

struct RangeCase {
    // The line-edit names spell "Staturation" where the sliders spell "Saturation"; lookups use
    // the exact object names, so both spellings must stay as they are.
    const char* lineEdit;
    const char* slider;
    const char* group;  // the widget that holds both
    int maximum;
    int pageStep;
};

class EnhancementParametersRanges : public EnhancementParametersForm,
                                    public ::testing::WithParamInterface<RangeCase> {};

// Rows of the skin, sky and vegetation groups run from 0 to 200 with page step 20, all others from
// 0 to 100 with page step 10; no mask or validator is set, so whatever is typed reaches the
// panel's own parsing, as the typing cases show.
TEST_P(EnhancementParametersRanges, GiveEachSliderItsSteps) {
    const RangeCase& row = GetParam();
    const QLineEdit* edit = Child<QLineEdit>(row.lineEdit);
    const QSlider* slider = Child<QSlider>(row.slider);
    // Child has already reported which lookup failed; the ASSERT only stops the test before a null
    // is dereferenced.
    ASSERT_TRUE(edit != nullptr && slider != nullptr);
    EXPECT_EQ(edit->parentWidget()->objectName(), QString::fromLatin1(row.group));
    EXPECT_EQ(slider->parentWidget()->objectName(), QString::fromLatin1(row.group));
    EXPECT_EQ(edit->maximumWidth(), 40);
    EXPECT_TRUE(edit->inputMask().isEmpty());
    EXPECT_EQ(edit->validator(), nullptr);
    EXPECT_EQ(slider->orientation(), Qt::Horizontal);
    EXPECT_EQ(slider->tickPosition(), QSlider::TicksAbove);
    EXPECT_EQ(slider->maximumWidth(), 70);
    EXPECT_EQ(slider->minimum(), 0);
    EXPECT_EQ(slider->maximum(), row.maximum);
    EXPECT_EQ(slider->singleStep(), 1);
    EXPECT_EQ(slider->pageStep(), row.pageStep);
    EXPECT_TRUE(slider->hasTracking());
    // Nothing filled yet.
    EXPECT_TRUE(edit->text().isEmpty());
    // After retranslate alone, the panel has not been filled from any set, so the edit is empty
    // and the slider at 0.
    EXPECT_EQ(slider->value(), 0);
}

INSTANTIATE_TEST_SUITE_P(
    Viewer, EnhancementParametersRanges,
    ::testing::Values(
        RangeCase{"pLineEditGlobalBrightness", "pSliderGlobalBrightness", "pGroupBoxGlobalCorrection", 100,
                  10},
        RangeCase{"pLineEditGlobalColor", "pSliderGlobalColor", "pGroupBoxGlobalCorrection", 100, 10},
        RangeCase{"pLineEditLocalColor", "pSliderLocalColor", "pGroupBoxLocalCorrection", 100, 10},
        RangeCase{"pLineEditLocalHighlights", "pSliderLocalHighlights", "pGroupBoxLocalCorrection", 100, 10},
        RangeCase{"pLineEditLocalShadows", "pSliderLocalShadows", "pGroupBoxLocalCorrection", 100, 10},
        RangeCase{"pLineEditLocalSharpening", "pSliderLocalSharpening", "pGroupBoxLocalCorrection", 100, 10},
        RangeCase{"pLineEditFaceDetStrength", "pSliderFaceDetStrength", "pGroupBoxFaceCorrection", 100, 10},
        RangeCase{"pLineEditSkinToneRecovery", "pSliderSkinToneRecovery", "pGroupBoxFaceCorrection", 100, 10},
        RangeCase{"pLineEditAdaptiveFlashStrength", "pSliderAdaptiveFlashStrength", "pGroupBoxFaceCorrection",
                  100, 10},
        RangeCase{"pLineEditGlobalSharpening", "pSliderGlobalSharpening", "pGroupBoxEnhancementParameters",
                  100, 10},
        RangeCase{"pLineEditRedeyeCorrStrength", "pSliderRedeyeCorrStrength", "pGroupBoxRedeyeCorrection",
                  100, 10},
        RangeCase{"pLineEditEyeDetStrength", "pSliderEyeDetStrength", "pGroupBoxRedeyeCorrection", 100, 10},
        RangeCase{"pLineEditNoiseReductionStrength", "pSliderNoiseReductionStrength",
                  "pGroupBoxNoiseReduction", 100, 10},
        RangeCase{"pLineEditNoiseReductionMonoStrength", "pSliderNoiseReductionMonoStrength",
                  "pGroupBoxNoiseReduction", 100, 10},
        RangeCase{"pLineEditNoiseAddStrength", "pSliderNoiseAddStrength", "pGroupBoxNoiseAddition", 100, 10},
        RangeCase{"pLineEditLocalSkinCorrHue", "pSliderLocalSkinCorrHue", "pGroupBoxLocalSkinCorrection", 200,
                  20},
        RangeCase{"pLineEditLocalSkinCorrStaturation", "pSliderLocalSkinCorrSaturation",
                  "pGroupBoxLocalSkinCorrection", 200, 20},
        RangeCase{"pLineEditLocalSkinCorrBrightness", "pSliderLocalSkinCorrBrightness",
                  "pGroupBoxLocalSkinCorrection", 200, 20},
        RangeCase{"pLineEditLocalSkinCorrContrast", "pSliderLocalSkinCorrContrast",
                  "pGroupBoxLocalSkinCorrection", 200, 20},
        RangeCase{"pLineEditLocalSkinCorrStrength", "pSliderLocalSkinCorrStrength",
                  "pGroupBoxLocalSkinCorrection", 200, 20},
        RangeCase{"pLineEditLocalSkyCorrHue", "pSliderLocalSkyCorrHue", "pGroupBoxLocalSkyCorrection", 200,
                  20},
        RangeCase{"pLineEditLocalSkyCorrStaturation", "pSliderLocalSkyCorrSaturation",
                  "pGroupBoxLocalSkyCorrection", 200, 20},
        RangeCase{"pLineEditLocalSkyCorrBrightness", "pSliderLocalSkyCorrBrightness",
                  "pGroupBoxLocalSkyCorrection", 200, 20},
        RangeCase{"pLineEditLocalSkyCorrContrast", "pSliderLocalSkyCorrContrast",
                  "pGroupBoxLocalSkyCorrection", 200, 20},
        RangeCase{"pLineEditLocalSkyCorrStrength", "pSliderLocalSkyCorrStrength",
                  "pGroupBoxLocalSkyCorrection", 200, 20},
        RangeCase{"pLineEditLocalVegCorrHue", "pSliderLocalVegCorrHue", "pGroupBoxLocalVegetationCorrection",
                  200, 20},
        RangeCase{"pLineEditLocalVegCorrStaturation", "pSliderLocalVegCorrSaturation",
                  "pGroupBoxLocalVegetationCorrection", 200, 20},
        RangeCase{"pLineEditLocalVegCorrBrightness", "pSliderLocalVegCorrBrightness",
                  "pGroupBoxLocalVegetationCorrection", 200, 20},
        RangeCase{"pLineEditLocalVegCorrContrast", "pSliderLocalVegCorrContrast",
                  "pGroupBoxLocalVegetationCorrection", 200, 20},
        RangeCase{"pLineEditLocalVegCorrStrength", "pSliderLocalVegCorrStrength",
                  "pGroupBoxLocalVegetationCorrection", 200, 20}),
    [](const auto& info) { return std::string(info.param.slider); });

TEST(EnhancementParametersFreshForm, FrameAndGroupSwitches) {
    // Without retranslate, the form has its design-time state: no combo items, a checkable and
    // checked face group, both check boxes clear.
    CWidgetEnhancementParameters fresh(nullptr, nullptr);
    EXPECT_EQ(fresh.objectName(), QStringLiteral("CWidgetEnhancementParametersClass"));
    EXPECT_EQ(fresh.size(), QSize(388, 808));
    EXPECT_EQ(fresh.windowTitle(), QStringLiteral("CWidgetEnhancementParameters"));
    auto* face = fresh.findChild<QGroupBox*>(QStringLiteral("pGroupBoxFaceCorrection"));
    EXPECT_TRUE(face->isCheckable());
    EXPECT_TRUE(face->isChecked());
    for (const char* name :
         {"pGroupBoxRedeyeCorrection", "pGroupBoxNoiseReduction", "pGroupBoxNoiseAddition"})
        EXPECT_FALSE(fresh.findChild<QGroupBox*>(QString::fromLatin1(name))->isCheckable()) << name;
    for (const char* name : {"pCheckBoxEnhArtificial", "pCheckBoxLocalSharpening"})
        EXPECT_FALSE(fresh.findChild<QCheckBox*>(QString::fromLatin1(name))->isChecked()) << name;
    for (QComboBox* combo : fresh.findChildren<QComboBox*>()) EXPECT_EQ(combo->count(), 0);

    // Unchecking the face group greys what it holds.
    face->setChecked(false);
    // A checkable QGroupBox disables its children while unchecked, which greys the face slider
    // until it is checked again.
    EXPECT_FALSE(fresh.findChild<QSlider*>(QStringLiteral("pSliderFaceDetStrength"))->isEnabled());
    face->setChecked(true);
    EXPECT_TRUE(fresh.findChild<QSlider*>(QStringLiteral("pSliderFaceDetStrength"))->isEnabled());
}

// -------------------------------------------------------------- combo boxes

struct ComboCase {
    const char* name;
    std::vector<const char*> items;
};

class EnhancementParametersCombos : public EnhancementParametersForm,
                                    public ::testing::WithParamInterface<ComboCase> {};

TEST_P(EnhancementParametersCombos, ListTheItemsInIndexOrder) {
    // An item's index is the value stored in the matching mode field, as the mode cases show
    // (index 2 of the redeye box writes RERmode 2), so the order here must not change.
    const QComboBox* combo = Child<QComboBox>(GetParam().name);
    ASSERT_NE(combo, nullptr);
    QStringList items;
    for (int i = 0; i < combo->count(); ++i) items << combo->itemText(i);
    QStringList expected;
    for (const char* item : GetParam().items) expected << QString::fromLatin1(item);
    EXPECT_EQ(items, expected);
}

INSTANTIATE_TEST_SUITE_P(
    Viewer, EnhancementParametersCombos,
    ::testing::Values(
        ComboCase{"pComboBoxProcSeq",
                  {"Default Processing Sequence", "Resize after Enhance (=Default)", "Resize before Enhance",
                   "Redeye correction first"}},
        ComboCase{"pComboBoxEnhanceMode",
                  {"No Enhance", "Normal Enhance", "No Enhance, No Man.Color Corr.",
                   "Normal Enhance, No Man.Col.Corr."}},
        ComboCase{"pComboBoxRERMode",
                  {"No Redeye correction", "Redeye corr., Safe Mode", "Redeye corr., Extended Mode"}},
        ComboCase{"pComboBoxNRMode",
                  {"No Noise Reduction", "Noise Red., Dynamic Profiling", "Noise Red., No Profiling"}},
        ComboCase{"pComboBoxGAMode", {"No Noise Addition", "Noise Addition"}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(EnhancementParametersForm, ToolTipsAreSetOnTranslation) {
    // Tool tips are set by retranslate; some controls, such as the sky saturation edit and the
    // global brightness slider, have none.
    EXPECT_EQ(Child<QComboBox>("pComboBoxEnhanceMode")->toolTip(),
              QStringLiteral("Controls if the enhancement of brightness and colors is applied. "));
    EXPECT_EQ(
        Child<QCheckBox>("pCheckBoxEnhArtificial")->toolTip(),
        QStringLiteral("If checked, images that are detected as artificial (drawings, graphical art, etc) "
                       "\n are also enhanced. If unchecked, such images are not enhanced."));
    EXPECT_EQ(Child<QLineEdit>("pLineEditLocalVegCorrHue")->toolTip(),
              QStringLiteral(
                  "Same function as skin correction group, but for vegetation color tones (foliage). "
                  "\nPositive (negative) Hue values will shift vegetation color towards cyan (yellow)."));
    EXPECT_EQ(Child<QPushButton>("pButtonEnhSaveToFile")->toolTip(),
              QStringLiteral("Save current enhancement parameter set to text file."));
    EXPECT_TRUE(Child<QLineEdit>("pLineEditLocalSkyCorrStaturation")->toolTip().isEmpty());
    EXPECT_TRUE(Child<QSlider>("pSliderGlobalBrightness")->toolTip().isEmpty());
}

// ------------------------------------------------------------ typed values

struct TypedCase {
    const char* name;
    const char* lineEdit;
    const char* slider;
    float start;  // the field's value before typing
    const char* typed;
    int position;      // the slider afterwards
    float field;       // the field afterwards
    const char* text;  // the line edit afterwards
    int emitted;       // signals of the panel
};

class EnhancementParametersTyping : public EnhancementParametersPanel,
                                    public ::testing::WithParamInterface<TypedCase> {};

// The field gets a start value and the panel is filled without a signal; Return on the edit moves
// the slider, the slider's move writes the field and emits, and the edit is rewritten from the
// slider's value. When the slider does not move, nothing is written and the typed text stays.
TEST_P(EnhancementParametersTyping, MovesTheSliderWhichWritesTheField) {
    const TypedCase& row = GetParam();
    AV_EnhanceParFile set = viewer::DefaultParameterSet();
    viewer::FindParameterRow(QString::fromLatin1(row.slider))->field(set.Pars) = row.start;
    SetWindowSet(set);
    // Filling must not emit, which the ASSERT requires before the count starts to matter.
    m_panel->updateControls(s_window->ParameterSet(), kSingleImage);
    ASSERT_EQ(m_spy->count(), 0);

    QLineEdit* edit = Child<QLineEdit>(row.lineEdit);
    edit->setText(QString::fromLatin1(row.typed));
    QTest::keyClick(edit, Qt::Key_Return);

    EXPECT_EQ(Child<QSlider>(row.slider)->value(), row.position);
    EXPECT_FLOAT_EQ(FieldOf(WindowPars(), row.slider), row.field);
    EXPECT_EQ(edit->text(), QString::fromLatin1(row.text));
    EXPECT_EQ(m_spy->count(), row.emitted);
}

// Rows running 0 to 100 map 0..1, so "0.333" → 33 → 0.33, and "5" stops at 100 → 1.00. Hue rows
// map −10..10 onto 0..200, so "-6.3" → (−6.3 + 10)×10 = 37; saturation rows map −1..1, so "-0.63"
// → (−0.63 + 1)×100 = 37. Text that is no number counts as 0, the hue middle at 100; "0,7" is no
// number either and puts the strength slider at 0.
INSTANTIATE_TEST_SUITE_P(
    Viewer, EnhancementParametersTyping,
    ::testing::Values(TypedCase{"ThirdIsStoredOnTheStep", "pLineEditGlobalBrightness",
                                "pSliderGlobalBrightness", 0.5f, "0.333", 33, 0.33f, "0.33", 1},
                      TypedCase{"AboveRangeStopsAtOne", "pLineEditLocalShadows", "pSliderLocalShadows", 0.5f,
                                "5", 100, 1.0f, "1.00", 1},
                      TypedCase{"SliderAlreadyAtTheTopWritesNothing", "pLineEditLocalShadows",
                                "pSliderLocalShadows", 1.0f, "5", 100, 1.0f, "5", 0},
                      TypedCase{"NoNumberInAHueRowIsZero", "pLineEditLocalSkinCorrHue",
                                "pSliderLocalSkinCorrHue", -6.3f, "abc", 100, 0.0f, "0.00", 1},
                      TypedCase{"NoNumberWhereZeroStandsWritesNothing", "pLineEditLocalSkyCorrHue",
                                "pSliderLocalSkyCorrHue", 0.0f, "abc", 100, 0.0f, "abc", 0},
                      TypedCase{"SaturationScale", "pLineEditLocalVegCorrStaturation",
                                "pSliderLocalVegCorrSaturation", 0.0f, "-0.63", 37, -0.63f, "-0.63", 1},
                      TypedCase{"HueScale", "pLineEditLocalSkyCorrHue", "pSliderLocalSkyCorrHue", 0.0f,
                                "-6.3", 37, -6.3f, "-6.30", 1},
                      TypedCase{"CommaIsNoDecimalSeparator", "pLineEditEyeDetStrength",
                                "pSliderEyeDetStrength", 0.5f, "0,7", 0, 0.0f, "0.00", 1}),
    [](const auto& info) { return std::string(info.param.name); });

// Each slider writes its own field and nothing else.
TEST_F(EnhancementParametersPanel, EverySliderWritesItsOwnField) {
    // 37% of the maximum gives 37 on 0..100 rows and 74 on 0..200 rows. The expected set is
    // rebuilt from the window each time, so earlier rows' writes are included and memcmp shows
    // that only this row's field changed. One signal per row needs every 37% position to differ
    // from where the default set put that slider, since an unchanged slider value emits nothing.
    m_panel->updateControls(s_window->ParameterSet(), kSingleImage);
    for (const viewer::ParameterRow& row : viewer::kParameterRows) {
        AV_EnhancePars expected = WindowPars();
        const int position = row.sliderMaximum * 37 / 100;
        Child<QSlider>(row.slider)->setValue(position);
        // The slider value is narrowed to float, as the field stores it.
        row.field(expected) = float(viewer::SliderValue(row, position));
        const AV_EnhancePars got = WindowPars();
        EXPECT_EQ(std::memcmp(&got, &expected, sizeof got), 0) << row.slider;
        EXPECT_EQ(Child<QLineEdit>(row.lineEdit)->text(),
                  viewer::ValueText(viewer::SliderValue(row, position)))
            << row.lineEdit;
    }
    EXPECT_EQ(m_spy->count(), int(viewer::kParameterRowCount));
}

// --------------------------------------------------------------- filling

TEST_F(EnhancementParametersPanel, FillingKeepsExactValuesAndWritesNothing) {
    // None of these values lies on a slider step; filling, even twice, must keep them exactly as
    // read and send no signal, which memcmp checks. Hue 1.234 shows "1.23" and puts the slider at
    // (1.234 + 10)×10 = 112.34 → 112; sky saturation −0.555 shows "-0.56", and (−0.555 + 1)×100 =
    // 44.5 gives 44.
    AV_EnhanceParFile set = viewer::DefaultParameterSet();
    set.Pars.brstrength = 0.333f;
    set.Pars.skin.huerotation = 1.234f;
    set.Pars.sky.saturation = -0.555f;
    set.Pars.SKIPmode = 2;
    set.Pars.SHPmode = 2;
    set.Pars.FDmode = 0;
    set.Pars.Enhancemode = 3;
    set.Pars.NoiseRedMode = 2;
    set.Pars.GAmode = 1;
    set.Pars.ProcessingSequence = 2;
    set.Pars.RERmode = 0;
    SetWindowSet(set);
    const AV_EnhancePars before = WindowPars();
    m_panel->updateControls(s_window->ParameterSet(), kSingleImage);
    // The second fill finds the controls already holding these values and must still write
    // nothing.
    m_panel->updateControls(s_window->ParameterSet(), kSingleImage);

    EXPECT_EQ(m_spy->count(), 0);
    const AV_EnhancePars after = WindowPars();
    EXPECT_EQ(std::memcmp(&after, &before, sizeof after), 0);
    EXPECT_EQ(Child<QLineEdit>("pLineEditGlobalBrightness")->text(), QStringLiteral("0.33"));
    EXPECT_EQ(Child<QSlider>("pSliderGlobalBrightness")->value(), 33);
    EXPECT_EQ(Child<QLineEdit>("pLineEditLocalSkinCorrHue")->text(), QStringLiteral("1.23"));
    EXPECT_EQ(Child<QSlider>("pSliderLocalSkinCorrHue")->value(), 112);
    EXPECT_EQ(Child<QLineEdit>("pLineEditLocalSkyCorrStaturation")->text(), QStringLiteral("-0.56"));
    EXPECT_EQ(Child<QSlider>("pSliderLocalSkyCorrSaturation")->value(), 44);
    // Artificial images only when exactly 1, local sharpening when not 0.
    EXPECT_FALSE(Child<QCheckBox>("pCheckBoxEnhArtificial")->isChecked());
    EXPECT_TRUE(Child<QCheckBox>("pCheckBoxLocalSharpening")->isChecked());
    // FDmode 0 leaves the face group unchecked; the combo indexes below equal the mode values set
    // above.
    EXPECT_FALSE(Child<QGroupBox>("pGroupBoxFaceCorrection")->isChecked());
    EXPECT_EQ(Child<QComboBox>("pComboBoxEnhanceMode")->currentIndex(), 3);
    EXPECT_EQ(Child<QComboBox>("pComboBoxNRMode")->currentIndex(), 2);
    EXPECT_EQ(Child<QComboBox>("pComboBoxGAMode")->currentIndex(), 1);
    EXPECT_EQ(Child<QComboBox>("pComboBoxProcSeq")->currentIndex(), 2);
    EXPECT_EQ(Child<QComboBox>("pComboBoxRERMode")->currentIndex(), 0);
}

TEST_F(EnhancementParametersPanel, FaceGroupShowsAndWritesItsMode) {
    // FDmode 0 leaves the face group unchecked, which greys its sliders.
    AV_EnhanceParFile set = viewer::DefaultParameterSet();
    set.Pars.FDmode = 0;
    SetWindowSet(set);
    m_panel->updateControls(s_window->ParameterSet(), kSingleImage);
    QGroupBox* face = Child<QGroupBox>("pGroupBoxFaceCorrection");
    EXPECT_FALSE(face->isChecked());
    EXPECT_FALSE(Child<QSlider>("pSliderSkinToneRecovery")->isEnabled());
    // setChecked does not emit clicked, so the test emits it as a mouse click would; that writes
    // FDmode 1 and sends one signal.
    face->setChecked(true);
    emit face->clicked(true);
    EXPECT_EQ(WindowPars().FDmode, 1);
    EXPECT_EQ(m_spy->count(), 1);
}

struct ModeControlCase {
    // field points to the int32_t member of AV_EnhancePars the control should write, and value is
    // what that member should hold afterwards.
    const char* name;
    void (*act)(CWidgetEnhancementParameters& panel);
    int32_t AV_EnhancePars::*field;
    int32_t value;
};

class EnhancementParametersModes : public EnhancementParametersPanel,
                                   public ::testing::WithParamInterface<ModeControlCase> {};

// After filling from the default set, each action writes its field and emits exactly once.
TEST_P(EnhancementParametersModes, WriteTheirField) {
    m_panel->updateControls(s_window->ParameterSet(), kSingleImage);
    GetParam().act(*m_panel);
    EXPECT_EQ(WindowPars().*GetParam().field, GetParam().value);
    EXPECT_EQ(m_spy->count(), 1);
}

// The index is a template argument so each case's lambda stays capture-free and converts to the
// plain function pointer in ModeControlCase.
template <int Index>
void Select(CWidgetEnhancementParameters& panel, const char* name) {
    panel.findChild<QComboBox*>(QString::fromLatin1(name))->setCurrentIndex(Index);
}

// Clicking either check box is expected to give 0, so after filling from the default set both are
// checked.
INSTANTIATE_TEST_SUITE_P(
    Viewer, EnhancementParametersModes,
    ::testing::Values(
        ModeControlCase{"EnhanceMode",
                        [](CWidgetEnhancementParameters& p) { Select<2>(p, "pComboBoxEnhanceMode"); },
                        &AV_EnhancePars::Enhancemode, 2},
        ModeControlCase{"RedEyeMode",
                        [](CWidgetEnhancementParameters& p) { Select<2>(p, "pComboBoxRERMode"); },
                        &AV_EnhancePars::RERmode, 2},
        ModeControlCase{"NoiseReductionMode",
                        [](CWidgetEnhancementParameters& p) { Select<1>(p, "pComboBoxNRMode"); },
                        &AV_EnhancePars::NoiseRedMode, 1},
        ModeControlCase{"NoiseAdditionMode",
                        [](CWidgetEnhancementParameters& p) { Select<1>(p, "pComboBoxGAMode"); },
                        &AV_EnhancePars::GAmode, 1},
        ModeControlCase{"Sequence", [](CWidgetEnhancementParameters& p) { Select<3>(p, "pComboBoxProcSeq"); },
                        &AV_EnhancePars::ProcessingSequence, 3},
        ModeControlCase{"LocalSharpeningOff",
                        [](CWidgetEnhancementParameters& p) {
                            p.findChild<QCheckBox*>("pCheckBoxLocalSharpening")->click();
                        },
                        &AV_EnhancePars::SHPmode, 0},
        ModeControlCase{"ArtificialOff",
                        [](CWidgetEnhancementParameters& p) {
                            p.findChild<QCheckBox*>("pCheckBoxEnhArtificial")->click();
                        },
                        &AV_EnhancePars::SKIPmode, 0}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(EnhancementParametersPanel, ModeWithoutItemIsReplacedByTheDefault) {
    // 7 is past the four enhance items and −2 is below any index; filling puts the default index
    // (1 and 0) into the box and into the window's set, yet sends no signal.
    AV_EnhanceParFile set = viewer::DefaultParameterSet();
    set.Pars.Enhancemode = 7;
    set.Pars.NoiseRedMode = -2;
    SetWindowSet(set);
    m_panel->updateControls(s_window->ParameterSet(), kSingleImage);
    EXPECT_EQ(WindowPars().Enhancemode, 1);
    EXPECT_EQ(WindowPars().NoiseRedMode, 0);
    EXPECT_EQ(Child<QComboBox>("pComboBoxEnhanceMode")->currentIndex(), 1);
    EXPECT_EQ(Child<QComboBox>("pComboBoxNRMode")->currentIndex(), 0);
    EXPECT_EQ(m_spy->count(), 0);
}

// ---------------------------------------------------------- enabled states

struct StateCase {
    // usable lists controls expected to be enabled and greyed those expected to be disabled; an
    // empty list checks nothing.
    const char* name;
    viewer::ParameterPanelState state;
    int32_t enhanceMode;
    std::vector<const char*> usable;
    std::vector<const char*> greyed;
};

class EnhancementParametersStates : public EnhancementParametersPanel,
                                    public ::testing::WithParamInterface<StateCase> {};

TEST_P(EnhancementParametersStates, LeaveTheRightControlsUsable) {
    AV_EnhanceParFile set = viewer::DefaultParameterSet();
    // Both noise modes are set to 1 for every case, so only the enhance mode and the panel state
    // vary.
    set.Pars.Enhancemode = GetParam().enhanceMode;
    set.Pars.NoiseRedMode = 1;
    set.Pars.GAmode = 1;
    SetWindowSet(set);
    m_panel->updateControls(s_window->ParameterSet(), GetParam().state);
    for (const char* name : GetParam().usable) EXPECT_TRUE(Child<QWidget>(name)->isEnabled()) << name;
    for (const char* name : GetParam().greyed) EXPECT_FALSE(Child<QWidget>(name)->isEnabled()) << name;
}

// Greying follows nesting: a running batch greys the outer group and with it everything inside,
// and with no enhance the vegetation group is greyed together with the noise-addition group it
// holds. No enhance still leaves face, redeye, noise reduction and global sharpening usable; red
// eye by hand keeps the redeye, face and file controls but greys the enhance, sequence and
// noise-reduction choices.
INSTANTIATE_TEST_SUITE_P(
    Viewer, EnhancementParametersStates,
    ::testing::Values(
        StateCase{"SingleImage",
                  {true, 0, 0},
                  1,
                  {"pSliderGlobalBrightness", "pSliderLocalVegCorrHue", "pSliderNoiseAddStrength",
                   "pCheckBoxEnhArtificial", "pSliderLocalSharpening", "pButtonEnhSaveToFile",
                   "pSliderNoiseReductionMonoStrength", "pSliderRedeyeCorrStrength"},
                  {}},
        StateCase{"BatchSelected",
                  {true, 1, 0},
                  1,
                  {},
                  {"pComboBoxEnhanceMode", "pSliderGlobalBrightness", "pSliderFaceDetStrength",
                   "pButtonEnhDefaultSetting", "pButtonEnhReadFromFile", "pButtonEnhSaveToFile",
                   "pComboBoxRERMode"}},
        StateCase{"BatchRunning",
                  {true, 2, 0},
                  1,
                  {},
                  {"pGroupBoxEnhancementParameters", "pButtonEnhSaveToFile", "pSliderEyeDetStrength"}},
        StateCase{"NoEnhance",
                  {true, 0, 0},
                  0,
                  {"pComboBoxEnhanceMode", "pComboBoxProcSeq", "pSliderFaceDetStrength", "pComboBoxRERMode",
                   "pSliderNoiseReductionStrength", "pSliderGlobalSharpening"},
                  {"pGroupBoxGlobalCorrection", "pGroupBoxLocalCorrection", "pGroupBoxLocalSkinCorrection",
                   "pGroupBoxLocalSkyCorrection", "pGroupBoxLocalVegetationCorrection", "pComboBoxGAMode",
                   "pSliderNoiseAddStrength", "pCheckBoxEnhArtificial", "pCheckBoxLocalSharpening",
                   "pSliderLocalSharpening"}},
        StateCase{"RedEyeByHand",
                  {true, 0, 1},
                  1,
                  {"pComboBoxRERMode", "pSliderRedeyeCorrStrength", "pSliderEyeDetStrength",
                   "pSliderFaceDetStrength", "pButtonEnhDefaultSetting", "pButtonEnhReadFromFile",
                   "pButtonEnhSaveToFile"},
                  {"pGroupBoxGlobalCorrection", "pComboBoxEnhanceMode", "pComboBoxProcSeq",
                   "pSliderGlobalSharpening", "pComboBoxNRMode", "pCheckBoxEnhArtificial"}}),
    [](const auto& info) { return std::string(info.param.name); });

// ------------------------------------------------------------ translation

TEST_F(EnhancementParametersPanel, RetranslationKeepsTheSelectionsAndWritesNothing) {
    // Retranslation refills the combo boxes with translated items; the selections must survive it,
    // and a count of 4 shows the items are replaced rather than appended.
    AV_EnhanceParFile set = viewer::DefaultParameterSet();
    set.Pars.Enhancemode = 2;
    set.Pars.RERmode = 2;
    set.Pars.ProcessingSequence = 3;
    SetWindowSet(set);
    m_panel->updateControls(s_window->ParameterSet(), kSingleImage);
    const AV_EnhancePars before = WindowPars();
    m_panel->retranslate();
    EXPECT_EQ(m_spy->count(), 0);
    const AV_EnhancePars after = WindowPars();
    EXPECT_EQ(std::memcmp(&after, &before, sizeof after), 0);
    EXPECT_EQ(Child<QComboBox>("pComboBoxEnhanceMode")->currentIndex(), 2);
    EXPECT_EQ(Child<QComboBox>("pComboBoxRERMode")->currentIndex(), 2);
    EXPECT_EQ(Child<QComboBox>("pComboBoxProcSeq")->currentIndex(), 3);
    EXPECT_EQ(Child<QComboBox>("pComboBoxEnhanceMode")->count(), 4);

    // Filling the still empty boxes of a new panel writes nothing either.
    CWidgetEnhancementParameters fresh(s_window, nullptr);
    // The new panel's boxes are filled by retranslate alone, so they show index 0 rather than the
    // window's RERmode 2, and the window's set stays as it was.
    QSignalSpy freshSignals(&fresh, SIGNAL(signalUpdateDisplay()));
    fresh.retranslate();
    EXPECT_EQ(freshSignals.count(), 0);
    const AV_EnhancePars untouched = WindowPars();
    EXPECT_EQ(std::memcmp(&untouched, &before, sizeof untouched), 0);
    EXPECT_EQ(fresh.findChild<QComboBox*>(QStringLiteral("pComboBoxRERMode"))->currentIndex(), 0);
}

// ------------------------------------------------------ reading and title

TEST_F(EnhancementParametersPanel, ReadingAFileKeepsItsValuesAndStarsOnlyChanges) {
    // RefreshOnSignal makes the title follow each signal as it does in the main window. The
    // answers are queued in the order the read asks for them: notice, file dialog, then the
    // values-only question. The title is the plain title, three spaces and the file name in
    // brackets, with "*" added after a counted change.
    RefreshOnSignal(kSingleImage);
    AV_EnhanceParFile file = viewer::DefaultParameterSet();
    file.Pars.brstrength = 0.333f;
    const QString path = m_dir.filePath(QStringLiteral("portrait.ini"));
    ASSERT_TRUE(viewer::WriteParFile(file, reinterpret_cast<const char16_t*>(path.utf16()), false));

    ModalAnswerer answerer;
    answerer.AnswerMessageBox(QMessageBox::Ok);  // the notice before the first read
    answerer.AnswerFileDialog(path);
    answerer.AnswerMessageBox(QMessageBox::No);  // everything, not the values only
    Child<QPushButton>("pButtonEnhReadFromFile")->click();
    EXPECT_TRUE(answerer.Unexpected().isEmpty())
        << answerer.Unexpected().join(QStringLiteral(", ")).toStdString();
    // Exactly two message boxes appear, the notice and then the question, each checked by its
    // first line.
    ASSERT_EQ(answerer.MessageBoxTexts().size(), 2);
    EXPECT_TRUE(answerer.MessageBoxTexts().at(0).startsWith(
        QStringLiteral("Information: Reading ini-file may not only read enhancement parameters,\n")));
    EXPECT_TRUE(answerer.MessageBoxTexts().at(1).startsWith(
        QStringLiteral("Information: You can select, if you want to read \n")));

    // The full path is kept, while the title shows only the file name.
    EXPECT_EQ(m_panel->parameterFileName(), path);
    // 0.333 comes back exactly rather than on a slider step, and the read emits once.
    EXPECT_EQ(WindowPars().brstrength, 0.333f);
    EXPECT_EQ(Title(), QStringLiteral("Enhancement Parameters   (portrait.ini)"));
    EXPECT_EQ(m_spy->count(), 1);

    // The noise-addition mode does not count as a change.
    Child<QComboBox>("pComboBoxGAMode")->setCurrentIndex(1);
    EXPECT_EQ(Title(), QStringLiteral("Enhancement Parameters   (portrait.ini)"));
    Child<QSlider>("pSliderGlobalColor")->setValue(20);
    // Moving a slider counts as a change and adds the star.
    EXPECT_EQ(Title(), QStringLiteral("Enhancement Parameters   (portrait.ini*)"));

    // The notice comes once; a cancelled choice changes nothing.
    ModalAnswerer again;
    // Only a cancel for the file dialog is queued; the empty list of texts shows that no message
    // box appeared.
    again.CancelFileDialog();
    Child<QPushButton>("pButtonEnhReadFromFile")->click();
    EXPECT_TRUE(again.Unexpected().isEmpty());
    EXPECT_TRUE(again.MessageBoxTexts().isEmpty());
    // Three signals: the read, the noise-addition combo and the slider; the cancelled read adds
    // none.
    EXPECT_EQ(m_spy->count(), 3);

    // A translation drops the file part until the next refresh.
    m_panel->retranslate();
    EXPECT_EQ(Title(), QStringLiteral("Enhancement Parameters"));
    // The next fill puts the file part back, still with its star.
    m_panel->updateControls(s_window->ParameterSet(), kSingleImage);
    EXPECT_EQ(Title(), QStringLiteral("Enhancement Parameters   (portrait.ini*)"));
}

TEST_F(EnhancementParametersPanel, CancelledReadQuestionChangesNothing) {
    // Cancelling at the values-only question ends the read before any file name is kept or any
    // signal is sent.
    const QString path = m_dir.filePath(QStringLiteral("other.ini"));
    ASSERT_TRUE(viewer::WriteParFile(viewer::DefaultParameterSet(),
                                     reinterpret_cast<const char16_t*>(path.utf16()), false));
    ModalAnswerer answerer;
    answerer.AnswerMessageBox(QMessageBox::Ok);
    answerer.AnswerFileDialog(path);
    answerer.AnswerMessageBox(QMessageBox::Cancel);
    // The slot is accessible here, so it is called directly instead of clicking the button.
    m_panel->on_pButtonEnhReadFromFile_clicked();
    EXPECT_TRUE(answerer.Unexpected().isEmpty());
    EXPECT_TRUE(m_panel->parameterFileName().isEmpty());
    EXPECT_EQ(m_spy->count(), 0);
}

}  // namespace
