// Separable resampling of the resize object: weight tables per axis, then
// per channel a horizontal pass over each source row and a vertical pass
// over a ring of filtered rows, streamed from the top of the image down.
// Both passes round (sum + 32) >> 6 and clamp to a byte, so the
// intermediate rows are 8-bit.
#include <algorithm>
#include <cstring>
#include <vector>

#include "analysis/aligned_memory.h"
#include "analysis/resampling_kernels.h"
#include "image_view.h"
#include "resample_refinement.h"
#include "resize.h"

namespace {

constexpr int32_t kFailed = -1;

// Scale factors from which the default mode changes kernel.
constexpr double kSineBelow = 0.75;
constexpr double kSharperCubicFrom = 2.5;
constexpr double kLinearFrom = 3.99;
constexpr double kSharpestCubicParameter = 0.8;

// Taps a kernel must give, 0 for "any number".
int32_t ExpectedTaps(int32_t kernel) {
    switch (kernel) {
        case kKernelCubic:
            return 4;
        case kKernelQuadratic:
            return 3;
        case kKernelLinear:
            return 2;
        default:
            return 0;
    }
}

bool TapsFit(int32_t kernel, int32_t taps) {
    const int32_t expected = ExpectedTaps(kernel);
    return taps > 0 && (expected == 0 || taps == expected);
}

// Channels (byte indices in a pixel, or lines/planes) resampled for an
// image; empty when the layout cannot be split. `alphaByte` tells whether
// the alpha byte of a four-byte order is among them.
std::vector<int32_t> ChannelsOf(const ImageView& v, bool* alphaByte) {
    *alphaByte = false;
    if (v.colorOrder == AV_Gray) return {0};
    if (v.interleave != AV_PixelInt) {
        if (v.colorOrder == AV_RGB || v.colorOrder == AV_BGR) return {0, 1, 2};
        return {};
    }
    if (v.colorOrder == AV_CMYK) return {0, 1, 2, 3};
    const int32_t placement = AE_Image::AlphaPlacement(v.colorOrder);
    if (placement != 0 && v.alphaMode == 1) {
        *alphaByte = true;
        return {0, 1, 2, 3};
    }
    if (placement == 2) return {1, 2, 3};
    return {0, 1, 2};
}

// Kernel and parameter of the default mode for one axis's scale factor.
void DefaultKernel(double scale, double cubic, int32_t* kernel, double* parameter) {
    *parameter = cubic;
    if (scale < kSineBelow) {
        *kernel = kKernelWindowedSine;
    } else if (scale < kSharperCubicFrom) {
        *kernel = kKernelCubic;
    } else if (scale < kLinearFrom) {
        *kernel = kKernelCubic;
        *parameter = cubic + (kSharpestCubicParameter - cubic) * (scale - kSharperCubicFrom) /
                                 (kLinearFrom - kSharperCubicFrom);
    } else {
        *kernel = kKernelLinear;
    }
}

}  // namespace

int32_t CAE_Resize::ComputeWeights(int32_t sourceSize, int32_t destinationSize,
                                   AlignedArray<int16_t>& weights, AlignedArray<int32_t>& indices,
                                   int32_t kernelId, double parameter) {
    weights.reset();
    indices.reset();
    const int32_t taps = ResampleTaps(sourceSize, destinationSize, kernelId, parameter);
    if (taps == 0) return 0;
    const size_t entries = static_cast<size_t>(destinationSize) * static_cast<size_t>(taps);
    weights = MakeAlignedArray<int16_t>(entries);
    indices = MakeAlignedArray<int32_t>(entries);
    if (!weights || !indices) {
        weights.reset();
        indices.reset();
        return 0;
    }
    FillResampleWeights(sourceSize, destinationSize, kernelId, parameter, taps, weights.get(), indices.get());
    return taps;
}

void CAE_Resize::FilterRowH(const uint8_t* source, uint8_t* output, int32_t width) const {
    if (!horizontalWeights || !horizontalIndices) return;
    ::ResampleLineTaps(horizontalTaps, source, output, width, horizontalWeights.get(),
                       horizontalIndices.get());
}

void CAE_Resize::FilterRowsV(const uint8_t* const* rows, uint8_t* output, int32_t width, int32_t row) const {
    if (!verticalWeights || row < 0) return;
    ::FilterRowsV(rows, verticalTaps, verticalWeights.get() + static_cast<size_t>(row) * verticalTaps, output,
                  width, path);
}

