/*
 * Walks and fills crack-code outlines on bit planes. TraceContour steps from pixel corner to pixel
 * corner, choosing each turn by testing the two pixels ahead, and records a 2-bit direction per
 * step. ContourToSpans replays such a chain and stores the column of each vertical step in the row
 * that edge borders, so sorted pairs of crossings bound the spans inside. PaintContour and
 * PaintChain both get row lists from MakeRowLists, build spans and set pixels. PaintContour holds
 * back pixels whose upper or lower neighbours are already set.
 */
#include "redeye/crack_chain.h"

#include <algorithm>
#include <new>

#include "redeye/red_eye_allocation.h"
#include "redeye/red_eye_exceptions.h"

namespace {

// Pixel offsets (column, row) from the current corner, by direction.
constexpr int32_t kAheadLeft[4][2] = {{0, -1}, {0, 0}, {-1, 0}, {-1, -1}};
// Directions follow kChainStepCol/Row: 0 right, 1 down, 2 left, 3 up. For each direction, the two
// tables give the pixel ahead on either side of the current corner.
constexpr int32_t kAheadRight[4][2] = {{0, 0}, {-1, 0}, {-1, -1}, {0, -1}};

inline bool PixelSet(const AE_BitPlane& p, int32_t col, int32_t row) {
    return col >= 0 && row >= 0 && col < p.width && row < p.height && p.Get(row, col);
}

}  // namespace

int TraceContour(const AE_BitPlane& plane, int32_t col, int32_t row, CrackChain& out,
                 ComponentContour* contour) {
    if (contour != nullptr) contour->area = 0.0f;
    int32_t x = col, y = row, d = 1;
    for (int32_t step = 0; step < kMaxTraceSteps; ++step) {
        // A set pixel ahead-right turns to d + 1, and a clear pixel ahead-left turns to d + 3;
        // otherwise the walk goes straight on. The turn comes before the step, so each recorded
        // code is the direction actually taken.
        if (PixelSet(plane, x + kAheadRight[d][0], y + kAheadRight[d][1]))
            d = (d + 1) & 3;
        else if (!PixelSet(plane, x + kAheadLeft[d][0], y + kAheadLeft[d][1]))
            d = (d + 3) & 3;
        if (contour != nullptr) {
            ContourPoint p;
            p.index = step;
            p.direction = static_cast<int8_t>(d);
            p.x = x - col;
            p.y = y - row;
            contour->points.push_back(std::move(p));
            // Adds the row offset times the horizontal step: right steps add and left steps
            // subtract, so the sign of the area follows the orientation of the walk.
            contour->area += static_cast<float>((y - row) * kChainStepCol[d]);
        }
        out.push_back(static_cast<uint8_t>(d));
        x += kChainStepCol[d];
        y += kChainStepRow[d];
        // The walk closes only on returning to the start corner. After kMaxTraceSteps the partial
        // chain stays in out and 1 is returned.
        if (x == col && y == row) return 0;
    }
    return 1;
}

RowLists MakeRowLists(int32_t rowCount) {
    try {
        // A negative count and a refused allocation both surface as the same memory exception.
        if (rowCount < 0 || !RedEyeAllocationAllowed()) throw std::bad_alloc();
        return RowLists(static_cast<size_t>(rowCount));
    } catch (const std::bad_alloc&) {
        throw CAE_RERMemoryException(
            RedEyeDetail("out of memory allocating span vector of dimension %d", rowCount));
    }
}

void ContourToSpans(RowLists& rows, int32_t rowCount, const CrackChain& chain, int32_t startCol,
                    int32_t startRow) {
    // Only rows present in both the count and the vector are cleared and written; crossings in
    // other rows are dropped.
    const int32_t n = std::min<int32_t>(rowCount, static_cast<int32_t>(rows.size()));
    for (int32_t i = 0; i < n; ++i) rows[i].clear();
    int32_t x = startCol, y = startRow;
    for (uint8_t code : chain) {
        switch (code & 3) {
            case 0:
                ++x;
                break;
            case 2:
                --x;
                break;
            // A down step records x in the row it leaves, and an up step records it in the row it
            // enters. Each vertical edge is thus logged in the row it borders, giving a closed
            // outline an even count per row.
            case 1:
                if (y >= 0 && y < n) rows[y].push_back(x);
                ++y;
                break;
            default:
                --y;
                if (y >= 0 && y < n) rows[y].push_back(x);
                break;
        }
    }
    for (int32_t i = 0; i < n; ++i) std::sort(rows[i].begin(), rows[i].end());
}

void PaintContour(const AE_BitPlane& plane, const CrackChain& chain, int32_t startCol, int32_t startRow,
                  int32_t rowCount) {
    RowLists rows = MakeRowLists(rowCount);
    ContourToSpans(rows, rowCount, chain, startCol, startRow);
    const int32_t n = std::min(rowCount, plane.height);
    // Decide against the plane as it was, then paint.
    std::vector<std::pair<int32_t, int32_t>> pixels;
    for (int32_t r = 0; r < n; ++r) {
        const std::vector<int32_t>& list = rows[r];
        // The first and last list rows are painted without the neighbour test.
        const bool inner = r >= 1 && r <= rowCount - 2;
        for (size_t k = 0; k + 1 < list.size(); k += 2) {
            // Spans are clipped to the plane's columns, and x1 stays exclusive.
            const int32_t x0 = std::max(list[k], 0), x1 = std::min(list[k + 1], plane.width);
            for (int32_t c = x0; c < x1; ++c) {
                bool keep = true;
                if (inner) {
                    for (int32_t rr : {r - 1, r + 1})
                        for (int32_t cc = c - 1; cc <= c + 1 && keep; ++cc)
                            if (PixelSet(plane, cc, rr)) keep = false;
                }
                if (keep) pixels.emplace_back(r, c);
            }
        }
    }
    // Painting only after every decision keeps pixels set in one row from blocking pixels of the
    // next.
    for (const auto& p : pixels) plane.Set(p.first, p.second);
}

void PaintChain(const AE_BitPlane& plane, const CrackChain& chain, int32_t colOffset, int32_t rowOffset,
                int32_t startCol, int32_t startRow, int32_t rowCount) {
    RowLists rows = MakeRowLists(rowCount);
    ContourToSpans(rows, rowCount, chain, startCol + colOffset, startRow);
    // Rows falling outside the plane are skipped one by one, and no neighbour test applies here.
    for (int32_t i = 0; i < rowCount; ++i) {
        const int32_t r = rowOffset + i;
        if (r < 0 || r >= plane.height) continue;
        const std::vector<int32_t>& list = rows[i];
        for (size_t k = 0; k + 1 < list.size(); k += 2) {
            const int32_t x0 = std::max(list[k], 0), x1 = std::min(list[k + 1], plane.width);
            for (int32_t c = x0; c < x1; ++c) plane.Set(r, c);
        }
    }
}
