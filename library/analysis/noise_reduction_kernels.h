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
                         KernelPath path = KernelPath::Vector);
void SubtractLineFromColumnSums(int32_t* sums, int32_t* squares, const uint8_t* line, int32_t count,
                                KernelPath path = KernelPath::Vector);

// Largest box radius whose window sums of byte values and squares stay
// within 32 bits.
constexpr int32_t kMaxBoxRadius = 89;

// Variance of the (2r + 1) x (2r + 1) box around every column, rounded:
// out[x] = trunc(q / N - (s / N)^2 + 0.5) with N = (2r + 1)^2 and s, q the
// sums of 2r + 1 column sums (first and last column repeated beyond the
// edges).  The column sums must cover 2r + 1 lines of bytes.  Returns false
// and writes nothing unless 0 <= r <= kMaxBoxRadius and count >= 2r + 1.
bool BoxVarianceRow(int32_t* out, const int32_t* sums, const int32_t* squares, int32_t count, int32_t radius,
                    KernelPath path = KernelPath::Vector);
