// The manual-corrections panel on a main window whose state the tests set:
// the step of every button, the limits and their warning, the one-time
// notice before the first enhancement, the monochrome toggles, reset, the
// enabling rule, the value texts, tool tips and the original preview.
#include <gtest/gtest.h>

#include <QPushButton>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "support/correction_panels_test.h"
#include "support/image_record_holder.h"
#include "viewer/driver/enhance.h"
#include "viewer/driver/image_file_context.h"
#include "viewer/driver/image_records.h"
#include "viewer/panels/image_label.h"
#include "viewer/panels/widget_manual_corrections.h"

namespace {

// Exact texts of the two message boxes. BoxesShown is compared with lists of these.
const QString kLimitBox = QStringLiteral(
    "Manual Correction: Manual correction limit (stronger manual corrections are not possible)");
const QString kFirstTimeBox = QStringLiteral(
    "Manual Correction: This image has not been enhanced without manual correction.\nThis first time the "
    "image "
    "will be enhanced without manual correction.");

// The seven values a button changes.
enum Field { R, G, B, Brightness, Contrast, Saturation, Shadow };

// Returns a reference into the set, so one table column can both preset a value and read the
// result. Shadow and any other value map to ShadowCorrection.
float& FieldOf(AV_EnhanceParFile& set, Field field) {
    switch (field) {
        case R:
            return set.Pars.r;
        case G:
            return set.Pars.g;
        case B:
            return set.Pars.b;
        case Brightness:
            return set.Pars.brightness;
        case Contrast:
            return set.Pars.contrast;
        case Saturation:
            return set.Pars.saturation;
        case Shadow:
        default:
            return set.ShadowCorrection;
    }
}

class ManualCorrectionsPanelTest : public CorrectionPanelsTest {
  protected:
    // Each test starts with the engine ready and image state 2, the enhanced case in these tests.
    // updateControls makes the panel read the settings and the set before any press.
    void SetUp() override {
        CorrectionPanelsTest::SetUp();
        // A panel of the test's own, so that only the test sees its signals.
        m_panel = std::make_unique<CWidgetManualCorrections>(m_window.get(), nullptr);
        // Each signal is recorded by name as it is emitted, so tests can compare the order, for
        // example Changed before Enhance.
        QObject::connect(m_panel.get(), &CWidgetManualCorrections::signalManCorrChanged,
                         [this] { m_signals << QStringLiteral("Changed"); });
        QObject::connect(m_panel.get(), &CWidgetManualCorrections::signalManCorrEnhance,
                         [this] { m_signals << QStringLiteral("Enhance"); });
        SetEngineReady(true);
        SetImageState(2);
        m_panel->updateControls();
    }
    // The panel goes first, before the base fixture tears down the window it was given.
    void TearDown() override {
        m_panel.reset();
        CorrectionPanelsTest::TearDown();
    }

    QPushButton* Button(const char* name) const {
        auto* button = m_panel->findChild<QPushButton*>(QString::fromLatin1(name));
        // A missing button is reported with its name, and null is still returned.
        EXPECT_NE(button, nullptr) << name;
        return button;
    }
    QString Text(const char* label) const {
        auto* widget = m_panel->findChild<QLabel*>(QString::fromLatin1(label));
        // "<missing>" makes a missing label fail the text comparison without dereferencing null.
        return widget != nullptr ? widget->text() : QStringLiteral("<missing>");
    }
    void Press(const char* name, bool answerWarning = false) {
        // The answer is arranged before the click because the box appears during the click.
        // Without it, the box would have no Ok waiting for it.
        if (answerWarning) m_answerer->AnswerMessageBox(QMessageBox::Ok);
        Button(name)->click();
    }

