// Line kernel of the local sharpening: one output line of the 3x3
// brightness unsharp mask from the input lines above, at and below it.
//
// The scalar reference looks every decision up per pixel. The 256-bit form
// (AVX2, chosen at run time for KernelPath::Wide) computes the 3x3 means,
// the channel means and the colour differences sixteen pixels at a time in
// exact integer arithmetic and gathers the zone bits and the sharpening
// table entries; it gives the reference's bytes. Without AVX2 every path
// runs the reference.
#pragma once

#include <cstdint>

#include "analysis/kernel_path.h"

// Bytes a table read by the 256-bit form may touch beyond the last entry
// of the sharpening tables and of the zone bits (it loads four bytes at a
// time and keeps the first).
constexpr int kLocalKernelReadSlack = 4;

// Everything one pixel decision reads, fixed for the whole image.
struct LocalSharpeningKernel {
    // The four 256 x 256 sharpening tables one after the other (row = the
    // pixel's channel mean, column = the 3x3 mean), followed by
    // kLocalKernelReadSlack readable bytes.
    const uint8_t* tables = nullptr;
    // Hue masks of the zones of tables 0, 1 and 2.
    const uint32_t* masks[3] = {nullptr, nullptr, nullptr};
    // The three masks as one byte per colour-difference pair (entry u x 256
    // + v, bit z from mask z), followed by kLocalKernelReadSlack readable
    // bytes; only the 256-bit form reads it, and may be null without it.
    const uint8_t* zoneBits = nullptr;
    int32_t windowLow[3] = {0, 0, 0};  // channel-sum windows of the zones
    int32_t windowHigh[3] = {0, 0, 0};
    int32_t t1 = 0;                     // channel sums up to t1 become their 3x3 means
    int32_t t2 = 0;                     // channel sums above t1 up to t2 stay
    const uint8_t* division = nullptr;  // round(i / 9), kDivisionTableBytes entries
};

// Bytes of the zone-bit table (without the read slack).
constexpr int kZoneBitEntries = 256 * 256;

// Fills the zone-bit table from the three masks.
void BuildZoneBits(const uint32_t* const masks[3], uint8_t* bits);

// True when `path` runs the 256-bit form on this processor (and so needs
// the zone bits).
bool LocalKernelUsesWide(KernelPath path);

// Output columns 1 .. w - 2 of the line into out[n] (columns 0 and w - 1
// are not written). above, line and below are three channel lines of w
// bytes each; `sums` holds three 16-bit lines of at least w entries.
void SharpenLocalLine(const LocalSharpeningKernel& k, const uint8_t* const above[3],
                      const uint8_t* const line[3], const uint8_t* const below[3], uint16_t* const sums[3],
                      uint8_t* const out[3], int32_t w, KernelPath path = KernelPath::Wide);

// As SharpenLocalLine, the results stored straight into a pixel-interleaved
// row (`pixels` at the first colour byte of column 0, pixels of `step` = 3
// or 4 bytes, as for MergePixelRow): the colour bytes of columns 1 .. w - 2
// are written, every other byte keeps its value. `out` is work space of
// three lines of w bytes for the columns the vector form leaves. The pixel
// row must not be one of the input lines.
void SharpenLocalPixels(const LocalSharpeningKernel& k, const uint8_t* const above[3],
                        const uint8_t* const line[3], const uint8_t* const below[3], uint16_t* const sums[3],
                        uint8_t* const out[3], uint8_t* pixels, int32_t step, int32_t w,
                        KernelPath path = KernelPath::Wide);

// Row copies between a pixel-interleaved image row and three channel lines
// (pixels of `step` = 3 or 4 bytes; `pixels` points at the pixel's first
// colour byte, so alpha may come first or last). The vector forms move
// sixteen pixels at a time through byte shuffles (the AVX2 target, chosen
// for KernelPath::Wide) and give the reference's bytes.
//
// lines[n][x] = pixels[x * step + n] for columns 0 .. w - 1; reads no byte
// outside those pixels' colour bytes and the alpha bytes between them.
void SplitPixelRow(const uint8_t* pixels, int32_t step, uint8_t* const lines[3], int32_t w,
                   KernelPath path = KernelPath::Wide);
// pixels[x * step + n] = lines[n][x] for columns from .. to - 1; every
// other byte (alpha, columns outside the range) keeps its value.
void MergePixelRow(const uint8_t* const lines[3], uint8_t* pixels, int32_t step, int32_t from, int32_t to,
                   KernelPath path = KernelPath::Wide);
