// Global sharpening: an unsharp mask on the luminance of the whole image.
// The difference between each pixel's luminance and its Gaussian blur goes
// through the response curve folded with the strength into a byte table;
// the result is added to all three channels, so colours keep their hue.
//
// A top-to-bottom pass over rings of K lines (K = 5, 9 or 25, the blur
// widening with the image size and the resize scale): output line r is
// written c = (K - 1) / 2 lines behind the input line r + c, so the image
// is changed in place and every blur reads input values only.
//
// The rows are cut into bands that run in parallel under OpenCV's thread
// setting, each with its own ring. A band reads the c rows above and below
// it, which its neighbours overwrite: their luminance lines are taken before
// any band writes, so the result is the same byte for byte whatever the
// number of bands.
#include <opencv2/core/utility.hpp>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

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

// Shortest band worth its own ring: a band reads 2c rows besides its own.
constexpr int64_t kMinBandRows = 32;

// Everything a band reads, fixed for the whole image.
struct GlobalPass {
    ImageView view;
    int32_t step;
    int32_t first;  // byte of the first colour sample in a pixel (1 when alpha comes first)
    int32_t w;
    int64_t h;
    int32_t taps;
    int32_t c;
    int32_t redFirst;
    const int16_t* kernel;
    const uint8_t* curve;
    KernelPath path;

    void Read(int64_t y, uint8_t* const channels[3]) const {
        for (int n = 0; n < 3; ++n) {
            const uint8_t* in = view.interleave == AV_PixelInt ? view.Row(y, first + n) : view.Row(y, n);
            if (step == 1)
                std::memcpy(channels[n], in, size_t(w));
            else
                for (int32_t x = 0; x < w; ++x) channels[n][x] = in[x * step];
        }
    }
    void Write(int64_t y, const uint8_t* const channels[3]) const {
        if (view.interleave == AV_PixelInt) {
            InterleaveThreePlanes(view.Row(y, 0), channels, w, step == 3 ? 0 : (first == 1 ? 2 : 1));
        } else {
            for (int n = 0; n < 3; ++n) std::memcpy(view.Row(y, n), channels[n], size_t(w));
        }
    }
    // Luminance of image row y, read through the three channel lines.
    void Luma(int64_t y, uint8_t* const channels[3], uint8_t* out) const {
        Read(y, channels);
        LumaLine(channels[redFirst != 0 ? 2 : 0], channels[1], channels[redFirst != 0 ? 0 : 2], out, w, path);
    }
};

struct GlobalBand {
    int64_t first = 0;  // first output row
    int64_t end = 0;    // one past the last output row
    SharpeningLineBuffers* lines = nullptr;
    uint8_t* scratch = nullptr;
    // Luminance of rows first - c .. first - 1, then end .. end + c - 1
    // (clamped to the image), taken before any band writes.
    uint8_t* outside[2 * (kSmoothingTaps / 2)] = {};
};

void RunGlobalBand(const GlobalPass& p, const GlobalBand& b) {
    const SharpeningLineBuffers& l = *b.lines;
    uint8_t* const channels[3] = {l.Single(0), l.Single(1), l.Single(2)};
    uint8_t* const detail = l.Single(3);
    const uint8_t* ring[kSmoothingTaps];
    int32_t j = 0;
    for (int64_t r = b.first - 2 * p.c; r < b.end; ++r) {
        // Row r + c enters the ring, from the image inside the band.
        const int64_t in = r + p.c;
        uint8_t* luma = l.SetA(j);
        if (in < b.first)
            std::memcpy(luma, b.outside[in - (b.first - p.c)], size_t(p.w));
        else if (in >= b.end)
            std::memcpy(luma, b.outside[p.c + (in - b.end)], size_t(p.w));
        else
            p.Luma(in, channels, luma);
        uint8_t* blurred = l.SetB(j);
        std::memcpy(blurred, luma, size_t(p.w));
        BlurRow(blurred, b.scratch, p.kernel, p.taps, p.w, p.path);
        if (r >= b.first) {
            for (int32_t i = 0; i < p.taps; ++i) ring[i] = l.SetB((j + 1 + i) % p.taps);
            BlurColumns(ring, detail, p.kernel, p.taps, p.w, p.path);
            const uint8_t* y = l.SetA((j + p.c + 1) % p.taps);
            for (int32_t x = 0; x < p.w; ++x) detail[x] = p.curve[Clamp255(y[x] - detail[x] + 128)];
            p.Read(r, channels);
            for (int n = 0; n < 3; ++n)
                for (int32_t x = 0; x < p.w; ++x) channels[n][x] = Clamp255(channels[n][x] + detail[x] - 128);
            p.Write(r, channels);
        }
        j = j + 1 == p.taps ? 0 : j + 1;
    }
}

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

    // Work storage, once per call: the instance's ring for the first band,
    // one more per further band; each band's padded line for the horizontal
    // blur and its 2c outside luminance lines.
    const int64_t bands = std::max<int64_t>(1, std::min<int64_t>(cv::getNumThreads(), h / kMinBandRows));
    if (lineBuffers.SetLineBuffers(w, taps) != 0) return -1;
    std::vector<SharpeningLineBuffers> moreLines(static_cast<size_t>(bands - 1));
    for (auto& l : moreLines)
        if (l.SetLineBuffers(w, taps) != 0) return -1;
    const size_t stride = size_t(lineBuffers.LineWidth());
    const size_t bandBytes = stride + 32 + 2 * size_t(c) * stride;
    AlignedArray<uint8_t> block = MakeAlignedArray<uint8_t>(bandBytes * size_t(bands));
    if (!block) return -1;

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
    const GlobalPass pass{view,        view.Step(), view.interleave == AV_PixelInt && placement == 2 ? 1 : 0,
                          w,           h,           taps,
                          c,           redFirst,    smoothingKernel,
                          scaledCurve, path};
    std::vector<GlobalBand> parts(static_cast<size_t>(bands));
    for (int64_t i = 0; i < bands; ++i) {
        GlobalBand& b = parts[size_t(i)];
        b.first = h * i / bands;
        b.end = h * (i + 1) / bands;
        b.lines = i == 0 ? &lineBuffers : &moreLines[size_t(i - 1)];
        uint8_t* p = block.get() + bandBytes * size_t(i);
        b.scratch = p;
        p += stride + 32;
        uint8_t* const channels[3] = {b.lines->Single(0), b.lines->Single(1), b.lines->Single(2)};
        for (int32_t k = 0; k < 2 * c; ++k, p += stride) {
            b.outside[k] = p;
            const int64_t row = k < c ? b.first - c + k : b.end + (k - c);
            pass.Luma(std::clamp<int64_t>(row, 0, h - 1), channels, p);
        }
    }
    cv::parallel_for_(cv::Range(0, static_cast<int>(bands)), [&](const cv::Range& range) {
        for (int i = range.start; i < range.end; ++i) RunGlobalBand(pass, parts[size_t(i)]);
    });
    return 0;
}
