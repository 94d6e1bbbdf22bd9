// Line kernels of the global sharpening: luminance of three channel lines
// and the separable Gaussian blur (a horizontal pass on one line, a vertical
// pass down a ring of lines) with K = 5, 9 or 25 taps in 1/256 units.
// Each has a scalar reference, a 128-bit and a 256-bit vector form; all give
// the same bytes (16-bit lanes are exact: taps are non-negative and sum to 256).
#pragma once

#include <cstdint>

#include "analysis/kernel_path.h"

// Tap counts the blurs are built for.
bool IsSharpeningBlurSize(int32_t taps);

// out[x] = (77 red + 150 green + 29 blue + 128) >> 8.
void LumaLine(const uint8_t* blue, const uint8_t* green, const uint8_t* red, uint8_t* out, int32_t count,
              KernelPath path = KernelPath::Wide);

// Blurs `line` in place with `taps` weights (centre (taps - 1) / 2):
// (sum of weight x pixel + 128) >> 8, the first and last pixel repeated
// beyond the ends. `scratch` holds at least count + taps bytes.
void BlurRow(uint8_t* line, uint8_t* scratch, const int16_t* weights, int32_t taps, int32_t count,
             KernelPath path = KernelPath::Wide);

// out[x] = (sum of weights[t] x rows[t][x] + 128) >> 8 for t < taps
// (rows oldest first).
void BlurColumns(const uint8_t* const* rows, uint8_t* out, const int16_t* weights, int32_t taps,
                 int32_t count, KernelPath path = KernelPath::Wide);
