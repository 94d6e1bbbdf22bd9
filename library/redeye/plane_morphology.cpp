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
void HorizontalRow(const uint32_t* row, int32_t last, int32_t width, uint32_t* out) {
    const int32_t lastBit = (width - 1) & 31;
    const uint32_t inside = lastBit == 31 ? 0xFFFFFFFFu : (2u << lastBit) - 1u;
    const bool edgeSet = (row[last] >> lastBit) & 1u;
    for (int32_t w = 0; w <= last; ++w) {
        uint32_t x = row[w];
        if (w == last) x = (x & inside) | (edgeSet ? ~inside : 0u);
        uint32_t prev, next;
        if (w > 0) {
            prev = row[w - 1] >> 31;
        } else {
            prev = x & 1u;  // column 0 is its own left neighbour
        }
        if (w < last) {
            next = row[w + 1] << 31;
        } else {
            next = x & 0x80000000u;  // beyond the last word: the edge bit itself
        }
        const uint32_t left = (x << 1) | prev, right = (x >> 1) | next;
        out[w] = Dilate ? (x | left | right) : (x & left & right);
    }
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
