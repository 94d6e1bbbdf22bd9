/*
 * Grows a seed's 4-connected region into dest with the labelling fill. A guard saves the context's
 * limits, words per line and plane pointers and writes them back on every exit, throws included.
 * The seed goes onto stack A as a row, word, bit triple. Each popped triple is handed to
 * FloodFillFromSeed, which pushes further triples until the stack empties.
 */
#include "redeye/grow_red_region.h"

#include "redeye/red_eye_exceptions.h"

namespace {

// One fill step pushes at most 102 entries.
constexpr int32_t kGrowHeadroom = 102;

}  // namespace

void GrowRedRegion(AE_RegionLabeling& ctx, const AE_BitPlane& source, const AE_BitPlane& dest,
                   int32_t seedRow, int32_t seedCol) {
    struct Restore {
        AE_RegionLabeling& c;
        int32_t area, width, height, wpl;
        uint32_t *source, *visited;
        ~Restore() {
            c.areaLimit = area, c.widthLimit = width, c.heightLimit = height, c.wordsPerLine = wpl;
            c.source = source, c.visited = visited;
        }
    } restore{ctx, ctx.areaLimit, ctx.widthLimit, ctx.heightLimit, ctx.wordsPerLine, ctx.source, ctx.visited};

    InitRegionLabeling(ctx, source, &dest, source.width * source.height, source.height, source.width);
    AE_WorkStack& stack = ctx.stackA;
    stack.top = -1;
    // The cleared frame keeps every step inside the plane; a seed on it or
    // beyond it has no region.
    if (seedRow < 1 || seedRow >= source.height - 1 || seedCol < 1 || seedCol >= source.width - 1) return;
    if (stack.capacity < 3) throw CAE_RERStackException("stack overflow");
    stack.entries[++stack.top] = static_cast<uint16_t>(seedRow);
    // A column splits into its 32-bit word and the bit within it, e.g. column 37 is word 1, bit 5.
    stack.entries[++stack.top] = static_cast<uint16_t>(seedCol >> 5);
    stack.entries[++stack.top] = static_cast<uint16_t>(seedCol & 31);
    while (stack.top >= 0) {
        // Triples are pushed row first, so they pop bit, word, row.
        const int32_t bit = stack.entries[stack.top--];
        const int32_t word = stack.entries[stack.top--];
        const int32_t row = stack.entries[stack.top--];
        if (stack.top + kGrowHeadroom >= stack.capacity) throw CAE_RERStackException("stack overflow");
        FloodFillFromSeed(ctx, stack, row, word, bit);
    }
}
