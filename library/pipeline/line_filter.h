// The enhancement line filter: the pass through which the analysis-based
// correction writes the corrected image. It applies the colour lookup table
// to a smoothed base layer of the image rather than to the pixels and adds
// each pixel's own detail back afterwards, so that the table's tone and
// colour changes do not amplify noise or fine texture; where the local
// contrast is high the smoothing fades out and edges keep their sharpness.
//
// The filter streams: it holds a ring of a few dozen lines, reads one input
// line and writes one output line per step, and handles pixel-, line- and
// plane-interleaved images. Source and destination may be the same buffer.
#pragma once

#include <cstddef>
#include <cstdint>

#include "analysis/aligned_memory.h"
#include "analysis/kernel_path.h"

struct AE_LineFilter {
    // Geometry and layout of the image being filtered.
    int64_t width = 0;
    int64_t height = 0;
    int64_t bytesPerLine = 0;
    int32_t layout = 0;         // AV_Interleave
    int32_t blurRadius = 1;     // g, 1..64
    int32_t crossDistance = 1;  // f, 1..64
    int32_t primingLines = 0;   // g + 2f + 1
    // Set by the core before InitAnalysisBuffers.
    float blurFactor = 3.0f;
    float crossFactor = 2.0f;
    float blendScale = 0.6f;
    int32_t rowStride = 0;
    int32_t lineCounter = 0;
    // Set by the analysis before FilterImageLines.
    const uint8_t* curves[3] = {nullptr, nullptr, nullptr};  // per channel in memory order
    const uint8_t* lut = nullptr;                 // 65 x 65 x 65 points of 4 bytes, applied trilinearly
    const uint8_t (*finalTable)[256] = nullptr;   // [brightest output][value]
    const uint8_t (*blendFirst)[256] = nullptr;   // [local range][input]
    const uint8_t (*blendSecond)[256] = nullptr;  // [local range][blurred]
    // Form of the line kernels (every form gives the same bytes; Scalar runs
    // the references throughout).
    KernelPath path = KernelPath::Wide;

    // Work memory, from InitAnalysisBuffers to FreeAnalysisBuffers.
    AlignedArray<uint8_t> buffer;
    AlignedArray<uint8_t> divisionTable;  // 512 g + 256 entries: round(s / (2g + 1))
};

// Radii for an image: g and f from the smaller side and the two radius
// factors, each 1..64, with 2f > g.
void LineFilterRadii(int64_t width, int64_t height, float blurFactor, float crossFactor, int32_t* blur,
                     int32_t* cross);

// Row stride of the filter's rings for an image width: the width rounded up
// to 16 bytes, moved off multiples of 2048 and 64 bytes.
int32_t LineFilterRowStride(int64_t width);

// Sets the filter up for an image: the number of priming lines, or -1 when
// the size is unusable or the work memory cannot be allocated (the filter
// then holds no buffer and must not run).
int32_t InitAnalysisBuffers(AE_LineFilter& filter, int64_t width, int64_t height, int64_t bytesPerLine,
                            int32_t layout);

// Releases the work memory and resets the line counter.
void FreeAnalysisBuffers(AE_LineFilter& filter);

// Filters the whole image from `source` into `destination` (the same size
// and layout; they may be the same buffer). alphaMode for pixel-interleaved
// images: 0 three bytes per pixel, 1 four with the alpha byte last, 2 four
// with it first; alpha bytes of the destination are not written. 0, or -1
// when the filter is not set up or lacks a table.
int32_t FilterImageLines(AE_LineFilter& filter, const uint8_t* source, uint8_t* destination,
                         int32_t alphaMode);

// One step of a (2r + 1) x (2r + 1) box mean: sumsOut = sumsIn + add -
// remove (16-bit), out = table[sumsOut], then out = table[horizontal window
// sum of out with the edge values repeated]. The table is the rounded
// division table[s] = (s + r) / (2r + 1) for s up to 255 x (2r + 1) (the
// vector form computes those quotients in place of looking them up);
// `scratch` holds n 16-bit values.
void WindowSumKernel(const uint8_t* add, const uint8_t* remove, uint16_t* sumsOut, const uint16_t* sumsIn,
                     uint8_t* out, const uint8_t* table, uint16_t* scratch, int32_t r, int32_t n,
                     KernelPath path = ZIRIDA_HAVE_SSE2 ? KernelPath::Vector : KernelPath::Scalar);

// Local range of one line: for every pixel the largest channel difference
// between the brightest and darkest of five blurred points, the pixel and
// its neighbours f to the left, right, above and below. `above`, `middle`
// and `below` are three channel rows each. Pixels closer than f to the left
// or right edge take the value of the first or last pixel that has all its
// neighbours; on lines narrower than 2f + 1 every point is moved inside.
void LocalRangeRow(const uint8_t* const above[3], const uint8_t* const middle[3],
                   const uint8_t* const below[3], int32_t f, int32_t n, uint8_t* range,
                   KernelPath path = ZIRIDA_HAVE_SSE2 ? KernelPath::Vector : KernelPath::Scalar);
