/*
 * Turns the analysis maps into a correction and applies it. CorrectionStrengths and
 * FaceBrightening are pure helpers. AnalyzeAndPrepareCorrection optionally rebuilds the maps, then
 * always builds the curve table, with dark faces brightened when correcting. Only when correcting
 * does it check the target, choose a colour lookup (optionally through the skin-tone cache),
 * record the correction strengths and run the line filter from source to target. Last it sets the
 * done and pending bits. The cache default saved before the pass is restored on every exit path
 * that follows that save.
 */
#include "analysis/analysis_driver.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "analysis/analysis_maps.h"
#include "api/message_texts.h"
#include "faces/face_colour_statistics.h"
#include "pipeline/correction_lut.h"
#include "pipeline/engine_image.h"
#include "pipeline/enhance_core.h"
#include "pipeline/line_filter.h"

namespace {

// Colour strengths above this are amplified fivefold beyond it.
constexpr double kColorStrengthKnee = 0.01;

}  // namespace

// Example: values at 128 of 99, 99 and 129 give v = 100, 100, 130. Then s = 330 and brightness =
// 330/387 - 1 ≈ -0.147. With q = 36900, colour = sqrt(1 - 108900/110700) ≈ 0.1275. Identity curves
// give v = 129 for every channel and a slope of 64 each.
AE_CorrectionStrengths CorrectionStrengths(const uint8_t* const curves[3]) {
    double s = 0.0, q = 0.0, slope = 0.0;
    for (int k = 0; k < 3; ++k) {
        const double v = curves[k][128] + 1.0;
        s += v;
        q += v * v;
        slope += curves[k][160] - curves[k][96];
    }
    AE_CorrectionStrengths out;
    out.brightness = std::min(s / 387.0 - 1.0, 1.0);  // 387 = 3 x 129: identity curves give 0
    // Equal values give 1 - s²/3q = 0 exactly in theory; rounding may leave
    // a tiny negative, which must not become NaN.
    double d = std::sqrt(std::max(1.0 - s * s / (3.0 * q), 0.0));
    // Above 0.01 the excess is counted five times in all: 0.1275 becomes 0.1275 + 4 × 0.1175 =
    // 0.5975, and only values beyond 0.208 reach the cap of 1.
    if (d > kColorStrengthKnee) d += 4.0 * (d - kColorStrengthKnee);
    out.color = std::min(d, 1.0);
    // 192 is three identity slopes of 64, so identity gives 0. Steeper curves give positive values
    // and flatter ones negative. Unlike brightness and colour, this value is not capped.
    out.contrast = slope / 192.0 - 1.0;
    return out;
}

double FaceBrightening(const AE_Image& image, double addFlash) {
    // The face count is capped at the number of face records the image holds.
    const uint32_t count = std::min<uint32_t>(image.faceCount, kMaxFaceRecords);
    if (count == 0) return 0.0;
    // Faces whose skin was not measured tell nothing about its brightness.
    double sum = 0.0;
    uint32_t measured = 0;
    for (uint32_t i = 0; i < count; ++i) {
        if (!FaceSkinMeasured(image.faces[i])) continue;
        sum += image.faces[i].luminance;
        ++measured;
    }
    if (measured == 0) return 0.0;
    const double m = sum / measured;
    // Example: a mean luminance of 0.06 gives (1 - 0.06/0.15) × addFlash = 0.6 × addFlash. A mean
    // at or above 0.15 gives 0.
    return m < kDarkFaceLuminance ? (1.0 - m / kDarkFaceLuminance) * addFlash : 0.0;
}

int32_t CAE_EnhanceCore::RunAnalysis(AE_Image& source, int32_t flags) {
    // Only the two map flags pass through and kAnalysisCorrect is never set. The call therefore
    // builds the maps and the curve table, then returns 0 or the maps' error.
    return AnalyzeAndPrepareCorrection(
        source, nullptr, (flags & (kMapsKeepZoneFeatures | kMapsDebugDumps)) | kAnalysisBuildMaps);
}

