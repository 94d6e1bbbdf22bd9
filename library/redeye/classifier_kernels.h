// Line kernels of the pixel classifier's banded passes: the steps of the
// (2r + 1)-square rounded box mean (column sums, column means, channel
// split, row means) and the two classification tests of one line. Each
// kernel has a portable form, the reference, and a 256-bit form taken at run
// time for KernelPath::Wide on processors with AVX2; both give identical
// results (the tests compare them). Other paths run the portable form.
#pragma once

#include <cstdint>

#include "analysis/kernel_path.h"

// A colour class: bit table (256 rows of 8 words, row (a0 - a1 + 255) >> 1,
// column (a2 - a1 + 255) >> 1) and the limits of the triple's byte sum.
struct ClassifierClass {
    const uint32_t* table;
    int32_t lower;
    int32_t upper;
};

// Pixels of a line in class 2 of pass 1 and the sums of their detail values.
struct ClassifierStats {
    uint64_t count = 0;
    uint64_t sum[3] = {};
};

// sums[i] += add[i] - remove[i] (16-bit) for i < count; `remove` may be null.
void ColumnSumsStep(const uint8_t* add, const uint8_t* remove, uint16_t* sums, int32_t count,
                    KernelPath path);

// out[i] = division[sums[i]] for i < count, where division[s] is the rounded
// quotient s / (2r + 1) (sums up to 255 x (2r + 1)).
void ColumnMeans(const uint16_t* sums, const uint8_t* division, int32_t r, uint8_t* out, int32_t count,
                 KernelPath path);

// Both steps above in one: the sums with `add` in and `remove` (not null)
// out, and their means in `out`.
void ColumnStep(const uint8_t* add, const uint8_t* remove, uint16_t* sums, const uint8_t* division, int32_t r,
                uint8_t* out, int32_t count, KernelPath path);

// out[k][x] = in[x x step + offset + k] for k < 3, x < width (step 3 or 4).
void SplitChannels(const uint8_t* in, int32_t step, int32_t offset, int32_t width, uint8_t* const out[3],
                   KernelPath path);

// out[x] = division[sum of in[x - r .. x + r]] with the edge values repeated
// beyond the line; `scratch` holds RowMeansScratchBytes(r, width) bytes.
void RowMeans(const uint8_t* in, const uint8_t* division, uint8_t* scratch, int32_t r, int32_t width,
              uint8_t* out, KernelPath path);
int64_t RowMeansScratchBytes(int32_t r, int32_t width);

// Pass 1 on one line of colours `raw` and local means `mean` (three channel
// rows each): sets in `seg` the pixels whose colour is in `class1` and adds
// to `stats` the pixels whose detail values clamp(colour - mean + 128, 0,
// 255) are in `class2`.
void ClassifyLinePass1(const uint8_t* const raw[3], const uint8_t* const mean[3], int32_t width,
                       const ClassifierClass& class1, const ClassifierClass& class2, uint32_t* seg,
                       ClassifierStats& stats, KernelPath path);

// Pass 2 on one line: clears in `plane` the set pixels whose detail values
// are not in `keep`; bits beyond the width stay as they are.
void ClassifyLinePass2(const uint8_t* const raw[3], const uint8_t* const mean[3], int32_t width,
                       const ClassifierClass& keep, uint32_t* plane, KernelPath path);
