/*
 * Builds and adjusts the bit masks of the pupil correction: a bilinear resampler that maps a mask
 * to another size, a clipper that zeroes bits outside a rectangle word by word, and the Lab
 * decision that turns a grown red region into the pupil mask. The decision gathers a and b
 * histograms and sums inside the region and in its mid-lightness surround. It compares their
 * medians and means to reject weak candidates. It then marks the region's pixels plus surround
 * pixels whose chroma is nearer the region median than the surround median.
 */
#include "redeye/correction_mask.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace {

// True for a plane without storage or with every word zero, so a blank source leaves the
// destination untouched.
bool Empty(const AE_BitPlane& plane) {
    if (plane.bits == nullptr) return true;
    for (size_t k = 0; k < plane.WordCount(); ++k)
        if (plane.bits[k] != 0) return false;
    return true;
}

// Neighbours and weights of one axis position u in a source of n samples.
struct Taps {
    int32_t first, second;
    double wFirst, wSecond;
};

// Negative positions clamp to sample 0 at full weight; otherwise floor and fraction give two
// neighbours, both clamped to n - 1 at the far edge. Example: u = 2.25, n = 3 gives samples 2 and
// 2 with weights 0.75 and 0.25.
Taps TapsAt(double u, int32_t n) {
    if (u < 0.0) return {0, 0, 1.0, 0.0};
    const double fl = std::floor(u);
    const int32_t i = static_cast<int32_t>(fl);
    const double frac = u - fl;
    return {std::min(i, n - 1), std::min(i + 1, n - 1), 1.0 - frac, frac};
}

// Median of a 256-bin histogram as the number of bins added from bin 0 while
// the running count is below half the pixel count.
int32_t HistogramMedian(const int32_t* histogram, int32_t count) {
    // Returns one past the bin that crosses half. With count 5 (half 2) and bins 0 and 1 holding 1
    // and 3, the loop adds both and returns 2. A count of 0 or 1 returns 0.
    const int32_t half = count / 2;
    int32_t running = 0, bins = 0;
    while (running < half && bins < 256) running += histogram[bins++];
    return bins;
}

}  // namespace

void ScaleBitMask(const AE_BitPlane& dest, const AE_BitPlane& source) {
    if (dest.bits == nullptr) return;
    if (dest.width == source.width && dest.height == source.height) {
        if (source.bits != nullptr) CopyBitPlane(source, dest);
        return;
    }
    if (Empty(source)) return;
    ClearBitPlane(dest);
    // Destination pixel t maps to source position (t + 0.5) / scale - 0.5, aligning pixel centres.
    // Doubling 4 rows to 8, t = 3 maps to 1.25, blending rows 1 and 2 as 0.75 and 0.25.
    const double rowScale = double(dest.height) / double(source.height);
    const double colScale = double(dest.width) / double(source.width);
    for (int32_t t = 0; t < dest.height; ++t) {
        const Taps r = TapsAt((t + 0.5) / rowScale - 0.5, source.height);
        for (int32_t k = 0; k < dest.width; ++k) {
            const Taps c = TapsAt((k + 0.5) / colScale - 0.5, source.width);
            const double v =
                r.wFirst *
                    (c.wFirst * source.Get(r.first, c.first) + c.wSecond * source.Get(r.first, c.second)) +
                r.wSecond *
                    (c.wFirst * source.Get(r.second, c.first) + c.wSecond * source.Get(r.second, c.second));
            // A pixel is set only when more than half of the blended weight comes from set pixels;
            // a pixel exactly halfway between a set and a clear neighbour stays clear.
            if (v > 0.5) dest.Set(t, k);
        }
    }
}

