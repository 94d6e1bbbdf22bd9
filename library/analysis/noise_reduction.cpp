/*
 * Implements the noise-reduction object. Construction fills the bit table, sets the default
 * strengths and zones, and allocates the estimation buffers. BuildTables keeps the grain pattern
 * tables and hue-sector masks in step with their parameters, rebuilding each only when its inputs
 * changed. Process streams the image through ring buffers, with output running 12 lines behind
 * input. Each input line is split into luma and colour differences and blurred, and a five-pass
 * luma cascade and running column sums follow it. Each output pixel then mixes the original with
 * an edge-aware and a wide-blur result, weighted by local variance, noise probability and per-zone
 * strength.
 */
#include "noise_reduction.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstring>

#include "analysis/grain_tables.h"
#include "analysis/strength_change.h"
#include "pipeline/engine_image.h"
#include "pipeline/image_buffers.h"
#include "pipeline/unit_limit.h"

CAE_NoiseReduction::CAE_NoiseReduction() : CAE_NoiseReduction(0, 0) {}

CAE_NoiseReduction::CAE_NoiseReduction(int32_t redFirst_, int32_t interleave_)
    : redFirst(redFirst_), interleave(interleave_) {
    FillBitTable(bitTable);
    // BuildTables, called from InitDefaults, reads redFirst, which the initializer list has
    // already set.
    InitDefaults();
    AllocateEstimateBuffers();
}

CAE_NoiseReduction::~CAE_NoiseReduction() = default;

void CAE_NoiseReduction::AllocateEstimateBuffers() {
    // A buffer that cannot be allocated stays null; the estimation skips
    // what needs it.
    histograms = MakeAlignedArray<int32_t>(512);
    lumaHistogram = histograms.get();
    // The ratio histogram is the second 256 counts of the one 512-count block; it stays null with
    // the block rather than offsetting a null pointer.
    ratioHistogram = histograms ? histograms.get() + 256 : nullptr;
    bandLumaMinimum = MakeAlignedArray<double>(16);
    bandChromaMinimum = MakeAlignedArray<double>(16);
    bandCount = MakeAlignedArray<uint32_t>(16);
    // The -1 values mark results that no estimation has produced yet.
    meanLumaNoise = meanChromaNoise = -1.0;
    usableBlocks = gridBlocks = -1;
    noiseEstimate = estimateWeight = -1.0;
}

void CAE_NoiseReduction::InitDefaults() {
    strength = 0.5;
    monoStrength = 0.5;
    automatic = 1;
    const double defaults[5] = {0.3, 1.0, 1.0, 1.0, 1.0};
    for (int i = 0; i < 5; ++i) params[i] = defaults[i];
    lumaPatternStrength = 1.0;
    chromaPatternStrength = 1.0;
    for (int z = 0; z < 3; ++z) zones[z] = kDefaultHueZones[z];
    levelLimits[0] = 12;
    levelLimits[1] = 40;
    BuildTables();
}

void CAE_NoiseReduction::SetStrengths(double strength_, double monoStrength_, int32_t mode) {
    strength = LimitToUnit(strength_);
    monoStrength = LimitToUnit(monoStrength_);
    // Only mode 2 clears the automatic flag; every other value, including unknown ones, sets it.
    automatic = mode == 2 ? 0 : 1;
    BuildTables();
}

void CAE_NoiseReduction::BuildTables() {
    if (!patternTables_) {
        patternTables_ = MakeAlignedArray<uint8_t>(kGrainTableBytes);
        // The -1 built strengths make the first call build the tables for the default pattern
        // strengths of 1.0.
        builtLuma_ = builtChroma_ = -1.0;
    }
    // Without the tables the step goes without grain; the masks are built
    // all the same.
    if (patternTables_ &&
        (Moved(lumaPatternStrength, builtLuma_) || Moved(chromaPatternStrength, builtChroma_))) {
        BuildGrainTables(patternTables_.get(), redFirst, lumaPatternStrength, chromaPatternStrength);
        builtLuma_ = lumaPatternStrength;
        builtChroma_ = chromaPatternStrength;
        ++tableBuilds;
    }
    // maskLayout_ starts at -1, so the first call builds the masks unless redFirst is -1 too.
    if (maskLayout_ != redFirst || !SameZones(maskZones_, zones)) {
        for (int z = 0; z < 3; ++z)
            BuildHueSectorMask(redFirst, zones[z].outerRadius, zones[z].innerRadius, zones[z].endAngle,
                               zones[z].startAngle, masks[z]);
        // The zones are recorded so that a later call with the same zones and layout skips the
        // rebuild.
        std::memcpy(maskZones_, zones, sizeof zones);
        maskLayout_ = redFirst;
        ++maskBuilds;
    }
}

