/*
 * Refines a red cluster's outline by region growing in a window around its box. From the cluster's
 * seed a core is grown inside the cluster, then grown outward with a threshold that rises with
 * distance from the seed and never touches another cluster's red pixels. The grown region is
 * traced, made convex and written back as the chain and start corner. If that outline meets a
 * foreign pixel, the unrefined cluster is made convex instead; the chain is emptied when that also
 * fails or the growth reaches the window edge.
 */
#include "redeye/refine_boundary.h"

#include <algorithm>
#include <cmath>

#include "redeye/convex_chain.h"
#include "redeye/crack_chain.h"
#include "redeye/pixel_reader.h"
#include "redeye/red_eye_exceptions.h"

namespace {

struct Window {
    int32_t top, left, width, height;
};

// Q = the red plane's window part without the pixels of `own`: the red pixels
// of other clusters.
void BuildForeignPlane(const AE_BitPlane& q, const AE_BitPlane& redPlane, const Window& w,
                       const AE_BitPlane& own) {
    // Clearing first lets the same plane be rebuilt against a different `own` plane.
    ClearBitPlane(q);
    for (int32_t y = 0; y < w.height; ++y)
        for (int32_t x = 0; x < w.width; ++x)
            if (redPlane.Get(w.top + y, w.left + x) && !own.Get(y, x)) q.Set(y, x);
}

bool SharePixel(const AE_BitPlane& a, const AE_BitPlane& b) {
    // A word-wise AND over the whole plane; both planes must have the window's size.
    for (size_t i = 0; i < a.WordCount(); ++i)
        if (a.bits[i] & b.bits[i]) return true;
    return false;
}

bool NearForeign(const AE_BitPlane& f, int32_t x, int32_t y) {
    // Checks the 3 x 3 block including the pixel itself; cells beyond the plane count as free.
    for (int32_t dy = -1; dy <= 1; ++dy)
        for (int32_t dx = -1; dx <= 1; ++dx) {
            const int32_t cx = x + dx, cy = y + dy;
            if (cx >= 0 && cy >= 0 && cx < f.width && cy < f.height && f.Get(cy, cx)) return true;
        }
    return false;
}

// Start corner of a trace of `plane`: its first set pixel in row order.
bool FirstPixel(const AE_BitPlane& plane, int32_t& col, int32_t& row) {
    for (int32_t y = 0; y < plane.height; ++y)
        for (int32_t x = 0; x < plane.width; ++x)
            if (plane.Get(y, x)) {
                col = x, row = y;
                return true;
            }
    return false;
}

// Makes the chain of the record convex from start corner (col, row) in window
// co-ordinates and paints it into `c`; true when it shares no pixel with `f`.
bool ConvexAndFree(AE_ClusterContour& cluster, const Window& w, int32_t col, int32_t row,
                   const AE_BitPlane& c, const AE_BitPlane& f) {
    // ConvexChain reports how far its start corner moved; the stored image-co-ordinate start
    // corner adds that shift to the window corner.
    const ChainOffset off = ConvexChain(cluster.chain);
    cluster.startCol = w.left + col + off.dx;
    cluster.startRow = w.top + row + off.dy;
    ClearBitPlane(c);
    PaintChain(c, cluster.chain, 0, 0, col + off.dx, row + off.dy, w.height);
    return !SharePixel(c, f);
}

}  // namespace

void QueueNeighbours(const AE_BitPlane& queued, int32_t col, int32_t row, PointQueue& queue, bool fourOnly) {
    static constexpr int32_t kOffsets[8][2] = {{1, 0}, {-1, 0}, {0, 1},  {0, -1},
                                               {1, 1}, {1, -1}, {-1, 1}, {-1, -1}};
    // The first four offsets are the 4-neighbours, so fourOnly keeps just those.
    const int count = fourOnly ? 4 : 8;
    for (int i = 0; i < count; ++i) {
        const int32_t x = col + kOffsets[i][0], y = row + kOffsets[i][1];
        // Pixels are marked in `queued` when queued, not when visited, so each pixel enters the
        // queue at most once per marking plane.
        if (x < 0 || y < 0 || x >= queued.width || y >= queued.height || queued.Get(y, x)) continue;
        // Entries are pushed at the front and taken from the back, so growth proceeds
        // breadth-first.
        queue.emplace_front(x, y);
        queued.Set(y, x);
    }
}