int32_t CAE_Resize::ResampleView(const ImageView& src, const ImageView& dst, int32_t kernelX,
                                 double parameterX, int32_t kernelY, double parameterY,
                                 bool* alphaResampled) {
    *alphaResampled = false;
    kernel = kernelX;
    if (src.width > INT32_MAX || src.height > INT32_MAX || dst.width > INT32_MAX || dst.height > INT32_MAX)
        return kFailed;
    const int32_t srcW = int32_t(src.width), srcH = int32_t(src.height);
    const int32_t dstW = int32_t(dst.width), dstH = int32_t(dst.height);
    horizontalTaps = ComputeWeights(srcW, dstW, horizontalWeights, horizontalIndices, kernelX, parameterX);
    verticalTaps = ComputeWeights(srcH, dstH, verticalWeights, verticalIndices, kernelY, parameterY);
    if (!TapsFit(kernelX, horizontalTaps) || !TapsFit(kernelY, verticalTaps)) return kFailed;
    if (src.colorOrder != dst.colorOrder || src.interleave != dst.interleave || src.data == nullptr ||
        dst.data == nullptr)
        return kFailed;
    bool alphaByte = false;
    const std::vector<int32_t> channels = ChannelsOf(src, &alphaByte);
    if (channels.empty()) return kFailed;

    // Work buffers: the ring of filtered rows, and for pixel-interleaved
    // colour data one source and one destination line of a single channel.
    const int32_t step = src.Step();
    const size_t ringStride = size_t(RoundUpTo16(dstW));
    AlignedArray<uint8_t> ring = MakeAlignedArray<uint8_t>(ringStride * size_t(verticalTaps));
    AlignedArray<uint8_t> gathered, joined;
    if (step > 1) {
        gathered = MakeAlignedArray<uint8_t>(size_t(RoundUpTo16(srcW)));
        joined = MakeAlignedArray<uint8_t>(ringStride);
    }
    if (!ring || (step > 1 && (!gathered || !joined))) return kFailed;

    const uint8_t* rows[kMaxResampleTaps] = {};
    for (int32_t channel : channels) {
        // Source rows are filtered in increasing order, each at most once;
        // a row whose slot is reused before any destination row needs it
        // is skipped (the indices of one destination row are consecutive).
        int32_t filtered = 0;
        for (int32_t y = 0; y < dstH; ++y) {
            const int32_t* index = verticalIndices.get() + static_cast<size_t>(y) * verticalTaps;
            const int32_t last = *std::max_element(index, index + verticalTaps);
            for (int32_t r = std::max(filtered, last - verticalTaps + 1); r <= last; ++r) {
                const uint8_t* line = src.Row(r, channel);
                if (step > 1) {
                    for (int32_t x = 0; x < srcW; ++x) gathered[size_t(x)] = line[int64_t(x) * step];
                    line = gathered.get();
                }
                FilterRowH(line, ring.get() + size_t(r % verticalTaps) * ringStride, dstW);
            }
            filtered = std::max(filtered, last + 1);
            for (int32_t k = 0; k < verticalTaps; ++k)
                rows[k] = ring.get() + size_t(index[k] % verticalTaps) * ringStride;
            uint8_t* out = dst.Row(y, channel);
            if (step == 1) {
                FilterRowsV(rows, out, dstW, y);
            } else {
                FilterRowsV(rows, joined.get(), dstW, y);
                for (int32_t x = 0; x < dstW; ++x) out[int64_t(x) * step] = joined[size_t(x)];
            }
        }
    }
    *alphaResampled = alphaByte;
    return 0;
}

int32_t CAE_Resize::Resample(AE_Image& src, AE_Image& dst, int32_t kernelId, double parameter) {
    if (kernelId == kKernelCubic && parameter < 0.0) parameter = cubicParameter;
    bool alphaByte = false;
    const int32_t result =
        ResampleView(PixelsOf(src), PixelsOf(dst), kernelId, parameter, kernelId, parameter, &alphaByte);
    if (result == 0 && alphaByte) dst.alphaMode = 1;
    return result;
}

int32_t CAE_Resize::DefaultView(const ImageView& src, const ImageView& dst, bool* alphaResampled) {
    *alphaResampled = false;
    if (src.width <= 0 || src.height <= 0) return kFailed;
    // The kernel of the mean of the two factors, on both axes. Where that
    // kernel cannot serve both axes (a reduction kernel for an axis that
    // keeps or grows its size, a refinement for an axis that does not grow
    // or for a grey image) each axis gets the kernel of its own factor
    // instead of a failed resize.
    const double scaleXNow = double(dst.width) / double(src.width);
    const double scaleYNow = double(dst.height) / double(src.height);
    int32_t kernelX, kernelY;
    double parameterX, parameterY;
    DefaultKernel((scaleXNow + scaleYNow) / 2.0, cubicParameter, &kernelX, &parameterX);
    bool meanServesBoth = true;
    if (kernelX == kKernelWindowedSine)
        meanServesBoth = dst.width < src.width && dst.height < src.height;
    else if (kernelX == kKernelLinear)
        meanServesBoth = dst.width > src.width && dst.height > src.height && src.colorOrder != AV_Gray;
    if (meanServesBoth) {
        kernelY = kernelX;
        parameterY = parameterX;
    } else {
        DefaultKernel(scaleXNow, cubicParameter, &kernelX, &parameterX);
        DefaultKernel(scaleYNow, cubicParameter, &kernelY, &parameterY);
    }
    const int32_t result = ResampleView(src, dst, kernelX, parameterX, kernelY, parameterY, alphaResampled);
    if (result != 0) return result;
    if (kernelX == kKernelLinear && kernelY == kKernelLinear && src.colorOrder != AV_Gray)
        return RefineUpscaledImage(src, dst);
    return 0;
}

int32_t CAE_Resize::ResampleDefault(AE_Image& src, AE_Image& dst) {
    bool alphaByte = false;
    const int32_t result = DefaultView(PixelsOf(src), PixelsOf(dst), &alphaByte);
    if (result == 0 && alphaByte) dst.alphaMode = 1;
    return result;
}
