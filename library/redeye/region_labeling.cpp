/*
 * Labels 4-connected regions of a bit plane with explicit stacks instead of recursion. Each step
 * takes one (row, word, bit) triple, widens it to the run of unvisited source pixels in that
 * 32-bit word, marks the run visited and pushes one triple for each neighbouring stretch.
 * InitRegionLabeling must run first: it clears the plane's border so that steps can read
 * neighbouring words and rows without bounds checks. The statistics variant also adds area,
 * perimeter, index sums and bounds, and IsolateCluster reuses the plain fill on stack B to copy
 * one region.
 */
#include "redeye/region_labeling.h"

#include <cstring>

#include "redeye/red_eye_allocation.h"
#include "redeye/red_eye_exceptions.h"

namespace {

// One fill step pushes at most 102 entries (two sideways triples and 16
// stretches above and below); a triple is taken only with this much room.
constexpr int32_t kStackHeadroom = 99;

int AllocateStack(AE_WorkStack& stack, const AE_BitPlane& plane) {
    // Three entries per 32 pixels, formed in 64 bits: a 64 x 64 plane gives 4096 x 3 / 32 = 384
    // entries.
    const int64_t n = int64_t{plane.width} * int64_t{plane.height} * 3 / 32;
    void* block = nullptr;
    if (n > 0 && n <= INT32_MAX) block = AllocateRedEyeBlock(static_cast<size_t>(n) * sizeof(uint16_t));
    // The old block is freed even when the allocation failed; the stack then has a null pointer
    // and capacity 0, and top keeps its value.
    FreeRedEyeBlock(stack.entries);
    stack.entries = static_cast<uint16_t*>(block);
    stack.capacity = block != nullptr ? static_cast<int32_t>(n) : 0;
    return block != nullptr ? 0 : -1;
}

void FreeStack(AE_WorkStack& stack) {
    FreeRedEyeBlock(stack.entries);
    stack.entries = nullptr;
    stack.top = -1;
    stack.capacity = 0;
}

// Entries are pushed as row, word, bit, so FillLoop pops the bit first; each value is cut to 16
// bits.
inline void Push(AE_WorkStack& s, int32_t row, int32_t word, int32_t bit) {
    s.entries[++s.top] = static_cast<uint16_t>(row);
    s.entries[++s.top] = static_cast<uint16_t>(word);
    s.entries[++s.top] = static_cast<uint16_t>(bit);
}

// Bits lo..hi of a word.
inline uint32_t RunMask(int lo, int hi) {
    // Example: lo 2, hi 4 gives (2 << 4) - 1 = 0x1F, and removing bits 0 and 1 leaves 0x1C; hi 31
    // takes every bit from lo upwards.
    const uint32_t upTo = hi == 31 ? 0xFFFFFFFFu : (2u << hi) - 1u;
    return upTo & ~((1u << lo) - 1u);
}

// The shared step; Stats adds the statistics and perimeter.
template <bool Stats>
void FillStep(AE_RegionLabeling& ctx, AE_WorkStack& stack, int32_t row, int32_t word, int32_t bit) {
    const int32_t wpl = ctx.wordsPerLine;
    const uint32_t* src = ctx.source + static_cast<size_t>(row) * wpl;
    uint32_t* vis = ctx.visited + static_cast<size_t>(row) * wpl;
    const uint32_t avail = src[word] & ~vis[word];
    // A seed that is already visited or not set ends the step with nothing pushed, so duplicate
    // triples on the stack are harmless.
    if (((avail >> bit) & 1u) == 0) return;
    int hi = bit, lo = bit;
    while (hi < 31 && ((avail >> (hi + 1)) & 1u)) ++hi;
    while (lo > 0 && ((avail >> (lo - 1)) & 1u)) --lo;
    const uint32_t mask = RunMask(lo, hi);
    vis[word] |= mask;

    int32_t perimeter = 0;
    // A run that reaches bit 31 continues in bit 0 of the next word. That pixel is pushed when it
    // is set and unvisited, and counted as a side when it is unset. The next word exists because
    // the border clearing keeps runs in the last word below bit 31.
    if (hi < 31) {
        ++perimeter;
    } else if ((vis[word + 1] & 1u) == 0) {
        if (src[word + 1] & 1u)
            Push(stack, row, word + 1, 0);
        else
            ++perimeter;
    }
    // The left side works the same way; column 0 is cleared, so no run in word 0 starts at bit 0.
    if (lo > 0) {
        ++perimeter;
    } else if ((vis[word - 1] >> 31) == 0) {
        if (src[word - 1] >> 31)
            Push(stack, row, word - 1, 31);
        else
            ++perimeter;
    }

    // Rows row - 1 and row + 1 always exist because the first and last lines are cleared.
    for (int32_t r : {row - 1, row + 1}) {
        const uint32_t s = ctx.source[static_cast<size_t>(r) * wpl + word];
        const uint32_t v = ctx.visited[static_cast<size_t>(r) * wpl + word];
        uint32_t starts = s & ~v & mask;
        // Keeps each bit whose lower neighbour is not set, so one triple is pushed per stretch;
        // that triple's own step widens it past the run's ends.
        starts &= ~(starts << 1);  // first pixel of every stretch
        while (starts != 0) {
            const int b = __builtin_ctz(starts);
            Push(stack, r, word, b);
            starts &= starts - 1;
        }
        perimeter += __builtin_popcount(mask & ~s);
    }

    if (Stats) {
        const int32_t col0 = word * 32 + lo, col1 = word * 32 + hi;
        const int32_t length = hi - lo + 1;
        ctx.area += length;
        ctx.perimeter += perimeter;
        ctx.rowSum += int64_t{row} * length;
        // The columns col0..col1 sum to (col0 + col1) x length / 2, which is exact because the
        // product is always even: columns 34..37 give 71 x 4 / 2 = 142.
        ctx.colSum += (uint64_t{static_cast<uint32_t>(col0 + col1)} * static_cast<uint32_t>(length)) / 2u;
        if (row < ctx.minRow) ctx.minRow = row;
        if (row > ctx.maxRow) ctx.maxRow = row;
        if (col0 < ctx.minCol) ctx.minCol = col0;
        if (col1 > ctx.maxCol) ctx.maxCol = col1;
    }
}

template <bool Stats>
void FillLoop(AE_RegionLabeling& ctx, AE_WorkStack& stack, int32_t row, int32_t word, int32_t bit) {
    // A pop is refused when fewer than 100 entries are free, so at least 102 remain after it,
    // enough for one step's pushes.
    if (stack.top + 3 + kStackHeadroom >= stack.capacity) throw CAE_RERStackException("stack overflow");
    Push(stack, row, word, bit);
    while (stack.top > 0) {
        if (stack.top + kStackHeadroom >= stack.capacity) throw CAE_RERStackException("stack overflow");
        const int32_t b = stack.entries[stack.top--];
        const int32_t w = stack.entries[stack.top--];
        const int32_t r = stack.entries[stack.top--];
        FillStep<Stats>(ctx, stack, r, w, b);
    }
}

}  // namespace

