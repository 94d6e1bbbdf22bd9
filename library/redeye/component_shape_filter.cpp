/*
 * Removes the 4-connected components of a bit plane whose shape fails a ComponentLimits record, by
 * scanning the plane for unvisited set pixels and growing one component from each. Growth and the
 * erasing fill share stack A of the labeling context, which holds (row, word, bit) triples and is
 * reset to top -1 before each use. PruneComponentsByShape stops growth early once the area or both
 * extents are already too large. FilterComponentsByShape grows whole components and hands the kept
 * ones to the neck splitting. Rejected components are erased from the source plane by a run-based
 * fill from their seed.
 */
#include "redeye/component_shape_filter.h"

#include <algorithm>
#include <cmath>

#include "redeye/neck_splitting.h"
#include "redeye/red_eye_exceptions.h"

namespace {

// A triple is taken from a stack only with this much room left.
constexpr int32_t kStackHeadroom = 99;

// Pre-increments top, so an empty stack has top -1 and one triple leaves it at 2; each value is
// truncated to uint16.
inline void Push(AE_WorkStack& s, int32_t row, int32_t word, int32_t bit) {
    s.entries[++s.top] = static_cast<uint16_t>(row);
    s.entries[++s.top] = static_cast<uint16_t>(word);
    s.entries[++s.top] = static_cast<uint16_t>(bit);
}

// Pushes are unchecked, so this check before each pop must leave room for what one step may push;
// it throws CAE_RERStackException when fewer than 99 entries remain.
inline void CheckHeadroom(const AE_WorkStack& s) {
    if (s.top + kStackHeadroom >= s.capacity) throw CAE_RERStackException("stack overflow");
}

// Reads back in reverse push order: bit, then word, then row.
inline void Pop(AE_WorkStack& s, int32_t& row, int32_t& word, int32_t& bit) {
    bit = s.entries[s.top--];
    word = s.entries[s.top--];
    row = s.entries[s.top--];
}

// Starts the bounding box at the seed pixel, whose column is word * 32 + bit (word 2, bit 5 gives
// column 69).
void ResetStatistics(AE_RegionLabeling& ctx, int32_t row, int32_t word, int32_t bit) {
    ctx.area = ctx.perimeter = 0;
    ctx.rowSum = ctx.colSum = 0;
    ctx.minRow = ctx.maxRow = row;
    ctx.minCol = ctx.maxCol = word * 32 + bit;
}

// Erases the component through the seed from the source plane.
void EraseFromSeed(AE_RegionLabeling& ctx, int32_t row, int32_t word, int32_t bit) {
    // The loop runs while at least one triple is on the stack (top 2 or more); each step may push
    // further runs, and the fill ends when none remain.
    AE_WorkStack& s = ctx.stackA;
    s.top = -1;
    CheckHeadroom(s);
    Push(s, row, word, bit);
    while (s.top > 0) {
        CheckHeadroom(s);
        int32_t r, w, b;
        Pop(s, r, w, b);
        EraseComponent(ctx, r, w, b);
    }
}

// Calls seed(row, word, bit) for every set source bit not yet visited, in
// scan order over rows 1 .. height - 2 and the columns of the plane.
template <class Seed>
void ScanSeeds(const AE_RegionLabeling& ctx, const AE_BitPlane& plane, const AE_BitPlane& visited,
               Seed&& seed) {
    // Bits of the last word beyond the plane's width are masked out: for width 70, lastWord is 2,
    // lastBits 6 and lastMask 0x3F.
    const int32_t lastWord = (plane.width - 1) >> 5;
    const int32_t lastBits = plane.width - 32 * lastWord;  // 1 .. 32
    const uint32_t lastMask = lastBits == 32 ? 0xFFFFFFFFu : (1u << lastBits) - 1u;
    (void)ctx;
    // The first and last rows are skipped.
    for (int32_t row = 1; row < plane.height - 1; ++row) {
        const uint32_t* line = plane.Line(row);
        const uint32_t* seen = visited.Line(row);
        for (int32_t word = 0; word <= lastWord; ++word) {
            const uint32_t mask = word == lastWord ? lastMask : 0xFFFFFFFFu;
            // These are set pixels that are not yet visited and lie inside the width; the lowest
            // one becomes the seed.
            uint32_t open = line[word] & ~seen[word] & mask;
            while (open != 0) {
                seed(row, word, __builtin_ctz(open));
                // Re-read after each call, so pixels the call erased or marked visited are not
                // seeded again.
                open = line[word] & ~seen[word] & mask;
            }
        }
    }
}

// Saturates, so a limit above INT32_MAX such as 0xFFFFFFFF becomes 2147483647 rather than a
// negative value.
int32_t ClampToInt32(uint32_t v) { return static_cast<int32_t>(std::min<uint32_t>(v, INT32_MAX)); }

}  // namespace

