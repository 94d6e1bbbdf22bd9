#include "lut_table_operations.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "stored_lut.h"
#include "tone_curve.h"

namespace {

constexpr int kGrid = kLutGrid;
constexpr int kRowBytes = kGrid * 4;
constexpr int kPlaneBytes = kGrid * kRowBytes;

// Calls f(point, i, j, k) for every point of the table.
template <typename F>
void ForEachPoint(uint8_t* table, F f) {
    uint8_t* p = table;
    for (int i = 0; i < kGrid; ++i)
        for (int j = 0; j < kGrid; ++j)
            for (int k = 0; k < kGrid; ++k, p += 4) f(p, i, j, k);
}

// Calls f(point, z, chroma, i, j, k) for every point inside the window.
template <typename F>
void ForEachZonePoint(uint8_t* table, const AE_HueModel& model, AE_HueWindow window, F f) {
    ForEachPoint(table, [&](uint8_t* p, int i, int j, int k) {
        double z, chroma;
        if (HueZonePosition(p, model, window, &z, &chroma)) f(p, z, chroma, i, j, k);
    });
}

// b s + mu (1 - s): (b - mu) s + mu written so that s = 1 gives b exactly.
double ScaleAboutMean(int b, double mu, double s) { return b * s + mu * (1.0 - s); }

// Factor s, lowered for a point of mean mu and largest deviation d so that
// no channel leaves 0..255; never below 1. Only for s > 1.
double LimitedSaturation(double s, double mu, double d) {
    const double room = mu <= 127.5 ? mu : 255.0 - mu;
    if (s * d <= room) return s;
    return std::max(1.0, room / d);
}

double LargestDeviation(const uint8_t* p, double mu) {
    return std::max({std::fabs(p[0] - mu), std::fabs(p[1] - mu), std::fabs(p[2] - mu)});
}

}  // namespace

uint8_t TruncToLutByte(double v) {
    if (!(v > 0.0)) return 0;
    if (v >= 255.0) return 255;
    return static_cast<uint8_t>(v);
}

bool HueZonePosition(const uint8_t* point, const AE_HueModel& model, AE_HueWindow window, double* z,
                     double* chroma) {
    const int b0 = point[0], b1 = point[1], b2 = point[2];
    if (b0 == b1 && b1 == b2) return false;
    const double x = (b1 - b2) * model.cos30;
    const double y = b0 - (b1 + b2) / 2.0;
    double h = std::atan2(y, x) * model.radToDeg;
    if (h < 0.0) h += 360.0;
    if (h < window.lo) h += 360.0;
    if (!(window.lo < h && h < window.hi)) return false;
    *z = (h - (window.lo + window.hi) / 2.0) * 2.0 / (window.hi - window.lo);
    *chroma = std::sqrt(x * x + y * y);
    return true;
}

void ApplyByteTables(uint8_t* table, const uint8_t tables[3][256]) {
    bool identity = true;
    for (int n = 0; n < 3; ++n)
        for (int i = 0; i < 256; ++i) identity = identity && tables[n][i] == i;
    if (identity) return;
    ForEachPoint(table, [&](uint8_t* p, int, int, int) {
        for (int n = 0; n < 3; ++n) p[n] = tables[n][p[n]];
    });
}

void SaturateTable(uint8_t* table, double s) {
    if (s == 1.0) return;  // b s + mu (1 - s) is b itself
    ForEachPoint(table, [&](uint8_t* p, int, int, int) {
        const double mu = (p[0] + p[1] + p[2]) / 3.0;
        const double f = s <= 1.0 ? s : LimitedSaturation(s, mu, LargestDeviation(p, mu));
        for (int n = 0; n < 3; ++n) p[n] = TruncToLutByte(ScaleAboutMean(p[n], mu, f));
    });
}

