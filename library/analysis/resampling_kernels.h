// Line kernels of the resampling: the horizontal pass with 2 to 11 taps per
// output sample and the vertical pass that combines K filtered rows into one
// output line.  Weights are int16 in fixed point with 6 fractional bits
// (64 = 1.0); every output is clamp((sum of weight x sample + 32) >> 6, 0, 255).
#pragma once

#include <cstdint>

#include "analysis/kernel_path.h"

constexpr int kMinResampleTaps = 2;
constexpr int kMaxResampleTaps = 11;

// Horizontal pass: out[i] from src[positions[i * taps + t]] with
// weights[i * taps + t], t < taps, for i < count.  Taps outside 2..11 write
// nothing.  The positions must lie within the source line.
void ResampleLineTaps(int taps, const uint8_t* src, uint8_t* out, int32_t count, const int16_t* weights,
                      const int32_t* positions);

// Vertical pass: out[x] from rows[t][x] with weights[t], t < taps, for
// x < count.  Taps outside 2..11 write nothing.  The vector form runs 16
// samples per step with 32-bit sums, so it gives the scalar bytes for any
// int16 weights.
void FilterRowsV(const uint8_t* const* rows, int taps, const int16_t* weights, uint8_t* out, int32_t count,
                 KernelPath path = KernelPath::Vector);

// The two-line blend: the vertical pass with two taps.
inline void BlendLines(const uint8_t* a, const uint8_t* b, uint8_t* out, int32_t count,
                       const int16_t weights[2], KernelPath path = KernelPath::Vector) {
    const uint8_t* rows[2] = {a, b};
    FilterRowsV(rows, 2, weights, out, count, path);
}