bool ComponentWithinLimits(const AE_RegionLabeling& ctx, const ComponentLimits& limits) {
    // Extents come from the bounding box. A 5 x 5 box with area 20 has elongation 25 / 20 = 1.25.
    // Circularity is perimeter / (2 sqrt(pi)) / sqrt(area), which is 1 for an ideal disc with
    // perimeter 2 pi r and area pi r^2.
    const uint32_t h = static_cast<uint32_t>(ctx.maxRow - ctx.minRow + 1);
    const uint32_t w = static_cast<uint32_t>(ctx.maxCol - ctx.minCol + 1);
    const uint32_t area = static_cast<uint32_t>(ctx.area);
    const float big = static_cast<float>(std::max(h, w));
    float elongation = big * big / static_cast<float>(area);
    const double circularity = static_cast<double>(static_cast<float>(ctx.perimeter) / 3.5449078f) /
                               std::sqrt(static_cast<double>(area));
    float aspect = limits.maxAspect;
    // Setting the elongation to the upper limit makes that test pass whenever minElongation <=
    // maxElongation.
    if (area < 10) {
        aspect *= 2.0f;
        elongation = limits.maxElongation;
    }
    const float fh = static_cast<float>(h), fw = static_cast<float>(w);
    // Only one of the two extents has to lie in range.
    const bool extentOk =
        (limits.minExtent <= h && h <= limits.maxExtent) || (limits.minExtent <= w && w <= limits.maxExtent);
    // The aspect tests bound h / w from both sides: with h 4, w 10 and maxAspect 2, the test 10 <=
    // 8 fails.
    return limits.minArea <= area && area <= limits.maxArea && extentOk && fw <= aspect * fh &&
           fh <= aspect * fw && fh * limits.minAspect <= fw && limits.minAspect * fw <= fh &&
           limits.minElongation <= elongation && elongation <= limits.maxElongation &&
           circularity <= static_cast<double>(limits.maxCircularity);
}

