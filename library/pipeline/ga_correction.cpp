/*
 * Adds grain in place to the three colour channels of an image, using tables built for the current
 * amplitudes. The constructor and SetStrengths set the amplitudes and rebuild the tables only on a
 * change. Process cuts the rows into bands that run in parallel and passes each row's three
 * channel lines to AddGrainToLine. Pixel-interleaved rows are first gathered into work lines and
 * written back afterwards.
 */
#include "ga_correction.h"

#include <opencv2/core/utility.hpp>

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstring>

#include "analysis/grain_tables.h"
#include "analysis/noise_reduction_kernels.h"
#include "analysis/strength_change.h"
#include "engine_image.h"
#include "image_buffers.h"

CAE_GaCorrection::CAE_GaCorrection(int32_t redFirst_, int32_t interleave_)
    : redFirst(redFirst_), interleave(interleave_) {
    InitDefaults();
}

CAE_GaCorrection::~CAE_GaCorrection() = default;

void CAE_GaCorrection::InitDefaults() {
    strength = 0.5;
    amplitude = lumaAmplitude = blueDiffAmplitude = redDiffAmplitude = 2.5;
    BuildGrainTables();
}

void CAE_GaCorrection::SetStrengths(double strength_) {
    strength = strength_;
    // Example: strength 0.3 gives every amplitude 3.0, and strength 0.25 gives the default 2.5.
    amplitude = lumaAmplitude = blueDiffAmplitude = redDiffAmplitude = 10.0 * strength_;
    BuildGrainTables();
}

void CAE_GaCorrection::BuildGrainTables() {
    // The tables are allocated once. If that fails they stay null, so Process returns -1 and
    // AddGrainToLine returns at once.
    if (!grainTables_) {
        grainTables_ = MakeAlignedArray<uint8_t>(kGrainTableBytes);
        if (!grainTables_) return;
        // The setters never give -1 as an amplitude, so the check below treats the first build as
        // a change.
        builtLuma_ = builtChroma_ = -1.0;
    }
    // Both colour differences carry the same amplitude.
    if (!Moved(lumaAmplitude, builtLuma_) && !Moved(blueDiffAmplitude, builtChroma_)) return;
    ::BuildGrainTables(grainTables_.get(), redFirst, lumaAmplitude, blueDiffAmplitude,
                       GrainScaling::ProductFirst);
    builtLuma_ = lumaAmplitude;
    builtChroma_ = blueDiffAmplitude;
    ++tableBuilds;
}

void CAE_GaCorrection::AddGrainToLine(uint8_t* first, uint8_t* second, uint8_t* third, int32_t count,
                                      int64_t row, int16_t monochrome) const {
    if (!grainTables_) return;
    AddGrainLines(grainTables_.get(), first, second, third, count, row, monochrome, kernelPath);
}

int CAE_GaCorrection::Process(AE_Image& img) {
    const int32_t order = img.colorOrder;
    // Gray and CMYK have no three colour channels to grain. The width limit keeps the width
    // rounded up to 16 inside int32. The height limit keeps a plane line index k x h + y, with k
    // up to 2, inside int64.
    if (!grainTables_ || img.data == nullptr || order == AV_Gray || order == AV_CMYK ||
        img.width > static_cast<uint64_t>(INT32_MAX - 16) ||
        img.height > static_cast<uint64_t>(INT64_MAX / 4))
        return -1;
    const int32_t w = static_cast<int32_t>(img.width);
    const int64_t h = static_cast<int64_t>(img.height);
    // Every row takes its grain row alone, so the rows are cut into bands
    // that run in parallel under OpenCV's thread setting; the bytes do not
    // depend on the number of bands. Pixel-interleaved rows pass through
    // three work lines per band, allocated once per call.
    const int64_t bands = std::max<int64_t>(1, std::min<int64_t>(cv::getNumThreads(), h / 16));
    const size_t n = static_cast<size_t>(RoundUpTo16(w));
    AlignedArray<uint8_t> work;
    if (interleave == AV_PixelInt) {
        work = MakeAlignedArray<uint8_t>(3 * n * static_cast<size_t>(bands));
        if (!work) return -1;
    }
    const int64_t bpl = static_cast<int64_t>(img.bytesPerLine);
    const int32_t step = static_cast<int32_t>(InterleavedPixelBytes(order));
    // With the alpha byte at placement 2 first, the colour bytes are bytes 1..3 of each pixel.
    // Layout 0, 1 or 2 tells InterleaveThreePlanes the same placement on the way back, so the
    // alpha byte is left as it was.
    const int32_t first = AE_Image::AlphaPlacement(order) == 2 ? 1 : 0;
    const int32_t layout = step == 3 ? 0 : (first == 0 ? 1 : 2);
    const auto runBand = [&](int64_t band) {
        uint8_t* lines[3] = {};
        if (work)
            for (int k = 0; k < 3; ++k) lines[k] = work.get() + (3 * static_cast<size_t>(band) + k) * n;
        for (int64_t y = h * band / bands; y < h * (band + 1) / bands; ++y) {
            if (interleave == AV_PixelInt) {
                uint8_t* row = img.data + y * bpl;
                for (int32_t x = 0; x < w; ++x)
                    for (int k = 0; k < 3; ++k) lines[k][x] = row[static_cast<int64_t>(x) * step + first + k];
                AddGrainToLine(lines[0], lines[1], lines[2], w, y, img.monochrome);
                const uint8_t* const source[3] = {lines[0], lines[1], lines[2]};
                InterleaveThreePlanes(row, source, w, layout);
            } else {
                // Line- and plane-interleaved rows are grained where they lie.
                uint8_t* channel[3];
                for (int k = 0; k < 3; ++k)
                    channel[k] = interleave == AV_LineInt ? img.data + (3 * y + k) * bpl
                                                          : img.data + (k * h + y) * bpl;
                AddGrainToLine(channel[0], channel[1], channel[2], w, y, img.monochrome);
            }
        }
    };
    cv::parallel_for_(cv::Range(0, static_cast<int>(bands)), [&](const cv::Range& range) {
        for (int i = range.start; i < range.end; ++i) runBand(i);
    });
    return 0;
}