int32_t CAE_EnhanceCore::AnalyzeAndPrepareCorrection(AE_Image& source, AE_Image* target, int32_t flags) {
    std::string work;
    const int32_t alphaPosition = AE_Image::AlphaPlacement(source.colorOrder);
    if ((flags & kAnalysisBuildMaps) != 0) {
        const int32_t result = BuildAnalysisMaps(maps, source, interleave, alphaPosition, faceDetection,
                                                 flags & (kMapsKeepZoneFeatures | kMapsDebugDumps));
        if (result != 0) {
            SetErrorText(work, errorText, AV_MsgFuncAnalyze, AV_MsgEnhanceAnalysis);
            return result;
        }
        source.doneMask |= kDoneMapsBuilt;
    }

    // What the correction needs of the maps.
    const bool monochrome = maps.monochrome != 0;
    const uint8_t* const channelCurves[3] = {maps.curves[0], maps.curves[1], maps.curves[2]};
    const double glow = maps.glow;

    // Curve table, with the brightening of dark faces when correcting.
    const bool correct = (flags & kAnalysisCorrect) != 0;
    double brightening = 0.0;
    if (correct && previousManual.affFlag != 0)
        brightening = FaceBrightening(source, previousLocal.addflashfac);
    // The curve record is copied so that the maps' strength is applied to this table alone. The
    // member's gain is reset to 1 after the table is built.
    AE_CurveRecord record = curve;
    record.gain = maps.curveStrength;
    BuildCurveTable(record, source.shadowCorrection, static_cast<float>(brightening));
    curve.gain = 1.0f;
    // Without correction the result is the built maps and curve table; the target is not touched.
    if (!correct) return 0;
    // The pass reads and writes both images with the source's geometry, so the target must match
    // its width, height and line length.
    if (target == nullptr || target->data == nullptr || source.data == nullptr ||
        target->width != source.width || target->height != source.height ||
        target->bytesPerLine != source.bytesPerLine) {
        SetErrorText(work, errorText, AV_MsgFuncCorrect, AV_MsgImageMissing);
        return AV_ErrImageMissing;
    }

    // The skin-tone pair is used only when the maps found a glow and skin-tone adjustment is
    // enabled.
    const bool useCache = glow > 0.0 && local.skintoneadjfac > 0.0f && lutCache != nullptr;
    if (brightening > 0.0) {
        target->doneMask |= kDoneFaceBrightening;
        target->analysis.faceBrightening = static_cast<float>(brightening);
    }

    // Colour lookup of the pass: none for a monochrome image, else the
    // working table, for faces with a skin-tone cast the cached skin-tone pair.
    const uint8_t* lut = identityLut;
    // This records that the cache default was replaced, so that the default is restored at the end
    // whether or not the pass succeeds.
    bool savedDefault = false;
    if (!monochrome) {
        if (useCache) {
            lutCache->CreateDefault();
            savedDefault = true;
            lutCache->Store(workLut, secondLut, glow);
            target->doneMask |= kDoneSkinTone;
            target->analysis.skinToneAmount = static_cast<float>(glow);
        }
        lut = workLut;
        // The colour-lookup step counts as done only when it was pending.
        if ((target->pendingSteps & kPendingColorLut) != 0) {
            target->pendingSteps = static_cast<uint16_t>(target->pendingSteps & ~kPendingColorLut);
            target->doneMask |= kDoneColorLut;
        }
    }

    // The strengths are stored before the pass runs, so they remain on the target even when the
    // pass fails.
    const AE_CorrectionStrengths strengths = CorrectionStrengths(channelCurves);
    target->analysis.brightnessCorrStrength = strengths.brightness;
    target->analysis.colorCorrStrength = strengths.color;
    target->analysis.contrastCorrStrength = strengths.contrast;

    // The enhancement pass.
    lineFilter.blurFactor = mixParams[0];
    lineFilter.crossFactor = mixParams[1];
    lineFilter.blendScale = mixParams[2];
    int32_t result = 0;
    if (InitAnalysisBuffers(lineFilter, static_cast<int64_t>(source.width),
                            static_cast<int64_t>(source.height), static_cast<int64_t>(source.bytesPerLine),
                            interleave) < 0) {
        PrintErrorText(errorText, "%s (%s)", StoredMsgText(AV_MsgEnhanceAnalysis).c_str(),
                       "work memory of the enhancement pass");
        result = AV_ErrDataMissing;
    } else {
        for (int c = 0; c < 3; ++c) lineFilter.curves[c] = channelCurves[c];
        lineFilter.lut = lut;
        lineFilter.finalTable = curveTable;
        lineFilter.blendFirst = mixA;
        lineFilter.blendSecond = mixB;
        result = FilterImageLines(lineFilter, source.data, target->data, alphaPosition);
        // The work buffers are freed right after the pass, whatever the pass returned.
        FreeAnalysisBuffers(lineFilter);
        if (result != 0) {
            SetErrorText(work, errorText, AV_MsgFuncCorrect, AV_MsgEnhanceAnalysis);
            result = AV_ErrDataMissing;
        }
    }

    if (result == 0) {
        // A strongly reduced saturation or upper contrast, or a monochrome mode, rebuilds the
        // correction lookup on the corrected target in place.
        if (previousManual.saturation < -0.9f || previousManual.contrastUpper < -0.9f ||
            source.monochromeMode >= 1)
            BuildCorrectionLut(*this, *target, *target, 1);
        target->doneMask |= kDoneEnhanced;
        target->pendingSteps = static_cast<uint16_t>(target->pendingSteps & ~kPendingEnhancement);
    }
    // This restores the cache default that was replaced before the pass; it runs on success and on
    // failure alike.
    if (savedDefault) lutCache->GetDefault();
    return result;
}
