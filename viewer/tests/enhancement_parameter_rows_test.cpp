// The parameter panel's mapping without widgets: slider positions of values
// and values of positions in the three ranges, the value texts, which
// controls each state enables, the comparison behind the title's "*", the
// title, and the replacement of modes that no combo item stands for.
#include "viewer/panels/enhancement_parameter_rows.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "viewer/driver/parameter_set.h"

namespace {

using viewer::FindParameterRow;
using viewer::ParameterRow;

// Looks up the row by its slider name. A name with no row is recorded as a failure that prints the
// name, so a misspelt case shows which name it was.
const ParameterRow& Row(const char* name) {
    const ParameterRow* row = FindParameterRow(QString::fromLatin1(name));
    EXPECT_NE(row, nullptr) << name;
    return *row;
}

// ------------------------------------------------------ positions of values

struct PositionCase {
    // Used as the test name suffix by the naming lambda, so it must be unique within the suite and
    // a valid identifier.
    const char* name;
    // The slider object name that FindParameterRow is asked for.
    const char* row;
    double value;
    // Expected slider position. For example, a saturation value of -0.63 on the 0..200 slider
    // spanning -1..1 gives (-0.63 + 1) * 100 = 37.
    int position;
};

class ParameterRowPositions : public ::testing::TestWithParam<PositionCase> {};

// Checks that SliderPosition rounds to the nearest step and clamps to the slider's range. For
// example, 0.333 gives 33 and 0.336 gives 34 on a 0..100 slider, and 5.0 or 1e300 stops at 100.
TEST_P(ParameterRowPositions, GiveTheSliderPosition) {
    EXPECT_EQ(viewer::SliderPosition(Row(GetParam().row), GetParam().value), GetParam().position);
}

// Three scales are covered. Unit rows map 0..1 onto 0..100. Zone strength maps 0..1 onto 0..200,
// so 0.5 lands at 100. Saturation (-1..1) and hue (-10..10) put zero at the middle position 100,
// so hue -6.3 gives (-6.3 + 10) * 10 = 37.
INSTANTIATE_TEST_SUITE_P(
    Viewer, ParameterRowPositions,
    ::testing::Values(PositionCase{"UnitThirdRoundsDown", "pSliderGlobalBrightness", 0.333, 33},
                      PositionCase{"UnitRoundsUp", "pSliderGlobalBrightness", 0.336, 34},
                      PositionCase{"UnitTop", "pSliderGlobalBrightness", 1.0, 100},
                      PositionCase{"UnitAboveRangeStopsAtTheTop", "pSliderGlobalBrightness", 5.0, 100},
                      PositionCase{"UnitBelowRangeStopsAtZero", "pSliderGlobalBrightness", -0.4, 0},
                      PositionCase{"HugeValueStopsAtTheTop", "pSliderEyeDetStrength", 1e300, 100},
                      PositionCase{"ZoneStrengthInTwoHundredSteps", "pSliderLocalSkinCorrStrength", 0.5, 100},
                      PositionCase{"SaturationZeroIsTheMiddle", "pSliderLocalSkinCorrSaturation", 0.0, 100},
                      PositionCase{"SaturationNegative", "pSliderLocalSkyCorrSaturation", -0.63, 37},
                      PositionCase{"SaturationBottom", "pSliderLocalVegCorrSaturation", -1.0, 0},
                      PositionCase{"HueZeroIsTheMiddle", "pSliderLocalSkinCorrHue", 0.0, 100},
                      PositionCase{"HueNegative", "pSliderLocalSkyCorrHue", -6.3, 37},
                      PositionCase{"HueTop", "pSliderLocalVegCorrHue", 10.0, 200},
                      PositionCase{"HueBeyondStopsAtTheTop", "pSliderLocalVegCorrHue", 12.0, 200}),
    [](const auto& info) { return std::string(info.param.name); });

// ------------------------------------------------------ values of positions

struct ValueCase {
    const char* name;
    const char* row;
    // Slider position fed to SliderValue. It may lie beyond the row's maximum.
    int position;
    double value;
    // Expected ValueText output, always with two decimals.
    const char* text;
};

class ParameterRowValues : public ::testing::TestWithParam<ValueCase> {};

// Compares the value within 1e-12 so that scale arithmetic may differ in the last bits. The text
// is then checked against that computed value, not the expected one.
TEST_P(ParameterRowValues, GiveTheValueAndItsText) {
    const double value = viewer::SliderValue(Row(GetParam().row), GetParam().position);
    EXPECT_NEAR(value, GetParam().value, 1e-12);
    EXPECT_EQ(viewer::ValueText(value), QString::fromLatin1(GetParam().text));
}

// Position 130 on a 0..100 row still gives 1.0, so SliderValue clamps positions too. Zone strength
// 37 gives 0.185, and this case pins its text as "0.18". Hue position 101 is one step above the
// middle, giving 0.1.
INSTANTIATE_TEST_SUITE_P(
    Viewer, ParameterRowValues,
    ::testing::Values(ValueCase{"UnitStep", "pSliderGlobalColor", 33, 0.33, "0.33"},
                      ValueCase{"UnitTop", "pSliderGlobalColor", 100, 1.0, "1.00"},
                      ValueCase{"UnitBeyondTopStaysInRange", "pSliderGlobalColor", 130, 1.0, "1.00"},
                      ValueCase{"ZoneStrengthFineStep", "pSliderLocalSkyCorrStrength", 37, 0.185, "0.18"},
                      ValueCase{"SaturationScale", "pSliderLocalSkinCorrSaturation", 37, -0.63, "-0.63"},
                      ValueCase{"SaturationMiddle", "pSliderLocalSkinCorrSaturation", 100, 0.0, "0.00"},
                      ValueCase{"SaturationTop", "pSliderLocalSkinCorrSaturation", 200, 1.0, "1.00"},
                      ValueCase{"HueScale", "pSliderLocalSkinCorrHue", 37, -6.3, "-6.30"},
                      ValueCase{"HueBottom", "pSliderLocalVegCorrHue", 0, -10.0, "-10.00"},
                      ValueCase{"HueStep", "pSliderLocalSkyCorrHue", 101, 0.1, "0.10"}),
    [](const auto& info) { return std::string(info.param.name); });

// Every position maps to a value that maps back to the same position.
TEST(ViewerParameterRows, EveryPositionRoundTrips) {
    // Each value passes through float before mapping back, so every position must survive that
    // narrowing as well. ASSERT stops at the first broken row, printing its slider and position.
    for (const ParameterRow& row : viewer::kParameterRows)
        for (int position = 0; position <= row.sliderMaximum; ++position)
            ASSERT_EQ(viewer::SliderPosition(row, float(viewer::SliderValue(row, position))), position)
                << row.slider << " " << position;
}

// -------------------------------------------------------------- value texts

struct TextCase {
    const char* name;
    // Input handed to ParseValueText. Only a point is taken as the decimal separator.
    const char* text;
    double value;
};

class ParameterValueTexts : public ::testing::TestWithParam<TextCase> {};

TEST_P(ParameterValueTexts, ParseWithADecimalPoint) {
    // EXPECT_DOUBLE_EQ allows a few units in the last place. Texts that do not parse, such as
    // "0,5", "abc" or an empty text, must give 0 rather than a leading fragment. "nan" and "inf"
    // also give 0, so no non-finite value reaches the parameters.
    EXPECT_DOUBLE_EQ(viewer::ParseValueText(QString::fromLatin1(GetParam().text)), GetParam().value);
}

INSTANTIATE_TEST_SUITE_P(Viewer, ParameterValueTexts,
                         ::testing::Values(TextCase{"Plain", "0.333", 0.333},
                                           TextCase{"Negative", "-3.25", -3.25},
                                           TextCase{"Integer", "5", 5.0},
                                           TextCase{"CommaIsNoDecimalSeparator", "0,5", 0.0},
                                           TextCase{"Word", "abc", 0.0}, TextCase{"Empty", "", 0.0},
                                           TextCase{"NotANumberCountsAsZero", "nan", 0.0},
                                           TextCase{"InfinityCountsAsZero", "inf", 0.0}),
                         [](const auto& info) { return std::string(info.param.name); });

// ------------------------------------------------------------ enabled states

struct EnabledCase {
    // Test name suffix. It must be unique within the suite.
    const char* name;
    // False stands for the "NoLibrary" state, in which only the content flag stays on.
    bool available;
    // As the cases use it: 0 for a single image, 1 with a batch selected, 2 while a batch runs.
    int32_t processingMode;
    // Non-zero while red eyes are being marked by hand.
    int32_t rerActive;
    // Written into pars.Enhancemode before EnabledControls is asked.
    int32_t enhanceMode;
    // content, corrections, redeye strength, local sharpening, noise
    // reduction, noise addition strength, sequence combos, check boxes,
    // red-eye group, noise groups, global sharpening
    const char* expected;
};

// Flattens the enabled flags into one '0'/'1' string, in the order listed in EnabledCase. A
// mismatch then shows which control is wrong by its place in the string.
std::string Flags(const viewer::ParameterPanelEnabled& e) {
    std::string flags;
    for (bool on :
         {e.content, e.corrections, e.redeyeStrength, e.localSharpening, e.noiseReduction, e.noiseAddStrength,
          e.sequenceCombos, e.modeCheckBoxes, e.redeyeGroup, e.noiseGroups, e.globalSharpening})
        flags += on ? '1' : '0';
    return flags;
}

class ParameterPanelEnabledStates : public ::testing::TestWithParam<EnabledCase> {};

TEST_P(ParameterPanelEnabledStates, FollowTheWindowState) {
    // Starts from the default set so that only the fields set below differ between cases.
    AV_EnhancePars pars = viewer::DefaultParameterSet().Pars;
    pars.Enhancemode = GetParam().enhanceMode;
    // All four mode switches are on, so only the window state and Enhancemode decide the flags
    // here. ParameterPanelModeSwitches clears them one at a time.
    pars.RERmode = 1;
    pars.SHPmode = 1;
    pars.NoiseRedMode = 1;
    pars.GAmode = 1;
    // Aggregate order: availability, processing mode, red-eye-by-hand flag.
    const viewer::ParameterPanelState state{GetParam().available, GetParam().processingMode,
                                            GetParam().rerActive};
    EXPECT_EQ(Flags(viewer::EnabledControls(pars, state)), GetParam().expected);
}

// Enhancemode 0 and 2 both clear corrections, local sharpening and the mode check boxes. Mode 3
// counts as on, like 1. With a batch selected or running, only corrections stay enabled. Marking
// red eyes by hand leaves content, red-eye strength and the red-eye group.
INSTANTIATE_TEST_SUITE_P(Viewer, ParameterPanelEnabledStates,
                         ::testing::Values(EnabledCase{"SingleImage", true, 0, 0, 1, "11111111111"},
                                           EnabledCase{"EnhanceModeThreeIsOn", true, 0, 0, 3, "11111111111"},
                                           EnabledCase{"NoEnhance", true, 0, 0, 0, "10101110111"},
                                           EnabledCase{"NoEnhanceNoColour", true, 0, 0, 2, "10101110111"},
                                           EnabledCase{"BatchSelected", true, 1, 0, 1, "01000000000"},
                                           EnabledCase{"BatchRunning", true, 2, 0, 1, "01000000000"},
                                           EnabledCase{"RedEyeByHand", true, 0, 1, 1, "10100000100"},
                                           EnabledCase{"NoLibrary", false, 0, 0, 1, "10000000000"}),
                         [](const auto& info) { return std::string(info.param.name); });

struct ModeSwitchCase {
    const char* name;
    // Pointer to the int32_t mode switch that the case clears to 0.
    int32_t AV_EnhancePars::*field;
    const char* expected;
};

class ParameterPanelModeSwitches : public ::testing::TestWithParam<ModeSwitchCase> {};

// Everything else is left on, so each expected string differs from all ones in exactly the one
// control that its switch governs.
TEST_P(ParameterPanelModeSwitches, DisableTheirRows) {
    AV_EnhancePars pars = viewer::DefaultParameterSet().Pars;
    pars.Enhancemode = 1;
    pars.RERmode = 1;
    pars.SHPmode = 1;
    pars.NoiseRedMode = 1;
    pars.GAmode = 1;
    pars.*GetParam().field = 0;
    // An available library, a single image and no red eyes marked by hand: the all-ones state of
    // SingleImage.
    EXPECT_EQ(Flags(viewer::EnabledControls(pars, {true, 0, 0})), GetParam().expected);
}

// Only the strength or row flag drops. The red-eye and noise groups stay enabled, so the switches
// inside them stay reachable.
INSTANTIATE_TEST_SUITE_P(
    Viewer, ParameterPanelModeSwitches,
    ::testing::Values(ModeSwitchCase{"NoRedEye", &AV_EnhancePars::RERmode, "11011111111"},
                      ModeSwitchCase{"NoLocalSharpening", &AV_EnhancePars::SHPmode, "11101111111"},
                      ModeSwitchCase{"NoNoiseReduction", &AV_EnhancePars::NoiseRedMode, "11110111111"},
                      ModeSwitchCase{"NoNoiseAddition", &AV_EnhancePars::GAmode, "11111011111"}),
    [](const auto& info) { return std::string(info.param.name); });

// ------------------------------------------------------------- differences

struct DifferenceCase {
    const char* name;
    // Edits a copy of the default parameters. The "Same" case leaves it untouched.
    void (*change)(AV_EnhancePars& pars);
    bool differs;
};

class ParameterDifferences : public ::testing::TestWithParam<DifferenceCase> {};

// ParametersDiffer decides whether the title gets its "*". The defaults serve as the reference, as
// if they were the loaded file.
TEST_P(ParameterDifferences, DecideTheStar) {
    const AV_EnhancePars reference = viewer::DefaultParameterSet().Pars;
    AV_EnhancePars pars = reference;
    GetParam().change(pars);
    EXPECT_EQ(viewer::ParametersDiffer(pars, reference), GetParam().differs);
}

// The float tolerance lies between 0.0009 and 0.0015: brstrength moved by the first still counts
// as equal. Changing any compared mode or the sequence marks a difference. GAmode, WFmode and
// AFFmode are left out of the comparison, so changing them alone sets no star.
INSTANTIATE_TEST_SUITE_P(
    Viewer, ParameterDifferences,
    ::testing::Values(
        DifferenceCase{"Same", [](AV_EnhancePars&) {}, false},
        DifferenceCase{"WithinTolerance", [](AV_EnhancePars& p) { p.brstrength += 0.0009f; }, false},
        DifferenceCase{"BeyondTolerance", [](AV_EnhancePars& p) { p.brstrength += 0.0015f; }, true},
        DifferenceCase{"ManualCorrection", [](AV_EnhancePars& p) { p.brightness = 0.2f; }, true},
        DifferenceCase{"LastZoneValue", [](AV_EnhancePars& p) { p.veg.strength = 0.0f; }, true},
        DifferenceCase{"EnhanceMode", [](AV_EnhancePars& p) { p.Enhancemode = 0; }, true},
        DifferenceCase{"RedEyeMode", [](AV_EnhancePars& p) { p.RERmode = 2; }, true},
        DifferenceCase{"SharpeningMode", [](AV_EnhancePars& p) { p.SHPmode = 0; }, true},
        DifferenceCase{"NoiseReductionMode", [](AV_EnhancePars& p) { p.NoiseRedMode = 1; }, true},
        DifferenceCase{"ArtificialMode", [](AV_EnhancePars& p) { p.SKIPmode = 0; }, true},
        DifferenceCase{"FaceMode", [](AV_EnhancePars& p) { p.FDmode = 0; }, true},
        DifferenceCase{"Sequence", [](AV_EnhancePars& p) { p.ProcessingSequence = 2; }, true},
        DifferenceCase{"NoiseAdditionModeIsNotCompared", [](AV_EnhancePars& p) { p.GAmode = 1; }, false},
        DifferenceCase{"WhiteningModeIsNotCompared", [](AV_EnhancePars& p) { p.WFmode = 1; }, false},
        DifferenceCase{"FlashModeIsNotCompared", [](AV_EnhancePars& p) { p.AFFmode = 0; }, false}),
    [](const auto& info) { return std::string(info.param.name); });

// ------------------------------------------------------------------- title

struct TitleCase {
    const char* name;
    // File name for the title. The empty name is the "NoFile" case.
    const char* file;
    // Passed as the difference flag that decides the "*".
    bool differs;
    const char* title;
};

class ParameterPanelTitles : public ::testing::TestWithParam<TitleCase> {};

// The title is the base text, three spaces, and the file name in parentheses, with "*" inside the
// parentheses when the parameters differ. Without a file the base text stands alone even when they
// differ.
TEST_P(ParameterPanelTitles, NameTheFile) {
    EXPECT_EQ(viewer::ParameterPanelTitle(QStringLiteral("Enhancement Parameters"),
                                          QString::fromLatin1(GetParam().file), GetParam().differs),
              QString::fromLatin1(GetParam().title));
}

INSTANTIATE_TEST_SUITE_P(Viewer, ParameterPanelTitles,
                         ::testing::Values(TitleCase{"NoFile", "", true, "Enhancement Parameters"},
                                           TitleCase{"Unchanged", "portrait.ini", false,
                                                     "Enhancement Parameters   (portrait.ini)"},
                                           TitleCase{"Changed", "portrait.ini", true,
                                                     "Enhancement Parameters   (portrait.ini*)"}),
                         [](const auto& info) { return std::string(info.param.name); });

// ------------------------------------------------------------- mode limits

struct ModeLimitCase {
    const char* name;
    // Mode field under test, reached through a pointer-to-member so one test body serves every
    // mode.
    int32_t AV_EnhancePars::*field;
    int32_t value;
    // Written into the defaults handed to LimitModesToComboItems, as the replacement it may use.
    int32_t defaultValue;
    int32_t expected;
};

class ParameterModeLimits : public ::testing::TestWithParam<ModeLimitCase> {};

// The function must report a change exactly when the value had to be replaced. memcmp over the
// whole struct then checks that no other field was touched. Both structs are copies of the same
// default set, so their padding bytes match.
TEST_P(ParameterModeLimits, KeepOnlyModesWithAnItem) {
    AV_EnhancePars defaults = viewer::DefaultParameterSet().Pars;
    defaults.*GetParam().field = GetParam().defaultValue;
    AV_EnhancePars pars = viewer::DefaultParameterSet().Pars;
    pars.*GetParam().field = GetParam().value;
    AV_EnhancePars expected = pars;
    expected.*GetParam().field = GetParam().expected;
    EXPECT_EQ(viewer::LimitModesToComboItems(pars, defaults), GetParam().value != GetParam().expected);
    EXPECT_EQ(std::memcmp(&pars, &expected, sizeof pars), 0);
}

// Enhancemode 0..3 has items, so 3 stays, while 4 and -1 fall back to the default 1. A default
// that has no item itself, such as 9 for GAmode, gives 0. SKIPmode is shown by a check box, not a
// combo, so its 2 is kept unchanged.
INSTANTIATE_TEST_SUITE_P(
    Viewer, ParameterModeLimits,
    ::testing::Values(ModeLimitCase{"EnhanceModeInRange", &AV_EnhancePars::Enhancemode, 3, 1, 3},
                      ModeLimitCase{"EnhanceModeTooLarge", &AV_EnhancePars::Enhancemode, 4, 1, 1},
                      ModeLimitCase{"EnhanceModeNegative", &AV_EnhancePars::Enhancemode, -1, 1, 1},
                      ModeLimitCase{"RedEyeModeTooLarge", &AV_EnhancePars::RERmode, 3, 1, 1},
                      ModeLimitCase{"NoiseReductionTooLarge", &AV_EnhancePars::NoiseRedMode, 7, 0, 0},
                      ModeLimitCase{"NoiseAdditionTooLarge", &AV_EnhancePars::GAmode, 2, 0, 0},
                      ModeLimitCase{"SequenceFlagsBeyondTheItems", &AV_EnhancePars::ProcessingSequence, 8, 0,
                                    0},
                      ModeLimitCase{"DefaultWithoutItemGivesZero", &AV_EnhancePars::GAmode, 5, 9, 0},
                      ModeLimitCase{"CheckBoxModesAreLeft", &AV_EnhancePars::SKIPmode, 2, 1, 2}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
