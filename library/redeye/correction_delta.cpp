/*
 * Provides colour tests and the correction delta for a window of B, G, R pixels. A delta image
 * stores, per channel, 128 plus the change to be added twice. ComputeCorrectionDelta writes it
 * over the colour buffer, SmoothDeltaImage blurs it, ScaleDeltaImage scales its offset from 128,
 * and ApplyDeltaImage adds twice that offset to mask pixels in the red sector. The sector and the
 * weights come from an opponent chroma plane, while the class tests use the instance's colour
 * tables and share limits.
 */
#include "redeye/correction_delta.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "redeye/pixel_classifier.h"
#include "redeye/red_eye_allocation.h"
#include "redeye/red_eye_removal.h"

namespace {

struct Chroma {
    float x, y, c;
};

// Computes x = 0.866 (G - R), y = B - (G + R) / 2 and c, the chroma magnitude; grey pixels give 0,
// 0, 0.
Chroma ChromaOf(int32_t b, int32_t g, int32_t r) {
    const float x = 0.866f * float(g - r);
    const float y = float(b) - 0.5f * float(g + r);
    return {x, y, std::sqrt(x * x + y * y)};
}

// Scales a share of the byte sum 765 = 3 x 255, so 0.5 gives 382.
int32_t ShareLimit(float share) { return static_cast<int32_t>(765.0f * share); }

// The colour group each correction class table is built from.
int32_t GroupOfTable(int32_t table) { return table - 1; }

uint8_t ClampByte(float v) { return static_cast<uint8_t>(std::clamp(v, 0.0f, 255.0f)); }

}  // namespace

bool InRedSector(int32_t b, int32_t g, int32_t r) {
    const Chroma k = ChromaOf(b, g, r);
    return k.x < 0.0f && k.y < -0.36f * k.x;
}

// Each group has six parameters, entries 4 and 5 being the upper and lower shares; table 5 reads
// entries 28 and 29.
bool InCorrectionClass(const CAE_RedEyeRemoval& rer, int32_t table, int32_t b, int32_t g, int32_t r) {
    const int32_t group = GroupOfTable(table);
    const int32_t upper = ShareLimit(rer.params[group * 6 + 4].f);
    const int32_t lower = ShareLimit(rer.params[group * 6 + 5].f);
    // The tables are indexed by (first - G, last - G) of the instance's byte order.
    const bool redFirst = rer.colourOrder == 1;
    return InColourClass(rer.colourTables[table], lower, upper, redFirst ? r : b, g, redFirst ? b : r);
}

double Class5Share(const CAE_RedEyeRemoval& rer, const uint8_t* bgr, int32_t width, int32_t height,
                   int64_t bytesPerLine, const AE_BitPlane& mask) {
    int64_t sector = 0, class5 = 0;
    for (int32_t y = 0; y < height; ++y) {
        const uint8_t* p = bgr + y * bytesPerLine;
        for (int32_t x = 0; x < width; ++x, p += 3) {
            if (!mask.Get(y, x) || !InRedSector(p[0], p[1], p[2])) continue;
            ++sector;
            if (InCorrectionClass(rer, 5, p[0], p[1], p[2])) ++class5;
        }
    }
    // Returns the fraction of masked red-sector pixels that are in class 5, or 0 when there are
    // none.
    return sector == 0 ? 0.0 : double(class5) / double(sector);
}

void ComputeCorrectionDelta(const CAE_RedEyeRemoval& rer, uint8_t* bgr, int32_t width, int32_t height,
                            int64_t bytesPerLine, const AE_BitPlane& mask, float f) {
    const int32_t cx = width / 2, cy = height / 2;
    // Radius for the radial falloff: width 21 gives 10.
    const float radius = float(std::max(1, (width - 1) / 2));
    for (int32_t y = 0; y < height; ++y) {
        uint8_t* p = bgr + y * bytesPerLine;
        for (int32_t x = 0; x < width; ++x, p += 3) {
            const int32_t B = p[0], G = p[1], R = p[2];
            // 128 means no change for pixels outside the mask or the red sector.
            if (!mask.Get(y, x) || !InRedSector(B, G, R)) {
                p[0] = p[1] = p[2] = 128;
                continue;
            }
            const float c = ChromaOf(B, G, R).c;
            // The weight grows with chroma up to corrChromaScale and falls with brightness. Weakly
            // coloured pixels fade with distance from the window centre, while strongly coloured
            // ones count double.
            float w = std::min(c / rer.corrChromaScale, 1.0f) *
                      std::max(1.0f - (float(B + G + R) / 3.0f) / rer.corrBrightnessScale, 0.0f);
            if (c <= rer.corrRadialChromaLimit) {
                const float d = std::sqrt(float((x - cx) * (x - cx) + (y - cy) * (y - cy)));
                w *= std::max(0.0f, 1.0f - rer.corrRadialFalloff * d / radius);
            } else {
                w *= 2.0f;
            }
            w = std::min(w, 1.0f);
            // Class-4 pixels are divided down and take f only when it lowers them, so f 2 never
            // raises their weight.
            if (InCorrectionClass(rer, 4, B, G, R)) {
                w /= rer.corrClass4Divisor;
                if (f < 1.0f) w *= f;
            } else {
                w *= f;
            }
            // Caps the weight at 0.5; because ApplyDeltaImage doubles the offset, 0.5 moves a
            // channel fully to t, the mean of B and G. For B 40, G 60, R 200, t is 50, the R delta
            // is 53 and R becomes 200 + (53 - 128) * 2 = 50.
            w = std::min(2.0f * w, 1.0f) * 0.5f;
            const float t = float(B + G) * 0.5f;
            p[0] = ClampByte((t - float(B)) * w + 128.0f);
            p[1] = ClampByte((t - float(G)) * w + 128.0f);
            p[2] = ClampByte((t - float(R)) * w + 128.0f);
        }
    }
}