// ---- the filter --------------------------------------------------------------------

namespace {

constexpr int kRing = NoiseReductionBuffers::kRingLines;
enum Ring { kC0 = 0, kY0 = 3, kCb = 9, kCr = 10 };
enum Single { kCb9 = 1, kCr9 = 2, kA2 = 3, kB2 = 6 };
enum Row { kSum9 = 0, kSquares9, kSum17, kSquares17, kVariance9, kVariance17 };

// Slot of the ring that holds line e + 12 - back while line e is output.
inline int Slot(int64_t e, int back) { return static_cast<int>(((e + 24 - back) % kRing + kRing) % kRing); }

// Where the three colour channels of one image row lie.
struct ChannelRows {
    uint8_t* first[3] = {};
    int64_t rowBytes = 0;  // from one row of a channel to the next
    int64_t step = 1;      // from one sample to the next along a row

    uint8_t* At(int k, int64_t row) const { return first[k] + row * rowBytes; }
};

bool ChannelRowsOf(const AE_Image& img, int32_t interleave, ChannelRows& out) {
    const int32_t order = img.colorOrder;
    if (order == AV_Gray || order == AV_CMYK || img.data == nullptr) return false;
    const int64_t bpl = static_cast<int64_t>(img.bytesPerLine);
    const int64_t h = static_cast<int64_t>(img.height);
    for (int k = 0; k < 3; ++k) {
        // Pixel-interleaved channels sit at byte k of each pixel, one byte later when alpha is
        // placed first (placement 2). Line-interleaved channels are consecutive lines, and planar
        // channels are whole planes.
        if (interleave == AV_PixelInt)
            out.first[k] = img.data + (AE_Image::AlphaPlacement(order) == 2 ? 1 : 0) + k;
        else if (interleave == AV_LineInt)
            out.first[k] = img.data + k * bpl;
        else
            out.first[k] = img.data + k * bpl * h;
    }
    // Line-interleaved rows of one channel are three lines apart.
    out.rowBytes = interleave == AV_LineInt ? 3 * bpl : bpl;
    out.step = interleave == AV_PixelInt ? static_cast<int64_t>(InterleavedPixelBytes(order)) : 1;
    return true;
}

struct LevelThresholds {
    int32_t lo9, hi9, lo17, hi17;
};

// A higher noise probability raises the variance limits, so more pixels count as flat and are
// smoothed.
LevelThresholds ThresholdsFor(double level) {
    if (level > 0.9) return {100, 350, 60, 160};
    if (level > 0.7) return {80, 280, 50, 140};
    if (level > 0.5) return {65, 220, 40, 120};
    return {40, 150, 30, 100};
}

// Weight of the edge-aware (first) and the wide-blur result (second) from
// the two local variances.
inline void MixWeights(const LevelThresholds& t, int32_t v9, int32_t v17, double& xa, double& xb) {
    xa = 0.0;
    xb = 0.0;
    if (v9 < t.lo9) {
        if (v17 < t.lo17) {
            xb = 1.0;
        } else if (v17 < t.hi17) {
            // Example for level <= 0.5: v9 = 20 and v17 = 65 give xa = (65 - 30) / (100 - 30) =
            // 0.5 and xb = 0.5.
            xa = static_cast<double>(v17 - t.lo17) / (t.hi17 - t.lo17);
            xb = 1.0 - xa;
        } else {
            xa = 1.0;
        }
    } else if (v9 < t.hi9) {
        // Example: v9 = 95 gives xa = 1 - 55 / 110 = 0.5. At v9 >= hi9 both weights stay 0 and the
        // pixel keeps its value.
        xa = 1.0 - static_cast<double>(v9 - t.lo9) / (t.hi9 - t.lo9);
    }
}

}  // namespace

