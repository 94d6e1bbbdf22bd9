/*
 * Wraps each processing step in one call that forwards to the object doing the work. Most wrappers
 * return that object's result unchanged. GaStep, NoiseReductionStep and OutputTransformStep also
 * keep their own done and pending bits. ResizeStep moves the colour-management residual from the
 * source to the destination around the resample.
 */
#include "correction_steps.h"

#include <cstdlib>

#include "analysis/noise_estimation.h"
#include "analysis/noise_reduction.h"
#include "analysis/pre_step.h"
#include "analysis/sharpening.h"
#include "correction_lut.h"
#include "engine_image.h"
#include "enhance_core.h"
#include "faces/face_detection.h"
#include "ga_correction.h"
#include "image_buffers.h"
#include "imageio/color_management.h"
#include "redeye/correct_red_eyes.h"
#include "redeye/remove_red_eyes.h"
#include "resize.h"
#include "step_masks.h"

namespace {

constexpr int32_t kOutputTransformFailed = -33;

}  // namespace

int32_t AnalysisStep(CAE_EnhanceCore& core, AE_Image& img, int32_t sequence) {
    return core.RunAnalysis(img, sequence);
}

int32_t DetectFacesStep(CAE_FaceDetection& faces, AE_Image& img) {
    return DetectFacesAndLandmarks(&faces, img);
}

int32_t EstimateNoiseStep(CAE_NoiseReduction& noise, AE_Image& img) {
    return EstimateNoiseStrength(noise, img);
}

int32_t DetectRedEyesStep(CAE_RedEyeRemoval& redEye, CAE_FaceDetection& faces, AE_Image& img) {
    return RemoveRedEyes(redEye, &faces, img);
}

int32_t TestChartStep(CAE_PreStep& preStep, AE_Image& img) {
    // The pre-step's outcome is not reported; the wrapper always returns 0.
    preStep.Process(img);
    return 0;
}

int32_t RedEyeStep(CAE_RedEyeRemoval& redEye, AE_Image& src, AE_Image& dst) {
    return CorrectRedEyes(redEye, src, dst, nullptr);
}

int32_t GaStep(CAE_GaCorrection& ga, AE_Image& img) {
    // Images of fewer than 25 rows get no grain.
    int32_t result = 0;
    // With 24 rows the step is skipped, pending is cleared and 0 is returned. When it runs, the
    // done bit is set even on failure, but pending is cleared only on success.
    if (img.height >= 25) {
        result = ga.Process(img);
        img.doneMask |= kDoneGrain;
        if (result < 0) return result;
    }
    img.pendingSteps &= static_cast<uint16_t>(~kPendingGrain);
    return result;
}

int32_t ResizeStep(CAE_Resize& resize, CAE_ColorManagement& cms, AE_Image& src, AE_Image& dst) {
    // While the resize runs the images own their residual buffers: it
    // resamples the source's into the destination's and frees the source's.
    void* held = cms.DisownResidual();
    // The buffer is freed only when neither image still points at it, so the frees below cannot
    // release it a second time.
    if (held != nullptr && held != src.workAllocation && held != dst.workAllocation) std::free(held);
    const int32_t result = resize.Process(src, dst);
    // Only the destination's residual is added after the output transform.
    if (&src != &dst && src.workAllocation != dst.workAllocation) FreeResidualBuffer(src);
    // The colour management takes the destination's residual whatever the resize returned.
    cms.AdoptResidual(dst);
    return result;
}

int32_t NoiseReductionStep(CAE_NoiseReduction& noise, AE_Image& img) {
    // Nothing to filter: no strength, too small an image, or no three colour
    // channels (grey and CMYK pass unfiltered).
    const bool colour = img.colorOrder != AV_Gray && img.colorOrder != AV_CMYK;
    // A skipped step clears pending so it is not retried, and sets no done bit.
    if (noise.effectiveStrength < 0.001 || img.height < static_cast<uint64_t>(kNoiseReductionMinLines) ||
        img.width < static_cast<uint64_t>(kNoiseReductionMinWidth) || !colour) {
        img.pendingSteps &= static_cast<uint16_t>(~kPendingNoiseReduction);
        return 0;
    }
    const int result = noise.Process(img);
    // On failure the done bit is set but pending stays set.
    img.doneMask |= kDoneNoiseReduction;
    if (result < 0) return result;
    img.pendingSteps &= static_cast<uint16_t>(~kPendingNoiseReduction);
    return 0;
}

int32_t EnhancementStep(CAE_EnhanceCore& core, AE_Image& src, AE_Image& dst, int32_t sequence) {
    // The correction part of the analysis, in the sequence's sub-mode.
    return core.AnalyzeAndPrepareCorrection(src, &dst, (sequence & 0xC) + 2);
}

int32_t ColorLutStep(CAE_EnhanceCore& core, AE_Image& src, AE_Image& dst) {
    return BuildCorrectionLut(core, src, dst, 0);
}

int32_t LocalSharpeningStep(CAE_Sharpening& sharpening, AE_Image& img) {
    return sharpening.ProcessLocal(img);
}

int32_t GlobalSharpeningStep(CAE_Sharpening& sharpening, AE_Image& img) {
    return sharpening.ProcessGlobal(img);
}

int32_t OutputTransformStep(CAE_ColorManagement& cms, AE_Image& img) {
    // Any negative result becomes -33. The done bit is set only otherwise.
    if (cms.TransformImage(img, false) < 0) return kOutputTransformFailed;
    img.doneMask |= kDoneOutputTransform;
    return 0;
}
