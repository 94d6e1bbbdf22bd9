// Region labelling on bit planes: the context that grows 4-connected regions
// run by run (32 pixels per word) with two explicit stacks of (row, word,
// bit) triples instead of recursion, the fills that use it, and the copy of
// one region into a plane of its own.
#pragma once

#include <cstdint>

#include "redeye/bit_plane.h"

// Largest plane a labelling context addresses: rows and word indices travel
// as unsigned 16-bit stack entries.
constexpr int32_t kMaxLabelRows = 65535;
constexpr int32_t kMaxLabelWordsPerLine = 65535;

// An explicit stack of unsigned 16-bit entries; top is the index of the last
// entry (-1 when empty).
struct AE_WorkStack {
    uint16_t* entries = nullptr;
    int32_t top = -1;
    int32_t capacity = 0;
};

struct AE_RegionLabeling {
    uint32_t bit[32] = {};  // bit[k] = 2^k
    int32_t areaLimit = 0;
    int32_t widthLimit = 0;
    int32_t heightLimit = 0;
    // Statistics of the region grown last by the fill with statistics.
    int32_t area = 0;
    int32_t perimeter = 0;  // pixel sides bordering a pixel outside the source
    int32_t minRow = 0;
    int32_t maxRow = 0;
    int32_t minCol = 0;
    int32_t maxCol = 0;
    // Sums of the row and column indices of all pixels; 64 bits, as a region
    // of a large image overflows 32.
    int64_t rowSum = 0;
    int64_t colSum = 0;
    int32_t wordsPerLine = 0;
    uint32_t* source = nullptr;
    uint32_t* visited = nullptr;
    AE_WorkStack stackA;  // the fill with statistics, the correction's growth
    AE_WorkStack stackB;  // the plain fill

    AE_RegionLabeling();
    ~AE_RegionLabeling();
    AE_RegionLabeling(const AE_RegionLabeling&) = delete;
    AE_RegionLabeling& operator=(const AE_RegionLabeling&) = delete;
};

// Throws CAE_RERException with a plain text when the plane has more rows or
// words per line than the 16-bit stack entries can hold.
void CheckLabelPlaneSize(const AE_BitPlane& plane);

// Smallest side the stacks are sized for: a small image still needs the
// fills' headroom of about a hundred entries.
constexpr int32_t kMinStackSide = 64;

// Stacks sized for `plane`: (width x height x 3) / 32 entries, computed in 64
// bits. 0, or -1 (capacity 0, top unchanged) when the memory is not available
// or the count does not fit a 32-bit capacity.
int AllocateStackA(AE_RegionLabeling& ctx, const AE_BitPlane& plane);
int AllocateStackB(AE_RegionLabeling& ctx, const AE_BitPlane& plane);
// Releases the stack; pointer null, top -1, capacity 0 (also for a stack
// that was never allocated).
void FreeStackA(AE_RegionLabeling& ctx);
void FreeStackB(AE_RegionLabeling& ctx);

// Prepares fills of `source`: clears its first and last lines, column 0 and
// everything from column width - 1 to the end of that word, so no set pixel
// touches the border; clears `visited` (may be null) and keeps the limits.
int InitRegionLabeling(AE_RegionLabeling& ctx, const AE_BitPlane& source, const AE_BitPlane* visited,
                       int32_t areaLimit, int32_t heightLimit, int32_t widthLimit);

// One step of the run-based fill: the run of source pixels not yet visited
// through (row, word, bit), marked visited, its neighbours pushed onto
// `stack`. The statistics variant also updates the region statistics.
void GrowRunWithStatistics(AE_RegionLabeling& ctx, int32_t row, int32_t word, int32_t bit);
void FloodFillFromSeed(AE_RegionLabeling& ctx, AE_WorkStack& stack, int32_t row, int32_t word, int32_t bit);

// The whole fill from a seed: with statistics on stack A (statistics reset
// first), or plain on `stack`. Throws CAE_RERStackException "stack overflow"
// when fewer than 100 free entries remain before a triple is taken.
void GrowRegionWithStatistics(AE_RegionLabeling& ctx, int32_t row, int32_t word, int32_t bit);
void FloodFillRegion(AE_RegionLabeling& ctx, AE_WorkStack& stack, int32_t row, int32_t word, int32_t bit);

// Grows, with statistics, every region of the plane being filled that is not
// yet visited, in raster order of its first pixel, and calls
// onRegion(row, word, bit) with that pixel after each; onRegion returns false
// to stop. Pixels onRegion clears from `source` are not grown again.
template <typename OnRegion>
void ForEachNewRegion(AE_RegionLabeling& ctx, const AE_BitPlane& source, const AE_BitPlane& visited,
                      OnRegion onRegion) {
    const int32_t lastWord = (source.width - 1) >> 5;
    for (int32_t row = 1; row < source.height - 1; ++row) {
        const uint32_t* line = source.Line(row);
        const uint32_t* seen = visited.Line(row);
        for (int32_t word = 0; word <= lastWord; ++word) {
            uint32_t open = line[word] & ~seen[word];
            while (open != 0) {
                const int32_t bit = __builtin_ctz(open);
                ctx.stackA.top = -1;
                GrowRegionWithStatistics(ctx, row, word, bit);
                if (!onRegion(row, word, bit)) return;
                open = line[word] & ~seen[word];
            }
        }
    }
}

// Writes into `dest` the 4-connected region of `source` holding the seed,
// using `label` as the visited plane: dest(r, c) = label(r + rowOffset,
// c + colOffset). The context's limits, plane pointers and words per line are
// restored afterwards.
void IsolateCluster(AE_RegionLabeling& ctx, const AE_BitPlane& source, const AE_BitPlane& label,
                    const AE_BitPlane& dest, int32_t rowOffset, int32_t colOffset, int32_t row, int32_t word,
                    int32_t bit);