int RefineBoundary(const AE_Image& image, const AE_BitPlane& redPlane, int32_t top, int32_t bottom,
                   int32_t left, int32_t right, AE_ClusterContour& cluster, int32_t interleave,
                   int32_t alphaPosition) {
    const RedEyePixelReader px(image, interleave, alphaPosition);
    const int32_t lh = bottom - top + 1, lw = right - left + 1;
    // The limits use the smaller of image and red plane, so reads from both stay in range.
    const int32_t lastRow = static_cast<int32_t>(std::min<int64_t>(px.Height(), redPlane.height)) - 1;
    const int32_t lastCol = static_cast<int32_t>(std::min<int64_t>(px.Width(), redPlane.width)) - 1;
    // The window extends the box by its own height and width on each side, one more at the bottom
    // and right, then is clipped: box rows 10 to 19 (lh 10) give window rows 0 to 30 when the
    // image is tall enough.
    const int32_t wTop = std::max(0, top - lh), wLeft = std::max(0, left - lw);
    const int32_t wBottom = std::min(lastRow, bottom + lh + 1), wRight = std::min(lastCol, right + lw + 1);
    const Window w{wTop, wLeft, wRight - wLeft + 1, wBottom - wTop + 1};

    // The four window planes release themselves when an exception leaves.
    AE_BitPlane c, s, g, q;
    for (AE_BitPlane* p : {&c, &s, &g, &q}) {
        AllocBitPlaneOrThrow(*p, w.width, w.height);
        ClearBitPlane(*p);
    }

    // c gets the cluster's own pixels, placed at the box's position in the window; s keeps that
    // unrefined copy for the fallback.
    PaintChain(c, cluster.chain, left - wLeft, top - wTop, cluster.startCol, cluster.startRow, lh + 1);
    CopyBitPlane(c, s);

    auto redness = [&](int32_t x, int32_t y) { return px.Redness(int64_t{w.top} + y, int64_t{w.left} + x); };
    const int32_t seedX = left - wLeft + cluster.maxRedCol, seedY = top - wTop + cluster.maxRedRow;
    const float peak = static_cast<float>(cluster.maxRedness);
    // markX and markY start past the window and move to each grown pixel lying neither right of
    // nor below the current mark; they become the trace's start corner.
    int32_t markX = w.width, markY = w.height;
    auto grow = [&](int32_t x, int32_t y) {
        g.Set(y, x);
        if (x <= markX && y <= markY) markX = x, markY = y;
    };

    // Core: the cluster's pixels 4-connected to the seed through pixels of at
    // least 0.55 of the peak redness.
    PointQueue core, boundary;
    int64_t redSum = 0, redCount = 0;
    // A seed outside the window leaves the core empty, so redCount stays 0 and the exception below
    // is thrown.
    if (seedX >= 0 && seedY >= 0 && seedX < w.width && seedY < w.height) {
        core.emplace_front(seedX, seedY);
        q.Set(seedY, seedX);
    }
    while (!core.empty()) {
        const auto [x, y] = core.back();
        core.pop_back();
        // A popped pixel outside the cluster stops core growth there and becomes a start point for
        // outward growth.
        if (!c.Get(y, x)) {
            boundary.emplace_front(x, y);
            continue;
        }
        const int32_t m = redness(x, y);
        if (static_cast<float>(m) < 0.55f * peak) continue;
        grow(x, y);
        QueueNeighbours(q, x, y, core, true);
        // Only pixels of at least 0.75 of the peak enter the mean that scales the outward
        // threshold.
        if (static_cast<float>(m) >= 0.75f * peak) redSum += m, ++redCount;
    }
    if (redCount == 0) throw CAE_RERProgramLogicException("RefineBoundary: cluster has zero redness pixels");

    // Outward: 8-connected, the threshold rising with the distance from the
    // seed, never next to another cluster.
    BuildForeignPlane(q, redPlane, w, c);
    const AE_BitPlane& foreign = q;
    ClearBitPlane(c);
    const AE_BitPlane& queued = c;
    const float mean = static_cast<float>(redSum) / static_cast<float>(redCount);
    const float span = static_cast<float>(std::min(w.width, w.height));
    while (!boundary.empty()) {
        const auto [x, y] = boundary.back();
        boundary.pop_back();
        // Growth reaching the window's outer pixel ring means the region is not enclosed: the
        // chain is emptied and the call still returns 0.
        if (x < 1 || y < 1 || x > w.width - 2 || y > w.height - 2) {
            cluster.chain.clear();
            return 0;
        }
        const float dist =
            std::sqrt(static_cast<float>((x - seedX) * (x - seedX) + (y - seedY) * (y - seedY)));
        // a is the distance in half spans, so the threshold runs from 0.8 times the mean at the
        // seed to 1.3 times at half the smaller window side (dist 15 in a 30-pixel span gives a =
        // 1).
        const float a = 2.0f * dist / span;
        if (static_cast<float>(redness(x, y)) >= (0.5f * a * a + 0.8f) * mean &&
            !NearForeign(foreign, x, y)) {
            grow(x, y);
            QueueNeighbours(queued, x, y, boundary, false);
        }
    }

    cluster.chain.clear();
    TraceContour(g, markX, markY, cluster.chain, nullptr);
    // c now holds queue marks, so the foreign plane is rebuilt against the unrefined copy s.
    BuildForeignPlane(q, redPlane, w, s);
    if (ConvexAndFree(cluster, w, markX, markY, c, q)) return 0;

    // The convex outline covers another cluster: fall back to the unrefined
    // cluster, traced from its first pixel in row order.
    cluster.chain.clear();
    int32_t sx = 0, sy = 0;
    // An empty s leaves nothing to trace and the chain stays empty.
    if (FirstPixel(s, sx, sy)) TraceContour(s, sx, sy, cluster.chain, nullptr);
    BuildForeignPlane(q, redPlane, w, s);
    // When even the unrefined convex outline meets another cluster, no chain is kept.
    if (!ConvexAndFree(cluster, w, sx, sy, c, q)) cluster.chain.clear();
    return 0;
}