AE_RegionLabeling::AE_RegionLabeling() {
    for (int k = 0; k < 32; ++k) bit[k] = 1u << k;
}

AE_RegionLabeling::~AE_RegionLabeling() {
    FreeStack(stackA);
    FreeStack(stackB);
}

void CheckLabelPlaneSize(const AE_BitPlane& plane) {
    if (plane.height > kMaxLabelRows || plane.wordsPerLine > kMaxLabelWordsPerLine)
        throw CAE_RERException(
            RedEyeDetail("red-eye detection refused: an image of %d x %d pixels exceeds the 65535 rows and "
                         "65535 words per "
                         "line its region stacks address",
                         plane.width, plane.height));
}

int AllocateStackA(AE_RegionLabeling& ctx, const AE_BitPlane& plane) {
    return AllocateStack(ctx.stackA, plane);
}
int AllocateStackB(AE_RegionLabeling& ctx, const AE_BitPlane& plane) {
    return AllocateStack(ctx.stackB, plane);
}
void FreeStackA(AE_RegionLabeling& ctx) { FreeStack(ctx.stackA); }
void FreeStackB(AE_RegionLabeling& ctx) { FreeStack(ctx.stackB); }

int InitRegionLabeling(AE_RegionLabeling& ctx, const AE_BitPlane& source, const AE_BitPlane* visited,
                       int32_t areaLimit, int32_t heightLimit, int32_t widthLimit) {
    CheckLabelPlaneSize(source);
    ctx.wordsPerLine = source.wordsPerLine;
    ctx.source = source.bits;
    ctx.visited = visited != nullptr ? visited->bits : nullptr;
    if (visited != nullptr) ClearBitPlane(*visited);

    const int32_t wpl = source.wordsPerLine;
    const int32_t h = source.height, w = source.width;
    std::memset(source.Line(0), 0, sizeof(uint32_t) * wpl);
    std::memset(source.Line(h - 1), 0, sizeof(uint32_t) * wpl);
    const int32_t lastWord = (w - 1) >> 5;
    // Example: width 40 gives lastWord 1 and keep 0x7F, which keeps columns 32..38 and clears
    // column 39 and the bits above it.
    const uint32_t keep = (1u << ((w - 1) & 31)) - 1u;  // bits before column width - 1
    for (int32_t r = 1; r < h - 1; ++r) {
        uint32_t* line = source.Line(r);
        line[0] &= ~1u;
        line[lastWord] &= keep;
    }
    ctx.areaLimit = areaLimit;
    ctx.widthLimit = widthLimit;
    ctx.heightLimit = heightLimit;
    return 0;
}