    std::unique_ptr<CWidgetManualCorrections> m_panel;
};

// ---------------------------------------------------------------- steps

struct StepRow {
    // Test name suffix produced by the instantiation's name generator.
    const char* name;
    // A value the set holds before the press.
    Field presetField;
    float presetValue;
    // Object name of the button to press.
    const char* button;
    // The field read after the press, which may differ from presetField when a press limits
    // another value.
    Field field;
    float expected;
    // Whether the limit box must appear. It also decides whether Press arranges an Ok answer.
    bool limitWarning;
    // Comma-joined signal names expected, in order.
    const char* emitted;
};

class ManualCorrectionSteps : public ManualCorrectionsPanelTest,
                              public ::testing::WithParamInterface<StepRow> {};

TEST_P(ManualCorrectionSteps, PressOnAnEnhancedImage) {
    const StepRow& row = GetParam();
    FieldOf(Set(), row.presetField) = row.presetValue;
    m_panel->updateControls();
    Press(row.button, row.limitWarning);

    // The tolerance covers float steps such as 0.05f, which are not exact in binary.
    EXPECT_NEAR(FieldOf(Set(), row.field), row.expected, 1e-6);
    EXPECT_EQ(BoxesShown(), row.limitWarning ? QStringList{kLimitBox} : QStringList{});
    EXPECT_EQ(m_signals.join(QStringLiteral(",")), QString::fromLatin1(row.emitted));
}

// Each shadow step is 0.2, e.g. 0.5 - 0.2 = 0.3. At 0.1, a minus step would give -0.1, so the
// value stops at 0 and the limit box shows. From 0.9 a plus step stops at 1.0. Red at 1.0 stays at
// 1.0. A press on G pulls an out-of-range brightness of 1.5 back to 1.0. Shadow presses also ask
// for an enhancement.
INSTANTIATE_TEST_SUITE_P(
    Buttons, ManualCorrectionSteps,
    ::testing::Values(
        // The default steps: RGB 0.05 (also brightness), contrast 0.1,
        // saturation 0.1, shadow 0.2.
        StepRow{"Red", R, 0.0f, "pButtonCorrR", R, 0.05f, false, "Changed"},
        StepRow{"Cyan", R, 0.0f, "pButtonCorrC", R, -0.05f, false, "Changed"},
        StepRow{"Green", G, 0.0f, "pButtonCorrG", G, 0.05f, false, "Changed"},
        StepRow{"Magenta", G, 0.0f, "pButtonCorrM", G, -0.05f, false, "Changed"},
        StepRow{"Blue", B, 0.0f, "pButtonCorrB", B, 0.05f, false, "Changed"},
        StepRow{"Yellow", B, 0.0f, "pButtonCorrY", B, -0.05f, false, "Changed"},
        StepRow{"BrightnessPlusMovesByTheRgbStep", Brightness, 0.0f, "pButtonCorrBrightnessPlus", Brightness,
                0.05f, false, "Changed"},
        StepRow{"BrightnessMinus", Brightness, 0.0f, "pButtonCorrBrightnessMinus", Brightness, -0.05f, false,
                "Changed"},
        StepRow{"ContrastPlus", Contrast, 0.0f, "pButtonCorrContrastPlus", Contrast, 0.1f, false, "Changed"},
        StepRow{"ContrastMinus", Contrast, 0.0f, "pButtonCorrContrastMinus", Contrast, -0.1f, false,
                "Changed"},
        StepRow{"SaturationPlus", Saturation, 0.0f, "pButtonCorrSaturationPlus", Saturation, 0.1f, false,
                "Changed"},
        StepRow{"SaturationMinus", Saturation, 0.0f, "pButtonCorrSaturationMinus", Saturation, -0.1f, false,
                "Changed"},
        StepRow{"ShadowPlusAlsoEnhances", Shadow, 0.0f, "pButtonCorrManShadowPlus", Shadow, 0.2f, false,
                "Changed,Enhance"},
        StepRow{"ShadowMinus", Shadow, 0.5f, "pButtonCorrManShadowMinus", Shadow, 0.3f, false,
                "Changed,Enhance"},
        // Limits: the changed field and any other out of range.
        StepRow{"RedAtTheUpperLimitStays", R, 1.0f, "pButtonCorrR", R, 1.0f, true, "Changed"},
        StepRow{"CyanAtTheLowerLimitStays", R, -1.0f, "pButtonCorrC", R, -1.0f, true, "Changed"},
        StepRow{"AnyPressLimitsAnOutOfRangeBrightness", Brightness, 1.5f, "pButtonCorrG", Brightness, 1.0f,
                true, "Changed"},
        StepRow{"AnyPressLimitsAnOutOfRangeSaturation", Saturation, -3.0f, "pButtonCorrContrastPlus",
                Saturation, -1.0f, true, "Changed"},
        StepRow{"ShadowDoesNotGoBelowZero", Shadow, 0.1f, "pButtonCorrManShadowMinus", Shadow, 0.0f, true,
                "Changed,Enhance"},
        StepRow{"ShadowAtTheUpperLimitStays", Shadow, 0.9f, "pButtonCorrManShadowPlus", Shadow, 1.0f, true,
                "Changed,Enhance"}),
    [](const ::testing::TestParamInfo<StepRow>& info) { return std::string(info.param.name); });

// At 0.1 the minus step limits the shadow to 0, with the box answered. The press itself must then
// disable the button, since no updateControls follows.
TEST_F(ManualCorrectionsPanelTest, ShadowMinusIsDisabledOnceTheShadowIsOff) {
    Set().ShadowCorrection = 0.1f;
    m_panel->updateControls();
    EXPECT_TRUE(Button("pButtonCorrManShadowMinus")->isEnabled());
    Press("pButtonCorrManShadowMinus", true);
    EXPECT_EQ(Set().ShadowCorrection, 0.0f);
    EXPECT_FALSE(Button("pButtonCorrManShadowMinus")->isEnabled());
}

// The panel reads the step only at updateControls. The first press still uses the default 0.05;
// after the update a press adds 0.25, giving 0.05 + 0.25 = 0.30.
TEST_F(ManualCorrectionsPanelTest, StepsComeFromTheSettingsAtTheNextUpdate) {
    Settings().miscellaneous.manualCorrRGBStep = 0.25;
    Press("pButtonCorrR");
    EXPECT_NEAR(Set().Pars.r, 0.05f, 1e-6);
    m_panel->updateControls();
    Press("pButtonCorrR");
    EXPECT_NEAR(Set().Pars.r, 0.30f, 1e-6);
}

// ------------------------------------------------- before the first enhancement

TEST_F(ManualCorrectionsPanelTest, APressBeforeTheFirstEnhancementAsksForItAndWarnsOnce) {
    // Image state 1: the press asks for an enhancement and shows the one-time notice instead of
    // moving red, so r stays 0. Enhance is emitted before Changed.
    SetImageState(1);
    m_panel->updateControls();
    Press("pButtonCorrR", true);
    EXPECT_EQ(Set().Pars.r, 0.0f);
    EXPECT_EQ(BoxesShown(), QStringList{kFirstTimeBox});
    EXPECT_EQ(m_signals, (QStringList{QStringLiteral("Enhance"), QStringLiteral("Changed")}));

    m_signals.clear();
    // Nothing here moves the state past 1, so the press again asks for an enhancement and leaves r
    // unchanged. The box count stays at one, showing the notice appears once.
    Press("pButtonCorrR");
    EXPECT_EQ(Set().Pars.r, 0.0f);
    EXPECT_EQ(BoxesShown().size(), 1);
    EXPECT_EQ(m_signals, (QStringList{QStringLiteral("Enhance"), QStringLiteral("Changed")}));
}

TEST_F(ManualCorrectionsPanelTest, AnOutOfRangeValueIsLimitedAlsoBeforeTheFirstEnhancement) {
    SetImageState(1);
    Set().Pars.contrast = -2.0f;
    m_panel->updateControls();
    // Two boxes: the one-time notice, then the limit.
    m_answerer->AnswerMessageBox(QMessageBox::Ok);
    Press("pButtonCorrSaturationPlus", true);
    // Contrast -2.0 is limited to -1.0 although the pressed button is saturation plus. Saturation
    // is not stepped, because the press went to the first enhancement.
    EXPECT_EQ(Set().Pars.contrast, -1.0f);
    EXPECT_EQ(Set().Pars.saturation, 0.0f);
    EXPECT_EQ(BoxesShown(), (QStringList{kFirstTimeBox, kLimitBox}));
}

// ------------------------------------------------------------- monochrome

struct MonoRow {
    const char* name;
    // Configured tones R, G, B.
    double tones[3];
    // Buttons pressed in turn: 'N' neutral ("BW"), 'T' toned ("Sep.").
    const char* presses;
    // Expected MonochromeMode of the set after all presses.
    int32_t monochrome;
    // Expected tones the set holds afterwards.
    double recordTones[3];
    const char* special;
    // Expected captions afterwards. A button reads Color while its own kind is active.
    const char* neutralText;
    const char* tonedText;
};

class ManualCorrectionMonochrome : public ManualCorrectionsPanelTest,
                                   public ::testing::WithParamInterface<MonoRow> {};

TEST_P(ManualCorrectionMonochrome, ButtonsToggleTheKind) {
    const MonoRow& row = GetParam();
    CMiscellaneousSettings& misc = Settings().miscellaneous;
    misc.monochromeToneR = row.tones[0];
    misc.monochromeToneG = row.tones[1];
    misc.monochromeToneB = row.tones[2];
    m_panel->updateControls();
    // Each character is one press, so "NTT" is neutral, toned, toned.
    for (const char* press = row.presses; *press != '\0'; ++press)
        Press(*press == 'N' ? "pButtonCorrManForceMonoNeutral" : "pButtonCorrManForceMonoToned");

    EXPECT_EQ(Set().MonochromeMode, row.monochrome);
    EXPECT_DOUBLE_EQ(Set().MonochromeToneR, row.recordTones[0]);
    EXPECT_DOUBLE_EQ(Set().MonochromeToneG, row.recordTones[1]);
    EXPECT_DOUBLE_EQ(Set().MonochromeToneB, row.recordTones[2]);
    EXPECT_EQ(Text("pLabelManSpecialCorrCurrSettings"), QString::fromLatin1(row.special));
    EXPECT_EQ(Button("pButtonCorrManForceMonoNeutral")->text(), QString::fromLatin1(row.neutralText));
    EXPECT_EQ(Button("pButtonCorrManForceMonoToned")->text(), QString::fromLatin1(row.tonedText));
    // Each press reports the change and asks for an enhancement.
    const int presses = int(std::string(row.presses).size());
    QStringList expected;
    for (int i = 0; i < presses; ++i) expected << QStringLiteral("Changed") << QStringLiteral("Enhance");
    EXPECT_EQ(m_signals, expected);
}

// Worked case NTT: N turns on mode 1 with zero tones. T keeps mode 1 and takes the configured
// tones. A second T turns monochrome off but leaves the tones in the set. With all tones zero,
// toned reads as neutral, so a second T keeps it on while N turns it off.
INSTANTIATE_TEST_SUITE_P(
    Presses, ManualCorrectionMonochrome,
    ::testing::Values(
        MonoRow{"NeutralOn",
                {0.15, 0.0, -0.2},
                "N",
                1,
                {0, 0, 0},
                "Special Corrections: neutr.BW",
                "Color",
                "Sep."},
        MonoRow{
            "NeutralOnAndOff", {0.15, 0.0, -0.2}, "NN", 0, {0, 0, 0}, "Special Corrections", "BW", "Sep."},
        MonoRow{"NeutralThenTonedStaysMonochrome",
                {0.15, 0.0, -0.2},
                "NT",
                1,
                {0.15, 0.0, -0.2},
                "Special Corrections: toned monochr.",
                "BW",
                "Color"},
        MonoRow{"TonedTwiceTurnsOffAndKeepsTheTones",
                {0.15, 0.0, -0.2},
                "NTT",
                0,
                {0.15, 0.0, -0.2},
                "Special Corrections",
                "BW",
                "Sep."},
        MonoRow{"TonedWithZeroTonesReadsNeutral",
                {0, 0, 0},
                "T",
                1,
                {0, 0, 0},
                "Special Corrections: neutr.BW",
                "Color",
                "Sep."},
        MonoRow{"TonedWithZeroTonesIsNotTurnedOffByToned",
                {0, 0, 0},
                "TT",
                1,
                {0, 0, 0},
                "Special Corrections: neutr.BW",
                "Color",
                "Sep."},
        MonoRow{"TonedWithZeroTonesIsTurnedOffByNeutral",
                {0, 0, 0},
                "TN",
                0,
                {0, 0, 0},
                "Special Corrections",
                "BW",
                "Sep."}),
    [](const ::testing::TestParamInfo<MonoRow>& info) { return std::string(info.param.name); });

// Before the first enhancement, a monochrome press still sets the mode. It asks for an enhancement
// both before reporting the change and after it.
TEST_F(ManualCorrectionsPanelTest, MonochromeBeforeTheFirstEnhancementAsksForItTwice) {
    SetImageState(1);
    m_panel->updateControls();
    Press("pButtonCorrManForceMonoNeutral");
    EXPECT_EQ(Set().MonochromeMode, 1);
    EXPECT_EQ(m_signals,
              (QStringList{QStringLiteral("Enhance"), QStringLiteral("Changed"), QStringLiteral("Enhance")}));
}

// ------------------------------------------------------------------ reset

TEST_F(ManualCorrectionsPanelTest, ResetClearsTheValuesButNotTheTones) {
    // Every value and the monochrome mode are set away from zero. Only the tones must survive the
    // reset.
    AV_EnhanceParFile& set = Set();
    set.Pars.r = 0.1f;
    set.Pars.g = -0.2f;
    set.Pars.b = 0.3f;
    set.Pars.brightness = 0.4f;
    set.Pars.contrast = -0.5f;
    set.Pars.saturation = 0.6f;
    set.ShadowCorrection = 0.4f;
    set.MonochromeMode = 1;
    set.MonochromeToneR = 0.15;
    set.MonochromeToneB = -0.2;
    Press("pButtonReset");
    for (Field field : {R, G, B, Brightness, Contrast, Saturation, Shadow})
        EXPECT_EQ(FieldOf(set, field), 0.0f);
    EXPECT_EQ(set.MonochromeMode, 0);
    EXPECT_EQ(set.MonochromeToneR, 0.15);
    EXPECT_EQ(set.MonochromeToneB, -0.2);
    // A reset only reports the change. No Enhance follows.
    EXPECT_EQ(m_signals, QStringList{QStringLiteral("Changed")});
    EXPECT_EQ(Text("pLabelManCorrCurrSettings"),
              QStringLiteral("R0.00 G0.00 B0.00 br.0.00 contr.0.00 sat.0.00"));
}

// Without any values changed, the enhance button emits Enhance alone.
TEST_F(ManualCorrectionsPanelTest, EnhanceOnlyAsksForTheEnhancement) {
    Press("pButtonEnhance");
    EXPECT_EQ(m_signals, QStringList{QStringLiteral("Enhance")});
}

// --------------------------------------------------------------- enabling

struct EnablingRow {
    const char* name;
    bool engineReady;
    // The processing, red-eye, image-state and enhance-mode values are passed as they are to the
    // window state and the set.
    int32_t processingMode;
    int32_t redEye;
    int32_t imageState;
    int32_t enhanceMode;
    bool enabled;
};

class ManualCorrectionEnabling : public ManualCorrectionsPanelTest,
                                 public ::testing::WithParamInterface<EnablingRow> {};

TEST_P(ManualCorrectionEnabling, GroupFollowsTheWindowState) {
    const EnablingRow& row = GetParam();
    SetEngineReady(row.engineReady);
    SetProcessingMode(row.processingMode);
    SetRedEyeMode(row.redEye);
    SetImageState(row.imageState);
    // The set's enhance mode is part of the rule, alongside the window state.
    Set().Pars.Enhancemode = row.enhanceMode;
    m_panel->updateControls();
    EXPECT_EQ(m_panel->findChild<QWidget*>(QStringLiteral("pGroupBoxManCorr"))->isEnabled(), row.enabled);
}

// In these rows the group is enabled only with the engine ready, processing mode 0, no red-eye
// marking, an image in state 1 or 2, and enhance mode 0 or 1. Enhance mode 2 and -1 both disable
// it.
INSTANTIATE_TEST_SUITE_P(States, ManualCorrectionEnabling,
                         ::testing::Values(EnablingRow{"Enhanced", true, 0, 0, 2, 1, true},
                                           EnablingRow{"Loaded", true, 0, 0, 1, 0, true},
                                           EnablingRow{"NoImage", true, 0, 0, 0, 1, false},
                                           EnablingRow{"NoEngine", false, 0, 0, 2, 1, false},
                                           EnablingRow{"BatchSelected", true, 1, 0, 2, 1, false},
                                           EnablingRow{"BatchRunning", true, 2, 0, 2, 1, false},
                                           EnablingRow{"RedEyeMarking", true, 0, 1, 2, 1, false},
                                           EnablingRow{"EnhanceModeAboveOne", true, 0, 0, 2, 2, false},
                                           EnablingRow{"NegativeEnhanceMode", true, 0, 0, 2, -1, false}),
                         [](const ::testing::TestParamInfo<EnablingRow>& info) {
                             return std::string(info.param.name);
                         });

// ------------------------------------------------------------------ texts

struct TextRow {
    const char* name;
    float r, g, b, brightness, contrast, saturation, shadow;
    int32_t monochrome;
    double toneR;
    const char* values;
    const char* special;
};

class ManualCorrectionTexts : public ManualCorrectionsPanelTest,
                              public ::testing::WithParamInterface<TextRow> {};

// Fills every field of the set and lets updateControls rebuild both labels.
TEST_P(ManualCorrectionTexts, ShowTheSetsValues) {
    const TextRow& row = GetParam();
    AV_EnhanceParFile& set = Set();
    set.Pars.r = row.r;
    set.Pars.g = row.g;
    set.Pars.b = row.b;
    set.Pars.brightness = row.brightness;
    set.Pars.contrast = row.contrast;
    set.Pars.saturation = row.saturation;
    set.ShadowCorrection = row.shadow;
    set.MonochromeMode = row.monochrome;
    set.MonochromeToneR = row.toneR;
    m_panel->updateControls();
    EXPECT_EQ(Text("pLabelManCorrCurrSettings"), QString::fromLatin1(row.values));
    EXPECT_EQ(Text("pLabelManSpecialCorrCurrSettings"), QString::fromLatin1(row.special));
}

// Values print with two decimals and their sign, as in B-0.10. A nonzero shadow adds "sh." plus
// its value and a trailing space. Monochrome with a tone of 0.0005 reads neutral, while 0.15 reads
// toned.
INSTANTIATE_TEST_SUITE_P(
    Values, ManualCorrectionTexts,
    ::testing::Values(TextRow{"Zero", 0, 0, 0, 0, 0, 0, 0, 0, 0,
                              "R0.00 G0.00 B0.00 br.0.00 contr.0.00 sat.0.00", "Special Corrections"},
                      TextRow{"SignedValues", 0.05f, 0, -0.1f, 0, 0, 0, 0, 0, 0,
                              "R0.05 G0.00 B-0.10 br.0.00 contr.0.00 sat.0.00", "Special Corrections"},
                      TextRow{"AllFields", 1, -1, 0.25f, 0.5f, -0.75f, 0.3f, 0, 0, 0,
                              "R1.00 G-1.00 B0.25 br.0.50 contr.-0.75 sat.0.30", "Special Corrections"},
                      TextRow{"Shadow", 0, 0, 0, 0, 0, 0, 0.4f, 0, 0,
                              "R0.00 G0.00 B0.00 br.0.00 contr.0.00 sat.0.00",
                              "Special Corrections: sh.0.40 "},
                      TextRow{"ShadowAndToned", 0, 0, 0, 0, 0, 0, 0.2f, 1, 0.15,
                              "R0.00 G0.00 B0.00 br.0.00 contr.0.00 sat.0.00",
                              "Special Corrections: sh.0.20 toned monochr."},
                      TextRow{"TinyTonesReadNeutral", 0, 0, 0, 0, 0, 0, 0, 1, 0.0005,
                              "R0.00 G0.00 B0.00 br.0.00 contr.0.00 sat.0.00",
                              "Special Corrections: neutr.BW"}),
    [](const ::testing::TestParamInfo<TextRow>& info) { return std::string(info.param.name); });

struct ToolTipRow {
    const char* button;
    const char* toolTip;
    // The key with its modifiers; kUndo for the platform's Undo sequence.
    int key;
};

// No key code is negative, so -1 cannot be confused with a real key.
constexpr int kUndo = -1;

class ManualCorrectionToolTips : public ManualCorrectionsPanelTest,
                                 public ::testing::WithParamInterface<ToolTipRow> {};

TEST_P(ManualCorrectionToolTips, NameTheShortcut) {
    // retranslate rebuilds the tool tips and shortcuts that are checked here.
    m_panel->retranslate();
    EXPECT_EQ(Button(GetParam().button)->toolTip(), QString::fromLatin1(GetParam().toolTip));
    const QKeySequence expected =
        GetParam().key == kUndo ? QKeySequence(QKeySequence::Undo) : QKeySequence(GetParam().key);
    EXPECT_EQ(Button(GetParam().button)->shortcut(), expected);
}

// The enhance shortcut is keypad Enter, encoded as the modifier combined with the key. The reset
// shortcut is compared with the platform's Undo sequence, not a fixed key.
INSTANTIATE_TEST_SUITE_P(
    Buttons, ManualCorrectionToolTips,
    ::testing::Values(
        ToolTipRow{"pButtonCorrR", "Add Red\nShortcut key: 7", Qt::Key_7},
        ToolTipRow{"pButtonCorrY", "Add Yellow\nShortcut key: 6", Qt::Key_6},
        ToolTipRow{"pButtonCorrBrightnessPlus", "Increase Brightness\nShortcut key: Arrow Up", Qt::Key_Up},
        ToolTipRow{"pButtonCorrContrastMinus", "Reduce Contrast\nShortcut key: 0", Qt::Key_0},
        ToolTipRow{"pButtonReset",
                   "Reset the manual correction parameters to 0\nShortcut key: Undo (Ctrl + Z)", kUndo},
        ToolTipRow{"pButtonEnhance",
                   "Enhance the image with the current manual corrections\nShortcut key: Enter",
                   int(Qt::KeypadModifier | Qt::Key_Enter)},
        ToolTipRow{"pButtonCorrManForceMonoToned",
                   "Toggle to convert image to toned (sepia-like) monochrome or back to color.\nThe applied "
                   "monochrome tone can be modified in the Configuration-Settings menu.",
                   0}),
    [](const ::testing::TestParamInfo<ToolTipRow>& info) { return std::string(info.param.button); });

// The values read the same in every language: a language switch keeps
// them instead of showing the form's placeholder.
TEST_F(ManualCorrectionsPanelTest, RetranslateKeepsTheShownValues) {
    m_panel->updateControls();
    // All values are zero after SetUp, so this is the text before and after the language switch.
    const QString values = QStringLiteral("R0.00 G0.00 B0.00 br.0.00 contr.0.00 sat.0.00");
    EXPECT_EQ(Text("pLabelManCorrCurrSettings"), values);
    m_panel->retranslate();
    EXPECT_EQ(Text("pLabelManCorrCurrSettings"), values);
}

TEST_F(ManualCorrectionsPanelTest, FormHasItsNamesAndSize) {
    EXPECT_EQ(m_panel->objectName(), QStringLiteral("CWidgetManualCorrectionsClass"));
    EXPECT_EQ(m_panel->windowTitle(), QStringLiteral("CWidgetManualCorrections"));
    EXPECT_EQ(m_panel->size(), QSize(345, 424));
    // The constructor empties the values label.
    CWidgetManualCorrections fresh(m_window.get(), nullptr);
    EXPECT_TRUE(fresh.findChild<QLabel*>(QStringLiteral("pLabelManCorrCurrSettings"))->text().isEmpty());
    // Equal minimum and maximum sizes fix both previews at 100x100.
    for (const char* name : {"pLabelOrigImage", "pLabelModifiedImage"}) {
        auto* preview = m_panel->findChild<CImageLabel*>(QString::fromLatin1(name));
        ASSERT_NE(preview, nullptr) << name;
        EXPECT_EQ(preview->minimumSize(), QSize(100, 100));
        EXPECT_EQ(preview->maximumSize(), QSize(100, 100));
    }
}

// ----------------------------------------------------------------- preview

TEST_F(ManualCorrectionsPanelTest, OriginalPreviewIsScaledIntoTheDriversSourceRecord) {
    viewer_testing::ImageRecordHolder image;
    viewer::ImageFileContext context;
    // A 400x200 RGB integer image. A result other than 0 stops the test before the panel sees it.
    ASSERT_EQ(viewer::AllocateMemory(context, *image, 400, 200, AV_PixelInt, AV_RGB, false), 0);
    m_panel->setOriginalImage(*image);
    // The panel scales the original into the driver's source record. Scaling 400x200 into 100 by
    // 100 divides both sides by 4, giving 100x50.
    const AV_Image& source = Enhance().GetManCorrSourceImage();
    EXPECT_EQ(source.Width, 100);
    EXPECT_EQ(source.Height, 50);
    EXPECT_TRUE(m_panel->findChild<CImageLabel*>(QStringLiteral("pLabelOrigImage"))->hasImage());
}

}  // namespace
