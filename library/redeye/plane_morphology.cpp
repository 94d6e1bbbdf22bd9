#include "redeye/plane_morphology.h"

#include <cstring>

#include "redeye/red_eye_allocation.h"
#include "redeye/red_eye_exceptions.h"

namespace {

// Row buffers of the step, released on every way out.
struct RowBuffers {
    uint32_t* block = nullptr;
    explicit RowBuffers(int32_t words, int32_t wordsPerLine) {
        block =
            static_cast<uint32_t*>(AllocateRedEyeBlock(sizeof(uint32_t) * 3 * static_cast<size_t>(words)));
        if (block == nullptr)
            throw CAE_RERMemoryException(
                RedEyeDetail("out of memory allocating unsigned int buffer of dimension %d", wordsPerLine));
    }
    ~RowBuffers() { FreeRedEyeBlock(block); }
    RowBuffers(const RowBuffers&) = delete;
    RowBuffers& operator=(const RowBuffers&) = delete;
};

// Horizontal 3-pixel OR or AND of one row into `out` (words 0 .. last). The
// bits after the last column stand for the last pixel, so they never change
// a result inside the plane.
template <bool Dilate>
inline uint32_t Combine(uint32_t x, uint32_t prev, uint32_t next) {
    const uint32_t left = (x << 1) | prev, right = (x >> 1) | next;
    return Dilate ? (x | left | right) : (x & left & right);
}

// Horizontal 3-pixel OR or AND of one row into `out` (words 0 .. last). The
// bits after the last column stand for the last pixel, so they never change
// a result inside the plane. The first and last words are done apart so
// that the words between need no tests.
template <bool Dilate>
void HorizontalRow(const uint32_t* row, int32_t last, int32_t width, uint32_t* out) {
    const int32_t lastBit = (width - 1) & 31;
    const uint32_t inside = lastBit == 31 ? 0xFFFFFFFFu : (2u << lastBit) - 1u;
    const bool edgeSet = (row[last] >> lastBit) & 1u;
    const uint32_t lastWord = (row[last] & inside) | (edgeSet ? ~inside : 0u);
    if (last == 0) {
        // Column 0 is its own left neighbour; beyond the word, the edge bit.
        out[0] = Combine<Dilate>(lastWord, lastWord & 1u, lastWord & 0x80000000u);
        return;
    }
    out[0] = Combine<Dilate>(row[0], row[0] & 1u, row[1] << 31);
    for (int32_t w = 1; w < last; ++w) out[w] = Combine<Dilate>(row[w], row[w - 1] >> 31, row[w + 1] << 31);
    out[last] = Combine<Dilate>(lastWord, row[last - 1] >> 31, lastWord & 0x80000000u);
}

template <bool Dilate>
void Morph(const AE_BitPlane& plane) {
    if (plane.bits == nullptr || plane.width <= 0 || plane.height <= 0) return;
    const int32_t last = (plane.width - 1) >> 5, words = last + 1;
    RowBuffers buffers(words, plane.wordsPerLine);
    uint32_t* above = buffers.block;
    uint32_t* cur = above + words;
    uint32_t* below = cur + words;
    const int32_t h = plane.height;
    HorizontalRow<Dilate>(plane.Line(0), last, plane.width, cur);
    std::memcpy(above, cur, sizeof(uint32_t) * words);  // the first row is its own upper neighbour
    for (int32_t r = 0; r < h; ++r) {
        if (r + 1 < h)
            HorizontalRow<Dilate>(plane.Line(r + 1), last, plane.width, below);
        else
            std::memcpy(below, cur, sizeof(uint32_t) * words);
        uint32_t* line = plane.Line(r);
        for (int32_t w = 0; w < words; ++w)
            line[w] = Dilate ? (above[w] | cur[w] | below[w]) : (above[w] & cur[w] & below[w]);
        uint32_t* t = above;
        above = cur;
        cur = below;
        below = t;
    }
}

}  // namespace

void DilatePlane(AE_RegionLabeling& /*ctx*/, const AE_BitPlane& plane) { Morph<true>(plane); }

void ErodePlane(AE_RegionLabeling& /*ctx*/, const AE_BitPlane& plane) { Morph<false>(plane); }