void BlendTowardIdentity(uint8_t* table, double colourFactor) {
    const double a = std::min(std::max(1.0 - colourFactor, 0.1), 1.0);
    // The result depends on the byte and its index only.
    std::vector<uint8_t> blend(kGrid * 256);
    for (int idx = 0; idx < kGrid; ++idx)
        for (int b = 0; b < 256; ++b) blend[idx * 256 + b] = TruncToLutByte(b * (1.0 - a) + 4.0 * idx * a);
    ForEachPoint(table, [&](uint8_t* p, int i, int j, int k) {
        p[0] = blend[i * 256 + p[0]];
        p[1] = blend[j * 256 + p[1]];
        p[2] = blend[k * 256 + p[2]];
    });
}

void ZoneHueRotation(uint8_t* table, const AE_HueModel& model, AE_HueWindow window, double degrees) {
    const double c = std::cos(degrees * model.degToRad);
    const double s = std::sin(degrees * model.degToRad);
    const double root3 = std::sqrt(3.0);
    // Rotation about the grey axis.
    const double P = (1.0 - c + root3 * s) / 3.0;
    const double Q = (1.0 - c - root3 * s) / 3.0;
    const double D = (1.0 + 2.0 * c) / 3.0;
    ForEachZonePoint(table, model, window, [&](uint8_t* p, double z, double, int, int, int) {
        const double b0 = p[0], b1 = p[1], b2 = p[2];
        const double out[3] = {D * b0 + P * b1 + Q * b2, Q * b0 + D * b1 + P * b2, P * b0 + Q * b1 + D * b2};
        const double e = 1.0 - z * z;
        // e out + (1 - e) b.
        for (int n = 0; n < 3; ++n) p[n] = TruncToLutByte(p[n] + e * (out[n] - p[n]));
    });
}

void ZoneSaturation(uint8_t* table, const AE_HueModel& model, AE_HueWindow window, double s) {
    ForEachZonePoint(table, model, window, [&](uint8_t* p, double z, double chroma, int, int, int) {
        const double w = (1.0 - z * z) * (1.0 - chroma / 255.0);
        if (w <= 0.0) return;
        const double mu = (p[0] + p[1] + p[2]) / 3.0;
        const double limited = s <= 1.0 ? s : LimitedSaturation(s, mu, LargestDeviation(p, mu));
        const double f = (1.0 - w) + w * limited;
        for (int n = 0; n < 3; ++n) p[n] = TruncToLutByte(ScaleAboutMean(p[n], mu, f));
    });
}

void ZoneBrightnessContrast(uint8_t* table, const AE_HueModel& model, AE_HueWindow window, double beta,
                            double contrastUpper, double contrastLower) {
    const double noOffsets[3] = {0.0, 0.0, 0.0};
    uint8_t tables[3][256];
    BuildToneTables(beta, noOffsets, contrastUpper, contrastLower, tables);
    ForEachZonePoint(table, model, window, [&](uint8_t* p, double z, double chroma, int, int, int) {
        const double position = 1.0 - z * z;
        if (position <= 0.0) return;
        const double w = position * std::min(chroma / 50.0, 1.0);
        // b (1 - w) + T[b] w, exact where T[b] = b.
        for (int n = 0; n < 3; ++n) p[n] = TruncToLutByte(p[n] + w * (tables[n][p[n]] - p[n]));
    });
}

void ZoneStrength(uint8_t* table, const AE_HueModel& model, AE_HueWindow window, double s) {
    ForEachZonePoint(table, model, window, [&](uint8_t* p, double z, double, int i, int j, int k) {
        const double r = std::sqrt(1.0 - std::fabs(z));
        const int idx[3] = {i, j, k};
        // r (s b + (1 - s) 4 idx) + (1 - r) b, exact for s = 1.
        for (int n = 0; n < 3; ++n) p[n] = TruncToLutByte(p[n] + r * (1.0 - s) * (4.0 * idx[n] - p[n]));
    });
}