int SmoothDeltaImage(uint8_t* delta, int32_t width, int32_t height, int64_t bytesPerLine) {
    const int32_t n = 3 * width;
    auto* before = static_cast<uint8_t*>(AllocateRedEyeBlock(static_cast<size_t>(n)));
    auto* above = static_cast<uint8_t*>(AllocateRedEyeBlock(static_cast<size_t>(n)));
    // When a temporary allocation fails, the delta is left unchanged and -1 is returned.
    if (before == nullptr || above == nullptr) {
        FreeRedEyeBlock(before);
        FreeRedEyeBlock(above);
        return -1;
    }
    // Takes a rounding mean, so avg(c, avg(l, r)) approximates (l + 2c + r) / 4 with a rounding at
    // each halving.
    const auto avg = [](int32_t a, int32_t b) { return (a + b + 1) >> 1; };
    // Horizontal: the last 20 bytes before the last pixel take the plain
    // [1 2 1] mean, the others the mean of the centre and its neighbours' mean.
    for (int32_t y = 0; y < height; ++y) {
        uint8_t* line = delta + y * bytesPerLine;
        std::memcpy(before, line, static_cast<size_t>(n));
        // Neighbours are the same channel 3 bytes away, read from the unmodified copy; the first
        // and last pixel of a line keep their values.
        for (int32_t j = 3; j < n - 3; ++j) {
            const int32_t l = before[j - 3], c = before[j], r = before[j + 3];
            line[j] = static_cast<uint8_t>(j <= n - 24 ? avg(c, avg(l, r)) : (l + 2 * c + r) >> 2);
        }
    }
    // Vertical over the lines as they are after the horizontal pass.
    const int32_t blocks = n / 16 * 16;
    // above holds the previous line before its vertical pass and below is still unchanged, so
    // every line is smoothed from unsmoothed neighbours; the first and last lines are not changed.
    // Bytes from blocks on, n rounded down to 16 (n 60 gives 48), take the truncating [1 2 1]
    // mean.
    std::memcpy(above, delta, static_cast<size_t>(n));
    for (int32_t y = 1; y < height - 1; ++y) {
        uint8_t* line = delta + y * bytesPerLine;
        const uint8_t* below = delta + (y + 1) * bytesPerLine;
        std::memcpy(before, line, static_cast<size_t>(n));
        for (int32_t j = 0; j < n; ++j) {
            const int32_t u = above[j], c = before[j], d = below[j];
            line[j] = static_cast<uint8_t>(j < blocks ? avg(c, avg(u, d)) : (u + 2 * c + d) >> 2);
        }
        std::memcpy(above, before, static_cast<size_t>(n));
    }
    FreeRedEyeBlock(before);
    FreeRedEyeBlock(above);
    return 0;
}

void ScaleDeltaImage(uint8_t* delta, int32_t width, int32_t height, int64_t bytesPerLine, float s) {
    for (int32_t y = 0; y < height; ++y) {
        uint8_t* p = delta + y * bytesPerLine;
        // Scales each offset from 128 by s and rounds: 53 with s 0.5 gives 90.5, stored as 91.
        for (int32_t j = 0; j < 3 * width; ++j)
            p[j] = static_cast<uint8_t>(std::clamp((float(p[j]) - 128.0f) * s + 128.0f, 0.0f, 255.0f) + 0.5f);
    }
}

void ApplyDeltaImage(uint8_t* window, int64_t windowBytesPerLine, const uint8_t* delta,
                     int64_t deltaBytesPerLine, int32_t width, int32_t height, const AE_BitPlane& mask) {
    for (int32_t y = 0; y < height; ++y) {
        uint8_t* p = window + y * windowBytesPerLine;
        const uint8_t* d = delta + y * deltaBytesPerLine;
        for (int32_t x = 0; x < width; ++x, p += 3, d += 3) {
            // The sector is tested on the window pixel as it is now; the doubled offset is added
            // and the result clamped to 0 .. 255.
            if (!mask.Get(y, x) || !InRedSector(p[0], p[1], p[2])) continue;
            for (int k = 0; k < 3; ++k)
                p[k] = static_cast<uint8_t>(std::clamp(p[k] + (d[k] - 128) * 2, 0, 255));
        }
    }
}
