/*
 * Computes the contrast curve and, from it, the three per-channel byte tables of a tone and colour
 * balance. BuildToneTables evaluates ToneCurve once per byte value and adds a weighted channel
 * shift to it.
 */
#include "tone_curve.h"

#include <cmath>

#include "lut_table_operations.h"

double ToneCurve(double x, double k) {
    if (std::fabs(k) < 0.001) return x;
    if (k >= 0.0) return (std::tanh(8.0 * k * (x - 0.5)) / std::tanh(4.0 * k) + 1.0) / 2.0;
    const double e = std::exp(4.0 * k);
    const double u = x * (e - 1.0 / e);
    // At x = 0.5, both the numerator and the denominator equal (e + 1/e) / 2, so the log is 0 and
    // the curve returns 0.5 for every negative k.
    const double v = std::log((1.0 / e + u) / (e - u)) / 16.0;
    if (k > -0.95) return v / k + 0.5;
    // Fades to the flat curve between -0.95 and -1.
    return v * std::fmax(0.0, (1.0 + k) / 0.05) / k + 0.5;
}

void BuildToneTables(double beta, const double offsets[3], double kUpper, double kLower,
                     uint8_t tables[3][256]) {
    const double mean = (offsets[0] + offsets[1] + offsets[2]) / 3.0;
    double shift[3];
    // Subtracting the mean makes equal offsets cancel out. For example, offsets of 0.3, 0.3 and
    // 0.3 give every channel the shift beta.
    for (int n = 0; n < 3; ++n) shift[n] = offsets[n] + beta - mean;
    for (int i = 0; i < 256; ++i) {
        const double w = i / 255.0;
        // Byte values up to mid-grey use the lower contrast, and values above it use the upper
        // contrast.
        const double t = ToneCurve(w, w <= 0.5 ? kLower : kUpper);
        double d = t <= 0.5 ? t : 1.0 - t;
        // Softens the weight toward mid-grey so that the shift saturates.
        if (d > 0.4) d -= (d - 0.4) * (d - 0.4) / 0.2;
        // Adding 0.5 rounds to the nearest byte.
        for (int n = 0; n < 3; ++n) tables[n][i] = TruncToLutByte((t + d * shift[n]) * 255.0 + 0.5);
    }
}