int CAE_NoiseReduction::Process(AE_Image& img) {
    const int64_t w64 = static_cast<int64_t>(img.width);
    const int64_t h = static_cast<int64_t>(img.height);
    ChannelRows rows;
    if (w64 < kNoiseReductionMinWidth || w64 > INT32_MAX - 64 || h < 1 ||
        !ChannelRowsOf(img, interleave, rows))
        return -1;
    const int32_t w = static_cast<int32_t>(w64);
    const uint8_t* grain = PatternTable(0);
    if (grain == nullptr || buffers.SetLineWidth(w) != 0) return -1;
    // One scratch line for the in-place line kernels, allocated once per call.
    AlignedArray<uint8_t> scratch = MakeAlignedArray<uint8_t>(static_cast<size_t>(buffers.LineWidth()) + 32);
    if (!scratch) return -1;

    const NoiseReductionBuffers& b = buffers;
    // Only the running sums need clearing; both variance rows are rewritten for each output line.
    for (int r = kSum9; r <= kSquares17; ++r)
        std::memset(b.Row(r), 0, sizeof(int32_t) * static_cast<size_t>(w));
    const int blue = redFirst ? 2 : 0;
    const int red = 2 - blue;
    const LevelThresholds t = ThresholdsFor(noiseProbability);
    // Pixels whose channel sum is at most three times the dark limit, 120 by default, take the
    // dark factor params[3].
    const int32_t darkSum = 3 * levelLimits[1];
    int32_t low[3], high[3];
    for (int z = 0; z < 3; ++z) {
        // Zone bounds are fractions of 765, the largest channel sum; 0.2 becomes 153.
        low[z] = static_cast<int32_t>(zones[z].brightnessMin * 765.0f);
        high[z] = static_cast<int32_t>(zones[z].brightnessMax * 765.0f);
    }
    const int32_t monochromeFlag = img.monochrome >= 1 ? 1 : 0;
    uint8_t* tmp = scratch.get();
    const KernelPath path = kernelPath;

    // The first 24 passes only fill the rings. Input line e + 12 is clamped to 0..h-1, so the top
    // and bottom edges repeat their outermost line.
    for (int64_t e = -24; e < h; ++e) {
        const int s = Slot(e, 0);
        // 1. Read line e + 12 (clamped) into the channel rings.
        const int64_t r = std::min(std::max<int64_t>(e + 12, 0), h - 1);
        for (int k = 0; k < 3; ++k) {
            const uint8_t* src = rows.At(k, r);
            uint8_t* dst = b.RingLine(kC0 + k, s);
            if (rows.step == 1) {
                std::memcpy(dst, src, static_cast<size_t>(w));
            } else {
                for (int32_t x = 0; x < w; ++x) dst[x] = src[x * rows.step];
            }
        }
        // 2., 3. Luminance and colour differences; wide horizontal blur.
        RgbToYccLine(b.RingLine(kC0 + blue, s), b.RingLine(kC0 + 1, s), b.RingLine(kC0 + red, s),
                     b.RingLine(kY0, s), b.RingLine(kCb, s), b.RingLine(kCr, s), w, path);
        for (int k = 0; k < 3; ++k) HorizontalSmooth25(b.RingLine(kC0 + k, s), w, tmp, path);
        // 4. Luminance cascade: pass k lags k lines behind the input.
        for (int k = 1; k <= 5; ++k) {
            // Pass k needs pass k-1 at three lines, so it starts two iterations after that pass
            // does.
            if (e < -24 + 2 * k) break;
            uint8_t* out = b.RingLine(kY0 + k, Slot(e, k));
            EdgeAwareSmoothColumn(b.RingLine(kY0 + k - 1, Slot(e, k)),
                                  b.RingLine(kY0 + k - 1, Slot(e, k + 1)),
                                  b.RingLine(kY0 + k - 1, Slot(e, k - 1)), out, w, path);
            EdgeAwareSmoothRow(out, w, 1, tmp, path);
        }
        // 5. Narrow horizontal blur of the colour differences.
        HorizontalSmooth9(b.RingLine(kCb, s), w, tmp, path);
        HorizontalSmooth9(b.RingLine(kCr, s), w, tmp, path);
        // 6. Column sums over lines e - 8 .. e + 8 and e - 4 .. e + 4.
        if (e >= -16)
            AddLineToColumnSums(b.Row(kSum17), b.Row(kSquares17), b.RingLine(kY0, Slot(e, 4)), w, path);
        if (e >= -8)
            AddLineToColumnSums(b.Row(kSum9), b.Row(kSquares9), b.RingLine(kY0, Slot(e, 8)), w, path);
        if (e >= 1) {
            SubtractLineFromColumnSums(b.Row(kSum17), b.Row(kSquares17), b.RingLine(kY0, Slot(e, 21)), w,
                                       path);
            SubtractLineFromColumnSums(b.Row(kSum9), b.Row(kSquares9), b.RingLine(kY0, Slot(e, 17)), w, path);
        }
        // No output until the rings reach 12 lines past the output line.
        if (e < 0) continue;

        // 7. Output line e.
        const uint8_t* window[kRing];
        uint8_t* wide[3];
        for (int k = 0; k < 3; ++k) {
            wide[k] = b.SingleLine(kB2 + 2 - k);
            // Slot s + 1 holds the oldest line, e - 12, so the window runs from e - 12 to e + 12
            // in order.
            for (int i = 0; i < kRing; ++i) window[i] = b.RingLine(kC0 + k, (s + 1 + i) % kRing);
            VerticalSmooth25(window, wide[k], w, path);
        }
        // Backs 16 down to 8 give the colour-difference lines e - 4 through e + 4.
        for (int i = 0; i < 9; ++i) window[i] = b.RingLine(kCb, Slot(e, 16 - i));
        VerticalSmooth9(window, b.SingleLine(kCb9), w, path);
        for (int i = 0; i < 9; ++i) window[i] = b.RingLine(kCr, Slot(e, 16 - i));
        VerticalSmooth9(window, b.SingleLine(kCr9), w, path);
        uint8_t* edge[3] = {b.SingleLine(kA2 + 2), b.SingleLine(kA2 + 1), b.SingleLine(kA2)};
        // The fifth cascade pass at back 12 is line e, fully smoothed.
        YccToRgbLine(edge[blue], edge[1], edge[red], b.RingLine(kY0 + 5, Slot(e, 12)), b.SingleLine(kCb9),
                     b.SingleLine(kCr9), w, path);
        AddGrainLines(grain, edge[0], edge[1], edge[2], w, e, monochromeFlag, path);
        AddGrainLines(grain, wide[0], wide[1], wide[2], w, e, monochromeFlag, path);
        const int32_t* v9 = b.Row(kVariance9);
        const int32_t* v17 = b.Row(kVariance17);
        // Horizontal radii 4 and 8 over the 9- and 17-line column sums give 9 x 9 and 17 x 17 box
        // variances.
        BoxVarianceRow(b.Row(kVariance9), b.Row(kSum9), b.Row(kSquares9), w, 4, path);
        BoxVarianceRow(b.Row(kVariance17), b.Row(kSum17), b.Row(kSquares17), w, 8, path);

        uint8_t* out[3] = {rows.At(0, e), rows.At(1, e), rows.At(2, e)};
        for (int32_t x = 0; x < w; ++x) {
            const int32_t a0 = edge[0][x], a1 = edge[1][x], a2 = edge[2][x];
            const int32_t n = a0 + a1 + a2;
            double strengthHere = effectiveStrength;
            if (n <= darkSum) strengthHere *= params[3];
            // The colour differences are halved into 0..255 to index the mask: a0 = 200 and a1 =
            // 100 give u = (100 + 255) >> 1 = 177.
            const int u = (a0 - a1 + 255) >> 1;
            const int v = (a2 - a1 + 255) >> 1;
            // The zone factors multiply, so a pixel inside several zones takes their product.
            if (n >= low[2] && n <= high[2] && HueMaskBit(masks[2], u, v)) strengthHere *= params[1];
            if (n >= low[0] && n <= high[0] && HueMaskBit(masks[0], u, v)) strengthHere *= params[0];
            if (n >= low[1] && n <= high[1] && HueMaskBit(masks[1], u, v)) strengthHere *= params[2];
            double xa, xb;
            MixWeights(t, v9[x], v17[x], xa, xb);
            // The weights are in 1/256. With strength 0.5 and xa = 1, wa = 128 and wo = 128: half
            // edge-aware result, half original.
            const int32_t wa = static_cast<int32_t>(xa * strengthHere * 256.0);
            const int32_t wb = static_cast<int32_t>(xb * strengthHere * 256.0);
            const int32_t wo = 256 - wa - wb;
            // Output bytes follow the image layout, so x is scaled by the sample step.
            const int64_t at = static_cast<int64_t>(x) * rows.step;
            for (int k = 0; k < 3; ++k) {
                const int32_t mixed = (out[k][at] * wo + edge[k][x] * wa + wide[k][x] * wb) >> 8;
                // The clamp keeps the result a byte even when wa + wb exceeds 256 and wo turns
                // negative.
                out[k][at] = static_cast<uint8_t>(std::min(std::max(mixed, 0), 255));
            }
        }
    }
    return 0;
}