void ClipBitMask(const AE_BitPlane& mask, int32_t firstRow, int32_t lastRow, int32_t firstCol,
                 int32_t lastCol) {
    if (mask.bits == nullptr) return;
    // Through uint16_t a negative bound becomes large (-1 becomes 65535), and the emptiness test
    // below compares these converted values.
    const int32_t r0 = static_cast<uint16_t>(firstRow), r1 = static_cast<uint16_t>(lastRow);
    const int32_t c0 = static_cast<uint16_t>(firstCol), c1 = static_cast<uint16_t>(lastCol);
    if (r1 < r0 || c1 < c0) {
        ClearBitPlane(mask);
        return;
    }
    for (int32_t y = 0; y < mask.height; ++y) {
        uint32_t* line = mask.Line(y);
        if (y < r0 || y > r1) {
            std::memset(line, 0, sizeof(uint32_t) * static_cast<size_t>(mask.wordsPerLine));
            continue;
        }
        for (int32_t w = 0; w < mask.wordsPerLine; ++w) {
            // Word w covers columns 32w .. 32w + 31, with bit b for column 32w + b. Words wholly
            // outside the columns are zeroed, and words straddling an edge are cleared bit by bit.
            const int32_t start = w * 32, end = start + 31;
            if (end < c0 || start > c1) {
                line[w] = 0;
            } else if (start < c0 || end > c1) {
                for (int32_t b = 0; b < 32; ++b)
                    if (start + b < c0 || start + b > c1) line[w] &= ~(1u << b);
            }
        }
    }
}

int DecideCorrectionMask(const uint8_t* lab, int32_t width, int32_t height, int64_t bytesPerLine,
                         const AE_BitPlane& grown, const AE_BitPlane& out, float score) {
    if (height <= 0 || width <= 0) return -1;
    int32_t histAIn[256] = {}, histBIn[256] = {}, histAOut[256] = {}, histBOut[256] = {};
    int64_t sumAIn = 0, sumBIn = 0, sumAOut = 0, sumBOut = 0;
    int32_t nIn = 0, nOut = 0;
    for (int32_t y = 0; y < height; ++y) {
        const uint8_t* p = lab + y * bytesPerLine;
        for (int32_t x = 0; x < width; ++x, p += 3) {
            const int32_t L = p[0], a = p[1], b = p[2];
            if (grown.Get(y, x)) {
                // Very light inside pixels (L >= 190) stay out of the inside statistics. Outside,
                // only 30 < L < 190 counts, which drops both dark and light surround.
                if (L >= 190) continue;
                ++histAIn[a], ++histBIn[b], sumAIn += a, sumBIn += b, ++nIn;
            } else if (L > 30 && L < 190) {
                ++histAOut[a], ++histBOut[b], sumAOut += a, sumBOut += b, ++nOut;
            }
        }
    }
    if (nIn == 0 || nOut == 0) return -1;
    const int32_t ai = HistogramMedian(histAIn, nIn), bi = HistogramMedian(histBIn, nIn);
    const int32_t ao = HistogramMedian(histAOut, nOut), bo = HistogramMedian(histBOut, nOut);
    // dm is the truncated (a, b) distance between the inside and outside medians, and dmean the
    // same for the integer means. Medians (160, 140) against (130, 100) give dm = 50.
    const int32_t dm = static_cast<int32_t>(std::sqrt(double((ai - ao) * (ai - ao) + (bi - bo) * (bi - bo))));
    const int64_t da = sumAIn / nIn - sumAOut / nOut, db = sumBIn / nIn - sumBOut / nOut;
    const int32_t dmean = static_cast<int32_t>(std::sqrt(double(da * da + db * db)));
    // A score below 0.2 rejects when the two distances average under 8.4, or when a window wider
    // than 40 has dm at most 16. A score of 0.2 or more passes both tests.
    if ((dm + dmean) * 0.5f < 8.4f && score < 0.2f) return -2;
    if (width > 40 && dm <= 16 && score < 0.2f) return -3;
    for (int32_t y = 0; y < height; ++y) {
        const uint8_t* p = lab + y * bytesPerLine;
        for (int32_t x = 0; x < width; ++x, p += 3) {
            if (grown.Get(y, x)) {
                out.Set(y, x);
                continue;
            }
            const int32_t L = p[0], a = p[1], b = p[2];
            const int32_t e = (a - ai) * (a - ai) + (b - bi) * (b - bi);
            // A surround pixel joins when its squared chroma distance e to the inside median is
            // under three times its distance to the outside median and under 1600 (distance 40),
            // with L in 11..219.
            if (3 * ((a - ao) * (a - ao) + (b - bo) * (b - bo)) > e && e < 1600 && L > 10 && L < 220)
                out.Set(y, x);
        }
    }
    return 0;
}
