#include "correction_steps.h"

#include <algorithm>
#include <cstring>

#include "correction_lut.h"
#include "engine_image.h"
#include "enhance_core.h"
#include "faces/face_detection.h"
#include "imageio/color_management.h"
#include "resize.h"
#include "step_masks.h"

namespace {

constexpr int32_t kOutputTransformFailed = -33;

// Samples of one line of a pixel-interleaved image of `order`.
uint64_t PixelBytes(int32_t order) {
    if (order == AV_Gray) return 1;
    if (order == AV_CMYK || AE_Image::AlphaPlacement(order) != 0) return 4;
    return 3;
}

// Plain copy between two distinct images of one size, colour order and
// layout: every line with the shorter of the two line lengths, and the
// alpha planes when both have one.
int32_t CopyImage(AE_Image& src, AE_Image& dst) {
    if (&src == &dst || src.width != dst.width || src.height != dst.height ||
        src.colorOrder != dst.colorOrder || src.interleave != dst.interleave || src.colorOrder == AV_Gray ||
        src.data == nullptr || dst.data == nullptr)
        return -1;
    const uint64_t lines = src.interleave == AV_PixelInt ? src.height : 3 * src.height;
    const uint64_t need = src.interleave == AV_PixelInt ? src.width * PixelBytes(src.colorOrder) : src.width;
    const uint64_t bytes = std::min(src.bytesPerLine, dst.bytesPerLine);
    if (bytes < need) return -1;
    for (uint64_t y = 0; y < lines; ++y)
        std::memcpy(dst.data + y * dst.bytesPerLine, src.data + y * src.bytesPerLine, bytes);
    if (src.alphaMode == 2 && dst.alphaMode == 2 && src.alphaData != nullptr && dst.alphaData != nullptr)
        std::memcpy(dst.alphaData, src.alphaData, src.width * src.height);
    return 0;
}

}  // namespace

int32_t AnalysisStep(CAE_EnhanceCore& core, AE_Image& img, int32_t sequence) {
    return core.RunAnalysis(img, sequence);
}

int32_t DetectFacesStep(CAE_FaceDetection& faces, AE_Image& img) {
    return DetectFacesAndLandmarks(&faces, img);
}

int32_t EstimateNoiseStep(CAE_NoiseReduction& /*noise*/, AE_Image& /*img*/) { return kStepUnavailable; }

int32_t DetectRedEyesStep(CAE_RedEyeRemoval& /*redEye*/, CAE_FaceDetection& /*faces*/, AE_Image& /*img*/) {
    return kStepUnavailable;
}

int32_t TestChartStep(CAE_PreStep& /*preStep*/, AE_Image& /*img*/) { return kStepUnavailable; }

int32_t RedEyeStep(CAE_RedEyeRemoval& /*redEye*/, AE_Image& /*src*/, AE_Image& /*dst*/) {
    return kStepUnavailable;
}

int32_t GaStep(CAE_GaCorrection& /*ga*/, AE_Image& /*img*/) { return kStepUnavailable; }

int32_t ResizeStep(CAE_Resize& resize, AE_Image& src, AE_Image& dst) {
    int32_t result = -1;
    if (resize.cropNeeded == 0 && resize.scaleNeeded == 0) {
        result = CopyImage(src, dst);
        // The residual of colour management travels with the pixels.
        if (result == 0 && dst.workAllocation == nullptr) {
            dst.workLine = src.workLine;
            dst.workAllocation = src.workAllocation;
            dst.workSize = src.workSize;
            dst.workBytesPerLine = src.workBytesPerLine;
            dst.workColorOrder = src.workColorOrder;
        }
    }
    src.pendingSteps = static_cast<uint16_t>(src.pendingSteps & ~kPendingResize);
    dst.pendingSteps = static_cast<uint16_t>(dst.pendingSteps & ~kPendingResize);
    return result;
}

int32_t NoiseReductionStep(CAE_NoiseReduction& /*noise*/, AE_Image& /*img*/) { return kStepUnavailable; }

int32_t EnhancementStep(CAE_EnhanceCore& core, AE_Image& src, AE_Image& dst, int32_t sequence) {
    // The correction part of the analysis, in the sequence's sub-mode.
    return core.AnalyzeAndPrepareCorrection(src, &dst, (sequence & 0xC) + 2);
}

int32_t ColorLutStep(CAE_EnhanceCore& core, AE_Image& src, AE_Image& dst) {
    return BuildCorrectionLut(core, src, dst, 0);
}

int32_t LocalSharpeningStep(CAE_Sharpening& /*sharpening*/, AE_Image& /*img*/) { return kStepUnavailable; }

int32_t GlobalSharpeningStep(CAE_Sharpening& /*sharpening*/, AE_Image& /*img*/) { return kStepUnavailable; }

int32_t OutputTransformStep(CAE_ColorManagement& cms, AE_Image& img) {
    if (cms.TransformImage(img, false) < 0) return kOutputTransformFailed;
    img.doneMask |= kDoneOutputTransform;
    return 0;
}
