/*
 * Describes the enhancement panel's controls as two tables: each parameter row ties a line edit
 * and a slider, by object name, to one float of AV_EnhancePars with its range and slider steps,
 * and each mode combo ties a combo box to one int mode field with its item texts. The functions
 * convert between a field value, its slider position and its text, and keep mode values within
 * their combos' items. They also decide which controls are enabled from the parameters and the
 * panel state, and compare two records to mark the panel title with an asterisk when they differ.
 */
#include "viewer/panels/enhancement_parameter_rows.h"

#include <QtGlobal>
#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>

namespace viewer {

namespace {

// A row's field as a function of the record.
#define PARAMETER_FIELD(member) [](AV_EnhancePars& p) -> float& { return p.member; }

constexpr ParameterRange kUnit = ParameterRange::Unit;
constexpr ParameterRange kSigned = ParameterRange::Signed;
constexpr ParameterRange kHue = ParameterRange::Hue;

// The zone groups' sliders move in finer steps than the others.
constexpr int kSteps = 100;
// Zone sliders take 200 steps, so Signed zone values move 0.01 a step and Hue values 0.1; the
// other sliders take 100 steps over 0..1, also 0.01 a step.
constexpr int kZoneSteps = 200;

// The 36 floats lead the record, the mode switches follow.
constexpr size_t kFloatCount = 36;
// ParametersDiffer copies the first kFloatCount floats of the record as one block, which holds
// only while Enhancemode directly follows them; this stops the build when the layout moves it.
static_assert(offsetof(AV_EnhancePars, Enhancemode) == kFloatCount * sizeof(float),
              "the record's floats come first");

constexpr float kDifferenceTolerance = 0.001f;

}  // namespace

// Each accessor returns a reference into the record, so the same row both reads and writes its
// field; the row order is the order FindParameterRow searches.
const ParameterRow kParameterRows[kParameterRowCount] = {
    {"pLineEditGlobalBrightness", "pSliderGlobalBrightness", kUnit, kSteps, PARAMETER_FIELD(brstrength)},
    {"pLineEditGlobalColor", "pSliderGlobalColor", kUnit, kSteps, PARAMETER_FIELD(ccstrength)},
    {"pLineEditLocalColor", "pSliderLocalColor", kUnit, kSteps, PARAMETER_FIELD(colorfac)},
    {"pLineEditLocalHighlights", "pSliderLocalHighlights", kUnit, kSteps, PARAMETER_FIELD(highlightfac)},
    {"pLineEditLocalShadows", "pSliderLocalShadows", kUnit, kSteps, PARAMETER_FIELD(shadowfac)},
    {"pLineEditSkinToneRecovery", "pSliderSkinToneRecovery", kUnit, kSteps, PARAMETER_FIELD(skintoneadjfac)},
    {"pLineEditAdaptiveFlashStrength", "pSliderAdaptiveFlashStrength", kUnit, kSteps,
     PARAMETER_FIELD(addflashfac)},
    {"pLineEditLocalSharpening", "pSliderLocalSharpening", kUnit, kSteps, PARAMETER_FIELD(shplocalstrength)},
    {"pLineEditGlobalSharpening", "pSliderGlobalSharpening", kUnit, kSteps,
     PARAMETER_FIELD(shpglobalstrength)},
    {"pLineEditLocalSkinCorrHue", "pSliderLocalSkinCorrHue", kHue, kZoneSteps,
     PARAMETER_FIELD(skin.huerotation)},
    {"pLineEditLocalSkinCorrStaturation", "pSliderLocalSkinCorrSaturation", kSigned, kZoneSteps,
     PARAMETER_FIELD(skin.saturation)},
    {"pLineEditLocalSkinCorrBrightness", "pSliderLocalSkinCorrBrightness", kSigned, kZoneSteps,
     PARAMETER_FIELD(skin.brightness)},
    {"pLineEditLocalSkinCorrContrast", "pSliderLocalSkinCorrContrast", kSigned, kZoneSteps,
     PARAMETER_FIELD(skin.contrast)},
    {"pLineEditLocalSkinCorrStrength", "pSliderLocalSkinCorrStrength", kUnit, kZoneSteps,
     PARAMETER_FIELD(skin.strength)},
    {"pLineEditLocalSkyCorrHue", "pSliderLocalSkyCorrHue", kHue, kZoneSteps,
     PARAMETER_FIELD(sky.huerotation)},
    {"pLineEditLocalSkyCorrStaturation", "pSliderLocalSkyCorrSaturation", kSigned, kZoneSteps,
     PARAMETER_FIELD(sky.saturation)},
    {"pLineEditLocalSkyCorrBrightness", "pSliderLocalSkyCorrBrightness", kSigned, kZoneSteps,
     PARAMETER_FIELD(sky.brightness)},
    {"pLineEditLocalSkyCorrContrast", "pSliderLocalSkyCorrContrast", kSigned, kZoneSteps,
     PARAMETER_FIELD(sky.contrast)},
    {"pLineEditLocalSkyCorrStrength", "pSliderLocalSkyCorrStrength", kUnit, kZoneSteps,
     PARAMETER_FIELD(sky.strength)},
    {"pLineEditLocalVegCorrHue", "pSliderLocalVegCorrHue", kHue, kZoneSteps,
     PARAMETER_FIELD(veg.huerotation)},
    {"pLineEditLocalVegCorrStaturation", "pSliderLocalVegCorrSaturation", kSigned, kZoneSteps,
     PARAMETER_FIELD(veg.saturation)},
    {"pLineEditLocalVegCorrBrightness", "pSliderLocalVegCorrBrightness", kSigned, kZoneSteps,
     PARAMETER_FIELD(veg.brightness)},
    {"pLineEditLocalVegCorrContrast", "pSliderLocalVegCorrContrast", kSigned, kZoneSteps,
     PARAMETER_FIELD(veg.contrast)},
    {"pLineEditLocalVegCorrStrength", "pSliderLocalVegCorrStrength", kUnit, kZoneSteps,
     PARAMETER_FIELD(veg.strength)},
    {"pLineEditRedeyeCorrStrength", "pSliderRedeyeCorrStrength", kUnit, kSteps, PARAMETER_FIELD(rerstrength)},
    {"pLineEditNoiseAddStrength", "pSliderNoiseAddStrength", kUnit, kSteps, PARAMETER_FIELD(gastrength)},
    {"pLineEditNoiseReductionStrength", "pSliderNoiseReductionStrength", kUnit, kSteps,
     PARAMETER_FIELD(nrstrength)},
    {"pLineEditNoiseReductionMonoStrength", "pSliderNoiseReductionMonoStrength", kUnit, kSteps,
     PARAMETER_FIELD(nrmonostrength)},
    {"pLineEditFaceDetStrength", "pSliderFaceDetStrength", kUnit, kSteps, PARAMETER_FIELD(fdstrength)},
    {"pLineEditEyeDetStrength", "pSliderEyeDetStrength", kUnit, kSteps, PARAMETER_FIELD(eyestrength)},
};

#undef PARAMETER_FIELD

// An item's index is the mode value it sets; the first itemCount of the four slots are used and
// the rest are null. QT_TRANSLATE_NOOP only marks the texts for the panel's translation context.
const ModeCombo kModeCombos[kModeComboCount] = {
    {"pComboBoxProcSeq",
     &AV_EnhancePars::ProcessingSequence,
     4,
     {QT_TRANSLATE_NOOP("CWidgetEnhancementParameters", "Default Processing Sequence"),
      QT_TRANSLATE_NOOP("CWidgetEnhancementParameters", "Resize after Enhance (=Default)"),
      QT_TRANSLATE_NOOP("CWidgetEnhancementParameters", "Resize before Enhance"),
      QT_TRANSLATE_NOOP("CWidgetEnhancementParameters", "Redeye correction first")}},
    {"pComboBoxEnhanceMode",
     &AV_EnhancePars::Enhancemode,
     4,
     {QT_TRANSLATE_NOOP("CWidgetEnhancementParameters", "No Enhance"),
      QT_TRANSLATE_NOOP("CWidgetEnhancementParameters", "Normal Enhance"),
      QT_TRANSLATE_NOOP("CWidgetEnhancementParameters", "No Enhance, No Man.Color Corr."),
      QT_TRANSLATE_NOOP("CWidgetEnhancementParameters", "Normal Enhance, No Man.Col.Corr.")}},
    {"pComboBoxRERMode",
     &AV_EnhancePars::RERmode,
     3,
     {QT_TRANSLATE_NOOP("CWidgetEnhancementParameters", "No Redeye correction"),
      QT_TRANSLATE_NOOP("CWidgetEnhancementParameters", "Redeye corr., Safe Mode"),
      QT_TRANSLATE_NOOP("CWidgetEnhancementParameters", "Redeye corr., Extended Mode"), nullptr}},
    {"pComboBoxNRMode",
     &AV_EnhancePars::NoiseRedMode,
     3,
     {QT_TRANSLATE_NOOP("CWidgetEnhancementParameters", "No Noise Reduction"),
      QT_TRANSLATE_NOOP("CWidgetEnhancementParameters", "Noise Red., Dynamic Profiling"),
      QT_TRANSLATE_NOOP("CWidgetEnhancementParameters", "Noise Red., No Profiling"), nullptr}},
    {"pComboBoxGAMode",
     &AV_EnhancePars::GAmode,
     2,
     {QT_TRANSLATE_NOOP("CWidgetEnhancementParameters", "No Noise Addition"),
      QT_TRANSLATE_NOOP("CWidgetEnhancementParameters", "Noise Addition"), nullptr, nullptr}},
};

// Unit runs 0..1, Signed -1..1 and Hue -10..10; the switch falls through to 0 for Unit.
double RangeLow(ParameterRange range) {
    switch (range) {
        case ParameterRange::Signed:
            return -1.0;
        case ParameterRange::Hue:
            return -10.0;
        case ParameterRange::Unit:
            break;
    }
    return 0.0;
}

double RangeHigh(ParameterRange range) { return range == ParameterRange::Hue ? 10.0 : 1.0; }

// Matches either the line edit's or the slider's object name; null when no row has that name.
const ParameterRow* FindParameterRow(const QString& objectName) {
    for (const ParameterRow& row : kParameterRows)
        if (objectName == QLatin1String(row.lineEdit) || objectName == QLatin1String(row.slider)) return &row;
    return nullptr;
}

// The value is mapped linearly onto 0..sliderMaximum and rounded to nearest: Signed -0.3 on a
// 200-step slider is 0.35 × 200 + 0.5 = 70.5, giving 70, and a Unit 1.5 on a 100-step slider is
// held at 100.
int SliderPosition(const ParameterRow& row, double value) {
    const double low = RangeLow(row.range);
    const double normalised = (value - low) / (RangeHigh(row.range) - low);
    // Limited before the conversion, which is undefined outside int.
    const double position = std::clamp(normalised * row.sliderMaximum + 0.5, 0.0, double(row.sliderMaximum));
    return int(position);
}

// The inverse mapping, limited to the range: position 125 on a Hue slider of 200 steps gives 125 /
// 200 × 20 − 10 = 2.5.
double SliderValue(const ParameterRow& row, int position) {
    const double low = RangeLow(row.range);
    const double high = RangeHigh(row.range);
    return std::clamp(double(position) / row.sliderMaximum * (high - low) + low, low, high);
}

// Two decimals, so 0.456 shows as 0.46.
QString ValueText(double value) { return QString::number(value, 'f', 2); }

// Text that is no number, or that reads as infinite or NaN, gives 0 rather than failing.
double ParseValueText(const QString& text) {
    bool ok = false;
    const double value = text.toDouble(&ok);
    return ok && std::isfinite(value) ? value : 0.0;
}

// Only modes outside their combo's items change: each takes the default's value when that is a
// valid item, otherwise item 0, so RERmode 5 with default 1 becomes 1. Returns whether any mode
// was replaced.
bool LimitModesToComboItems(AV_EnhancePars& pars, const AV_EnhancePars& defaults) {
    bool replaced = false;
    for (const ModeCombo& combo : kModeCombos) {
        int32_t& mode = pars.*combo.field;
        if (mode >= 0 && mode < combo.itemCount) continue;
        const int32_t fallback = defaults.*combo.field;
        mode = (fallback >= 0 && fallback < combo.itemCount) ? fallback : 0;
        replaced = true;
    }
    return replaced;
}

// Modes 1 and 3 are the two enhancing items of the Enhancemode combo.
bool EnhancementOn(const AV_EnhancePars& pars) { return pars.Enhancemode == 1 || pars.Enhancemode == 3; }

// Most controls need ready: enhancement available, processing mode 0 and rerActive 0. The
// corrections need enhancement on but not processing mode 0, the redeye controls leave out
// rerActive, and the content follows processing mode alone. The per-mode strengths also need their
// own mode non-zero.
ParameterPanelEnabled EnabledControls(const AV_EnhancePars& pars, const ParameterPanelState& state) {
    const bool single = state.processingMode == 0;
    const bool ready = state.enhancementAvailable && single && state.rerActive == 0;
    const bool on = EnhancementOn(pars);
    ParameterPanelEnabled enabled{};
    enabled.content = single;
    enabled.corrections = state.enhancementAvailable && on && state.rerActive == 0;
    enabled.redeyeStrength = state.enhancementAvailable && single && pars.RERmode != 0;
    enabled.localSharpening = ready && on && pars.SHPmode != 0;
    enabled.noiseReduction = ready && pars.NoiseRedMode != 0;
    enabled.noiseAddStrength = ready && pars.GAmode != 0;
    enabled.sequenceCombos = ready;
    enabled.modeCheckBoxes = ready && on;
    enabled.redeyeGroup = state.enhancementAvailable && single;
    enabled.noiseGroups = ready;
    enabled.globalSharpening = ready;
    return enabled;
}

// The leading floats are compared within the tolerance, then seven modes exactly; GAmode and
// AFFmode take no part.
bool ParametersDiffer(const AV_EnhancePars& pars, const AV_EnhancePars& reference) {
    std::array<float, kFloatCount> values{};
    std::array<float, kFloatCount> references{};
    // Copying into arrays reads the floats without treating the record itself as an array.
    std::memcpy(values.data(), &pars, sizeof(values));
    std::memcpy(references.data(), &reference, sizeof(references));
    for (size_t i = 0; i < kFloatCount; ++i)
        if (std::fabs(values[i] - references[i]) > kDifferenceTolerance) return true;
    return pars.Enhancemode != reference.Enhancemode || pars.RERmode != reference.RERmode ||
           pars.SHPmode != reference.SHPmode || pars.NoiseRedMode != reference.NoiseRedMode ||
           pars.SKIPmode != reference.SKIPmode || pars.FDmode != reference.FDmode ||
           pars.ProcessingSequence != reference.ProcessingSequence;
}

// With no file name the title is returned as is; otherwise title "Parameters", file "a.ini" and
// differs give "Parameters   (a.ini*)".
QString ParameterPanelTitle(const QString& title, const QString& fileName, bool differs) {
    if (fileName.isEmpty()) return title;
    return title + QStringLiteral("   (") + fileName + (differs ? QStringLiteral("*") : QString()) +
           QStringLiteral(")");
}

}  // namespace viewer