void EraseComponent(AE_RegionLabeling& ctx, int32_t row, int32_t word, int32_t bit) {
    const int32_t wpl = ctx.wordsPerLine;
    uint32_t* line = ctx.source + static_cast<size_t>(row) * wpl;
    const uint32_t x = line[word];
    // A clear bit means another path already erased this pixel, so a pixel pushed twice is handled
    // once.
    if (((x >> bit) & 1u) == 0) return;
    // Widens the run only within this word; a run crossing a word boundary is continued by the
    // pushes below.
    int hi = bit, lo = bit;
    while (hi < 31 && ((x >> (hi + 1)) & 1u)) ++hi;
    while (lo > 0 && ((x >> (lo - 1)) & 1u)) --lo;
    // Builds the mask of bits lo .. hi: for x 0b01110 and bit 2, hi is 3, lo is 1, upTo is 0b1111
    // and mask is 0b1110.
    const uint32_t upTo = hi == 31 ? 0xFFFFFFFFu : (2u << hi) - 1u;
    const uint32_t mask = upTo & ~((1u << lo) - 1u);
    line[word] = x & ~mask;
    AE_WorkStack& s = ctx.stackA;
    // Continues the run into bit 0 of the next word, or bit 31 of the previous one, when those
    // bits are set.
    if (hi == 31 && (line[word + 1] & 1u)) Push(s, row, word + 1, 0);
    if (lo == 0 && word > 0 && (line[word - 1] >> 31)) Push(s, row, word - 1, 31);
    for (int32_t r : {row - 1, row + 1}) {
        uint32_t starts = ctx.source[static_cast<size_t>(r) * wpl + word] & mask;
        // Keeps only the lowest bit of each group under the run, so 0b01101100 becomes 0b00100100.
        // One pushed pixel per run is enough, because the step that pops it widens it again.
        starts &= ~(starts << 1);  // first pixel of every group
        while (starts != 0) {
            Push(s, r, word, __builtin_ctz(starts));
            starts &= starts - 1;
        }
    }
}

void PruneComponentsByShape(AE_RegionLabeling& ctx, const AE_BitPlane& plane, const AE_BitPlane& visited,
                            const ComponentLimits& limits) {
    // Sets the area limit and both extent limits of the early stop, saturated to int32.
    InitRegionLabeling(ctx, plane, &visited, ClampToInt32(limits.maxArea), ClampToInt32(limits.maxExtent),
                       ClampToInt32(limits.maxExtent));
    AE_WorkStack& s = ctx.stackA;
    ScanSeeds(ctx, plane, visited, [&](int32_t row, int32_t word, int32_t bit) {
        ResetStatistics(ctx, row, word, bit);
        s.top = -1;
        CheckHeadroom(s);
        Push(s, row, word, bit);
        bool doomed = false;
        while (s.top > 0) {
            // Stops growth once the area exceeds the limit, or both spans reach maxExtent (span =
            // extent - 1). Such a component fails ComponentWithinLimits whatever else it contains.
            if (ctx.area > ctx.areaLimit ||
                (ctx.maxRow - ctx.minRow >= ctx.heightLimit && ctx.maxCol - ctx.minCol >= ctx.widthLimit)) {
                doomed = true;
                break;
            }
            CheckHeadroom(s);
            int32_t r, w, b;
            Pop(s, r, w, b);
            GrowRunWithStatistics(ctx, r, w, b);
        }
        // The erasing fill follows the source bits alone, so it removes the whole component even
        // when growth stopped early with triples left; EraseFromSeed resets the stack first.
        if (doomed || !ComponentWithinLimits(ctx, limits)) EraseFromSeed(ctx, row, word, bit);
    });
}

void FilterComponentsByShape(AE_RegionLabeling& ctx, const AE_Image& image, const AE_BitPlane& plane,
                             const AE_BitPlane& visited, const ComponentLimits& limits, int32_t interleave,
                             int32_t alphaPosition) {
    InitRegionLabeling(ctx, plane, &visited, ClampToInt32(limits.maxArea), ClampToInt32(limits.maxExtent),
                       ClampToInt32(limits.maxExtent));
    ScanSeeds(ctx, plane, visited, [&](int32_t row, int32_t word, int32_t bit) {
        // Growth here runs to completion, with no early stop.
        ctx.stackA.top = -1;
        GrowRegionWithStatistics(ctx, row, word, bit);
        // Kept components go to the neck splitting with their bounding box and seed; the others
        // are erased.
        if (ComponentWithinLimits(ctx, limits))
            SplitComponentAtNecks(ctx, image, plane, ctx.minRow, ctx.maxRow, ctx.minCol, ctx.maxCol,
                                  static_cast<uint16_t>(row), static_cast<uint16_t>(word),
                                  static_cast<uint16_t>(bit), interleave, alphaPosition);
        else
            EraseFromSeed(ctx, row, word, bit);
    });
}