void HighlightCurve(uint8_t* table, double h) {
    static const double xs[7] = {140, 180, 205, 235, 240, 250, 255};
    static const double ys[7] = {1.0, 1.25, 1.5, 2.0, 1.5, 1.0, 1.0};
    double gain[256];
    for (int m = 0; m < 256; ++m) {
        gain[m] = 1.0;
        if (m < 140) continue;
        int k = 0;
        while (k < 5 && m > xs[k + 1]) ++k;
        const double g0 = 1.0 + (ys[k] - 1.0) * h;
        const double g1 = 1.0 + (ys[k + 1] - 1.0) * h;
        gain[m] = g0 + (m - xs[k]) * (g1 - g0) / (xs[k + 1] - xs[k]);
    }
    ForEachPoint(table, [&](uint8_t* p, int, int, int) {
        const int mu = (p[0] + p[1] + p[2]) / 3;
        if (mu < 128) return;
        for (int n = 0; n < 3; ++n) p[n] = TruncToLutByte(255.0 - (255 - p[n]) * gain[mu]);
    });
}

void SmoothTable(uint8_t* table, int passes) {
    // Each point is widened to four 16-bit lanes of one 64-bit word, so
    // that the sums of all four bytes take one addition (27 x 255 fits a
    // lane); the spare byte's sums are dropped. Per plane: 3-point sums
    // along k for every row, then 3 x 3 sums (j, k) for the interior rows,
    // kept for three consecutive planes. Plane i is rewritten as soon as the
    // sums of planes i - 1, i and i + 1 exist; all three were taken before
    // any of those planes changed, so every mean reads the values at the
    // start of the pass, and no copy of the table is needed.
    constexpr int kPoints = kGrid * kGrid;
    std::vector<uint64_t> sums(3 * kPoints);
    std::vector<uint64_t> rowSums(kPoints);
    std::vector<uint64_t> wide(kPoints);
    auto planeSums = [&](int plane, uint64_t* out) {
        const uint8_t* p = table + static_cast<size_t>(plane) * kPlaneBytes;
        for (int n = 0; n < kPoints; ++n, p += 4)
            wide[n] = p[0] | uint64_t{p[1]} << 16 | uint64_t{p[2]} << 32 | uint64_t{p[3]} << 48;
        for (int j = 0; j < kGrid; ++j) {
            const uint64_t* w = &wide[j * kGrid];
            uint64_t* rs = &rowSums[j * kGrid];
            for (int k = 1; k < kGrid - 1; ++k) rs[k] = w[k - 1] + w[k] + w[k + 1];
        }
        for (int j = 1; j < kGrid - 1; ++j) {
            const uint64_t* a = &rowSums[(j - 1) * kGrid];
            const uint64_t* b = a + kGrid;
            const uint64_t* c = b + kGrid;
            uint64_t* o = out + j * kGrid;
            for (int k = 1; k < kGrid - 1; ++k) o[k] = a[k] + b[k] + c[k];
        }
    };
    for (int pass = 0; pass < passes; ++pass) {
        uint64_t* slot[3] = {&sums[0], &sums[kPoints], &sums[2 * kPoints]};
        planeSums(0, slot[0]);
        planeSums(1, slot[1]);
        for (int i = 1; i < kGrid - 1; ++i) {
            planeSums(i + 1, slot[2]);
            uint8_t* base = table + static_cast<size_t>(i) * kPlaneBytes;
            for (int j = 1; j < kGrid - 1; ++j)
                for (int k = 1; k < kGrid - 1; ++k) {
                    const int n = j * kGrid + k;
                    const uint64_t total = slot[0][n] + slot[1][n] + slot[2][n];
                    uint8_t* p = base + n * 4;
                    p[0] = static_cast<uint8_t>((total & 0xFFFF) / 27);
                    p[1] = static_cast<uint8_t>((total >> 16 & 0xFFFF) / 27);
                    p[2] = static_cast<uint8_t>((total >> 32 & 0xFFFF) / 27);
                }
            std::rotate(slot, slot + 1, slot + 3);
        }
    }
}
