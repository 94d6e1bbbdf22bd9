// The trilinear lookup through a 65 x 65 x 65 colour table that every table
// application of the library uses, in integer arithmetic.
//
// A pixel with channel bytes (p0, p1, p2) lies in the cell at grid point
// (p0 / 4, p1 / 4, p2 / 4) with fractions (a, b, c) = (p0 % 4, p1 % 4, p2 % 4).
// Its eight corners are weighted (4 - a or a) x (4 - b or b) x (4 - c or c),
// weights that sum to 64, and output byte n is the weighted sum of byte n of
// the corners plus 63, divided by 64: the weighted mean rounded up. With the
// identity table every value maps to itself.
#pragma once

#include <cstdint>

#include "analysis/kernel_path.h"

// Trilinear weight table: entry a * 16 + b * 4 + c holds the weights of the
// corners (i, j, k), (i, j, k+1), (i, j+1, k), (i, j+1, k+1), (i+1, j, k),
// (i+1, j, k+1), (i+1, j+1, k), (i+1, j+1, k+1) in this order.
struct AE_TrilinearWeights {
    uint8_t w[64][8];
};
extern const AE_TrilinearWeights kTrilinearWeights;

// Looks up `count` pixels: channel n of pixel x is read from in[n][x] and
// output byte n is written to out[n][x * outStep]. An output may be the
// input itself (in place); each pixel is read before it is written.
// The vector form gives the bytes of the scalar reference.
void LookupLutRow(const uint8_t* table, const uint8_t* const in[3], uint8_t* const out[3], int32_t outStep,
                  int32_t count, KernelPath path = KernelPath::Vector);
