// Global sharpening: an unsharp mask on the luminance of the whole image.
// The difference between each pixel's luminance and its Gaussian blur goes
// through the response curve folded with the strength into a byte table;
// the result is added to all three channels, so colours keep their hue.
//
// One top-to-bottom pass over rings of K lines (K = 5, 9 or 25, the blur
// widening with the image size and the resize scale): output line r is
// written c = (K - 1) / 2 lines behind the input line r + c, so the image
// is changed in place and every blur reads input values only.
#include <algorithm>
#include <cmath>

#include "analysis/sharpening.h"
#include "analysis/sharpening_kernels.h"
#include "pipeline/engine_image.h"
#include "pipeline/image_buffers.h"
#include "pipeline/image_view.h"

namespace {

// Blur width for the image's size and scales and the information value t.
double BlurSigma(double megapixels, double scaleX, double scaleY, double t) {
    double g = 1.05;
    if (megapixels > 0.0) g = 1.05 * (1.0 + (std::min(std::sqrt(megapixels), 10.0) - 1.0) * 0.1);
    double q = (scaleX + scaleY) / 2.0;
    if (t > 0.0001) q *= 0.8 * t + 0.2;
    return std::max(0.75, g * (0.4 * q + 0.6));
}

int32_t BlurTaps(double sigma) {
    const int32_t n = 2 * static_cast<int32_t>(2.65 * sigma + 0.7) + 1;
    return n <= 5 ? 5 : (n <= 9 ? 9 : 25);
}

inline uint8_t Clamp255(int v) { return static_cast<uint8_t>(v < 0 ? 0 : (v > 255 ? 255 : v)); }

}  // namespace

int CAE_Sharpening::ProcessGlobal(AE_Image& img, KernelPath path) {
    const double sigma = BlurSigma(img.inputMegapixels, img.resizeFactorX, img.resizeFactorY,
                                   static_cast<double>(img.sharpeningScale));
    const int32_t taps = BlurTaps(sigma);
    const int32_t c = (taps - 1) / 2;

    const int placement = AE_Image::AlphaPlacement(img.colorOrder);
    // The step works on three 8-bit channels (with or without an alpha
    // byte); grey and four-channel images and empty ones stay as they are.
    if (img.colorOrder == AV_Gray || img.colorOrder == AV_CMYK || img.data == nullptr || img.width == 0 ||
        img.height == 0 || img.width > uint64_t(INT32_MAX - 64) || img.height > uint64_t(INT32_MAX) ||
        (img.interleave != AV_PixelInt && placement != 0))
        return 0;
    const int32_t w = static_cast<int32_t>(img.width);
    const int64_t h = static_cast<int64_t>(img.height);

    if (lineBuffers.SetLineBuffers(w, taps) != 0) return -1;
    // The horizontal blur's padded line, once per call.
    AlignedArray<uint8_t> scratch = MakeAlignedArray<uint8_t>(size_t(lineBuffers.LineWidth()) + 32);
    if (!scratch) return -1;

    if (std::fabs(sigma - kernelSigma) > 0.01 || taps != kernelTaps) {
        BuildSmoothingKernel(smoothingKernel, sigma, taps);
        kernelSigma = sigma;
        kernelTaps = taps;
    }

    double s = globalStrength * 12.0;
    if (img.sharpeningFactor < 1.0) s *= 0.5 * (img.sharpeningFactor + 1.0);
    if (!(s > 0.001)) return 0;
    ScaleDetailCurve(detailCurve, scaledCurve, scaledKey, s);

    const ImageView view = PixelsOf(img);
    const int32_t step = view.Step();
    const int32_t first = view.interleave == AV_PixelInt && placement == 2 ? 1 : 0;
    uint8_t* const channels[3] = {lineBuffers.Single(0), lineBuffers.Single(1), lineBuffers.Single(2)};
    uint8_t* const detail = lineBuffers.Single(3);
    auto readLine = [&](int64_t y) {
        for (int n = 0; n < 3; ++n) {
            const uint8_t* in = view.interleave == AV_PixelInt ? view.Row(y, first + n) : view.Row(y, n);
            if (step == 1)
                std::copy(in, in + w, channels[n]);
            else
                for (int32_t x = 0; x < w; ++x) channels[n][x] = in[x * step];
        }
    };
    const uint8_t* red = channels[redFirst != 0 ? 0 : 2];
    const uint8_t* blue = channels[redFirst != 0 ? 2 : 0];
    const uint8_t* ring[kSmoothingTaps];

    int32_t j = 0;
    for (int64_t r = 1 - taps; r <= h - 1; ++r) {
        readLine(std::clamp<int64_t>(r + c, 0, h - 1));
        uint8_t* luma = lineBuffers.SetA(j);
        uint8_t* blurred = lineBuffers.SetB(j);
        LumaLine(blue, channels[1], red, luma, w, path);
        std::copy(luma, luma + w, blurred);
        BlurRow(blurred, scratch.get(), smoothingKernel, taps, w, path);
        if (r >= 0) {
            for (int32_t i = 0; i < taps; ++i) ring[i] = lineBuffers.SetB((j + 1 + i) % taps);
            BlurColumns(ring, detail, smoothingKernel, taps, w, path);
            const uint8_t* y = lineBuffers.SetA((j + c + 1) % taps);
            for (int32_t x = 0; x < w; ++x) detail[x] = scaledCurve[Clamp255(y[x] - detail[x] + 128)];
            readLine(r);
            for (int n = 0; n < 3; ++n)
                for (int32_t x = 0; x < w; ++x) channels[n][x] = Clamp255(channels[n][x] + detail[x] - 128);
            if (view.interleave == AV_PixelInt) {
                const uint8_t* const lines[3] = {channels[0], channels[1], channels[2]};
                InterleaveThreePlanes(view.Row(r, 0), lines, w, step == 3 ? 0 : (first == 1 ? 2 : 1));
            } else {
                for (int n = 0; n < 3; ++n) std::copy(channels[n], channels[n] + w, view.Row(r, n));
            }
        }
        j = j + 1 == taps ? 0 : j + 1;
    }
    return 0;
}