void GrowRunWithStatistics(AE_RegionLabeling& ctx, int32_t row, int32_t word, int32_t bit) {
    FillStep<true>(ctx, ctx.stackA, row, word, bit);
}

void FloodFillFromSeed(AE_RegionLabeling& ctx, AE_WorkStack& stack, int32_t row, int32_t word, int32_t bit) {
    FillStep<false>(ctx, stack, row, word, bit);
}

void GrowRegionWithStatistics(AE_RegionLabeling& ctx, int32_t row, int32_t word, int32_t bit) {
    // Statistics restart at the seed. Stack A's top is not reset here; ForEachNewRegion does that
    // before each call.
    ctx.area = ctx.perimeter = ctx.rowSum = ctx.colSum = 0;
    ctx.minRow = ctx.maxRow = row;
    ctx.minCol = ctx.maxCol = word * 32 + bit;
    FillLoop<true>(ctx, ctx.stackA, row, word, bit);
}

void FloodFillRegion(AE_RegionLabeling& ctx, AE_WorkStack& stack, int32_t row, int32_t word, int32_t bit) {
    FillLoop<false>(ctx, stack, row, word, bit);
}

void IsolateCluster(AE_RegionLabeling& ctx, const AE_BitPlane& source, const AE_BitPlane& label,
                    const AE_BitPlane& dest, int32_t rowOffset, int32_t colOffset, int32_t row, int32_t word,
                    int32_t bit) {
    const int32_t areaLimit = ctx.areaLimit, widthLimit = ctx.widthLimit, heightLimit = ctx.heightLimit;
    const int32_t wordsPerLine = ctx.wordsPerLine;
    uint32_t* const savedSource = ctx.source;
    uint32_t* const savedVisited = ctx.visited;
    // Restores the caller's limits, plane pointers and words per line on return, and also when a
    // fill throws.
    struct Restore {
        AE_RegionLabeling& c;
        int32_t a, w, h, wpl;
        uint32_t *s, *v;
        ~Restore() {
            c.areaLimit = a, c.widthLimit = w, c.heightLimit = h, c.wordsPerLine = wpl;
            c.source = s, c.visited = v;
        }
    } restore{ctx, areaLimit, widthLimit, heightLimit, wordsPerLine, savedSource, savedVisited};

    // This clears `label` and the source's border, so after the fill label holds exactly the
    // seed's region.
    InitRegionLabeling(ctx, source, &label, source.width * source.height, source.height, source.width);
    ctx.stackB.top = -1;
    FloodFillRegion(ctx, ctx.stackB, row, word, bit);

    // With the same geometry and no offset a plain copy is enough; otherwise dest pixels that map
    // outside label stay clear.
    if (rowOffset == 0 && colOffset == 0 && dest.width == label.width && dest.height == label.height) {
        CopyBitPlane(label, dest);
        return;
    }
    ClearBitPlane(dest);
    for (int32_t r = 0; r < dest.height; ++r) {
        const int32_t lr = r + rowOffset;
        if (lr < 0 || lr >= label.height) continue;
        for (int32_t c = 0; c < dest.width; ++c) {
            const int32_t lc = c + colOffset;
            if (lc >= 0 && lc < label.width && label.Get(lr, lc)) dest.Set(r, c);
        }
    }
}
