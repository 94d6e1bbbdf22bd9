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

// Resampling kernels of the weight tables.
enum ResampleKernel : int32_t {
    kKernelCubic = 0,
    kKernelQuadratic = 1,
    kKernelLinear = 2,
    kKernelWindowedSine = 3,  // two-lobe sine window stretched to the reduction
};

// Taps per output index of one axis from `sourceSize` to `destinationSize`
// samples: 2 linear, 3 quadratic, 4 cubic (0 for a negative parameter),
// int(4 / d + 1) up to 11 for the windowed sine of a reduction (0 when the
// axis does not shrink), 0 for an empty axis or another kernel.
int32_t ResampleTaps(int32_t sourceSize, int32_t destinationSize, int32_t kernel, double parameter);

// Fills taps x destinationSize weights (64 = 1.0, each row summing to 64)
// and clamped source indices for one axis, output index after output index.
// `taps` must be ResampleTaps of the same arguments and non-zero.
void FillResampleWeights(int32_t sourceSize, int32_t destinationSize, int32_t kernel, double parameter,
                         int32_t taps, int16_t* weights, int32_t* indices);

// The two-line blend: the vertical pass with two taps.
inline void BlendLines(const uint8_t* a, const uint8_t* b, uint8_t* out, int32_t count,
                       const int16_t weights[2], KernelPath path = KernelPath::Vector) {
    const uint8_t* rows[2] = {a, b};
    FilterRowsV(rows, 2, weights, out, count, path);
}
