// Building blocks of the noise reduction: the per-width line and row
// buffers, the running column sums of values and squares, and the box
// variance of one row.
#pragma once

#include <cstdint>

#include "analysis/aligned_memory.h"
#include "analysis/kernel_path.h"

// Line storage of the noise reduction for one padded width: eleven rings of
// 25 lines, nine single lines and spare lines (309 lines in all), and six
// int32 rows.  Everything is 16-byte aligned and the width is a multiple of
// 16, so that the line kernels run on whole vector blocks.
class NoiseReductionBuffers {
  public:
    static constexpr int kRingCount = 11;
    static constexpr int kRingLines = 25;
    static constexpr int kSingleLines = 9;
    static constexpr int kLinePointers = kRingCount * kRingLines + kSingleLines;  // 284
    static constexpr int kBlockLines = 309;
    static constexpr int kRows = 6;

    // 0 when the buffers are ready for `width` (or already were), -1 when an
    // allocation failed (the buffers are then absent, line width 0).
    int SetLineWidth(int32_t width);
    void Release();

    int32_t LineWidth() const { return lineWidth_; }
    uint8_t* RingLine(int ring, int index) const { return lines_[ring * kRingLines + index]; }
    uint8_t* SingleLine(int index) const { return lines_[kRingCount * kRingLines + index]; }
    uint8_t* const* Lines() const { return lines_; }
    int32_t* Row(int index) const { return rows_[index]; }

  private:
    int32_t lineWidth_ = 0;
    AlignedArray<uint8_t> lineBlock_;
    uint8_t* lines_[kLinePointers] = {};
    AlignedArray<int32_t> rowBlock_;
    int32_t* rows_[kRows] = {};
};

// sums[x] += line[x]; squares[x] += line[x]^2 for x < count (subtracting
// takes the same amounts away).  Together they keep vertical window sums
// while a window slides down the image.
void AddLineToColumnSums(int32_t* sums, int32_t* squares, const uint8_t* line, int32_t count,
                         KernelPath path = KernelPath::Wide);
void SubtractLineFromColumnSums(int32_t* sums, int32_t* squares, const uint8_t* line, int32_t count,
                                KernelPath path = KernelPath::Wide);

// Largest box radius whose window sums of byte values and squares stay
// within 32 bits.
constexpr int32_t kMaxBoxRadius = 89;

// Variance of the (2r + 1) x (2r + 1) box around every column, rounded:
// out[x] = trunc(q / N - (s / N)^2 + 0.5) with N = (2r + 1)^2 and s, q the
// sums of 2r + 1 column sums (first and last column repeated beyond the
// edges).  The column sums must cover 2r + 1 lines of bytes.  Returns false
// and writes nothing unless 0 <= r <= kMaxBoxRadius and count >= 2r + 1.
bool BoxVarianceRow(int32_t* out, const int32_t* sums, const int32_t* squares, int32_t count, int32_t radius,
                    KernelPath path = KernelPath::Wide);

// ---- line kernels of the noise-reduction filter ---------------------------------
//
// All work on 8-bit lines of `count` pixels.  The vector forms process 16
// (128-bit) or 32 (256-bit) pixels at a time with 16-bit sums that never
// exceed 65535 and give the same bytes as the scalar references.

// Weights of the wide (25-tap, sum 256) and narrow (9-tap, sum 128) low-pass.
extern const uint8_t kSmoothWeights25[25];
extern const uint8_t kSmoothWeights9[9];

// Luminance and colour differences of three channel lines:
// Y = (77 R + 150 G + 29 B + 128) >> 8,
// Cb = (min(128 B + 32896, 65535) - 43 R - 85 G) >> 8,
// Cr = (min(128 R + 32896, 65535) - 107 G - 21 B) >> 8.
void RgbToYccLine(const uint8_t* blue, const uint8_t* green, const uint8_t* red, uint8_t* y, uint8_t* cb,
                  uint8_t* cr, int32_t count, KernelPath path = KernelPath::Wide);
// The inverse, divisions truncating towards zero, clamped to 0..255:
// R = (64 Y + 90 Cr - 11488) / 64, G = (128 Y - 44 Cb - 91 Cr + 17344) / 128,
// B = (64 Y + 113 Cb - 14432) / 64.
void YccToRgbLine(uint8_t* blue, uint8_t* green, uint8_t* red, const uint8_t* y, const uint8_t* cb,
                  const uint8_t* cr, int32_t count, KernelPath path = KernelPath::Wide);

// In-place horizontal low-pass; the first and last pixel repeat beyond the
// ends.  `scratch` holds at least count + 32 bytes.
void HorizontalSmooth25(uint8_t* line, int32_t count, uint8_t* scratch, KernelPath path = KernelPath::Wide);
void HorizontalSmooth9(uint8_t* line, int32_t count, uint8_t* scratch, KernelPath path = KernelPath::Wide);
// Vertical low-pass over 25 (9) lines, oldest first, into `out`.
void VerticalSmooth25(const uint8_t* const* lines, uint8_t* out, int32_t count,
                      KernelPath path = KernelPath::Wide);
void VerticalSmooth9(const uint8_t* const* lines, uint8_t* out, int32_t count,
                     KernelPath path = KernelPath::Wide);

// Edge-aware smoothing towards the more similar of two neighbours p, q of a
// pixel c: m is p when |c - p| < |c - q|, else q; t = avg(p, q) & ~1,
// t = avg(m, t) & ~1, out = avg(c, t) with avg(a, b) = (a + b + 1) >> 1.
void EdgeAwareSmoothColumn(const uint8_t* centre, const uint8_t* above, const uint8_t* below, uint8_t* out,
                           int32_t count, KernelPath path = KernelPath::Wide);
// The same along the line with the neighbours at distance 1 (or 3 when
// `nearNeighbours` is 0), taken before the pass; the outermost pixels (one,
// or three) on each side keep their values.  `scratch` holds count bytes.
void EdgeAwareSmoothRow(uint8_t* line, int32_t count, int32_t nearNeighbours, uint8_t* scratch,
                        KernelPath path = KernelPath::Wide);

// Adds grain row `row` (mod 128) of three 128 x 128 tables (entries
// 128 + grain) to the lines of memory channels 0, 1, 2, clamped to 0..255;
// a monochrome line (flag >= 1) takes table 1 for all three channels.
void AddGrainLines(const uint8_t* tables, uint8_t* c0, uint8_t* c1, uint8_t* c2, int32_t count, int64_t row,
                   int32_t monochrome, KernelPath path = KernelPath::Wide);
