/*
 * Splits a labelled cluster at narrow necks and erases the parts that are not red.
 * SplitComponentAtNecks copies the cluster's box with a one-pixel margin, isolates the seed's
 * component and traces its outline. FindNeckCuts samples the outline, finds for each sample the
 * chord cutting off the most area per squared length, and turns clear peaks of that ratio into
 * paired cuts. AssembleContourParts walks outline and cuts into parts, and ClusterRedness rates
 * them. Parts without positive redRatio are erased.
 */
#include "redeye/neck_splitting.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <functional>

#include "pipeline/engine_image.h"
#include "redeye/cluster_redness.h"

namespace {

// Box diagonals (squared, margin included) from which a component is left
// whole: the tracer could not close its outline anyway.
constexpr int64_t kMaxSplitDiagonalSquared = 65536;
// Neck acceptance: the peak must rise this much above a neighbouring valley,
// reach this share of the best ratio, and cut off an arc this many times
// longer than the chord.
constexpr float kMinPeakRise = 0.1f;
constexpr float kMinPeakShare = 0.7f;
constexpr float kMinArcPerLength = 3.0f;

// Column step of a crack code: 0 moves right and 2 moves left, while 1 and 3 move along rows.
int32_t StepColumn(int8_t direction) { return direction == 0 ? 1 : (direction == 2 ? -1 : 0); }

}  // namespace

// The chain holds exactly |dx| x codes and |dy| y codes; the closing loops add any that the
// interleaving left out.
CrackChain DigitalLineChain(int32_t x0, int32_t y0, int32_t x1, int32_t y1) {
    CrackChain chain;
    const int32_t adx = std::abs(x1 - x0), ady = std::abs(y1 - y0);
    const uint8_t xCode = x1 >= x0 ? 0 : 2, yCode = y1 >= y0 ? 1 : 3;
    int32_t x = 0, y = 0;  // steps taken along each axis
    if (adx >= ady) {
        int32_t err = adx / 2;
        for (int32_t i = 0; i < adx; ++i) {
            chain.push_back(xCode);
            ++x;
            err -= ady;
            // From (0, 0) to (3, 1), err falls from 1 to 0 and then to -1, so the y step follows
            // the second x step, giving 0, 0, 1, 0.
            if (err < 0 && y < ady) {
                err += adx;
                chain.push_back(yCode);
                ++y;
            }
        }
    } else {
        int32_t err = ady / 2;
        for (int32_t i = 0; i < ady; ++i) {
            err -= adx;
            if (err < 0 && x < adx) {
                err += ady;
                chain.push_back(xCode);
                ++x;
            }
            chain.push_back(yCode);
            ++y;
        }
    }
    for (; x < adx; ++x) chain.push_back(xCode);
    for (; y < ady; ++y) chain.push_back(yCode);
    return chain;
}

int32_t FindNeckCuts(ComponentContour& contour) {
    std::vector<ContourPoint>& pts = contour.points;
    const int32_t n = static_cast<int32_t>(pts.size());
    if (n < kNeckSamples) return -1;
    // s is the outline-point stride between samples. count can fall short of kNeckSamples when the
    // rounded-up stride covers the outline sooner.
    const int32_t s =
        static_cast<int32_t>(std::ceil(static_cast<float>(n) / static_cast<float>(kNeckSamples)));
    int32_t k = 0;
    while (k < kNeckSamples && k * s < n) ++k;
    const int32_t count = k;  // samples

    // Scratch tables of this call: squared chord lengths and partial areas.
    int32_t dist[kNeckSamples][kNeckSamples] = {};
    int32_t partial[kNeckSamples] = {};
    for (int32_t i = 0; i < count; ++i) {
        const ContourPoint& a = pts[static_cast<size_t>(i * s)];
        for (int32_t j = i + 1; j < count; ++j) {
            const ContourPoint& b = pts[static_cast<size_t>(j * s)];
            const int32_t dx = b.x - a.x, dy = b.y - a.y;
            int32_t d = dx * dx + dy * dy;
            if (d == 0) d = 1;
            dist[i][j] = dist[j][i] = d;
        }
        int32_t sum = 0;
        for (int32_t p = i * s; p < std::min(i * s + s, n); ++p)
            sum += StepColumn(pts[p].direction) * pts[p].y;
        partial[i] = sum;
    }

    const float area = contour.area;
    float best = 0.0f;
    for (int32_t i = 0; i < count; ++i) {
        ContourPoint& pi = pts[static_cast<size_t>(i * s)];
        float bestHere = 0.0f;
        bool otherWay = false;
        int32_t running = 0;
        for (int32_t step = 1; step < count; ++step) {
            const int32_t j = (i + step) % count;
            // running accumulates the area of the outline stretches from sample i up to sample j.
            // Subtracting the trapezoid under the chord leaves the area between arc and chord.
            running += partial[(j + count - 1) % count];
            const ContourPoint& pj = pts[static_cast<size_t>(j * s)];
            const float chordArea =
                static_cast<float>(running) - static_cast<float>((pj.x - pi.x) * (pj.y + pi.y)) / 2.0f;
            // Once the cut-off side passes half the area, the flag stays set and the other side,
            // area - chordArea, is measured instead.
            if (chordArea > area / 2.0f) otherWay = true;
            const float used = otherWay ? area - chordArea : chordArea;
            const float ratio = used / static_cast<float>(dist[i][j]);
            if (ratio > bestHere) {
                bestHere = ratio;
                pi.partner = pj.index;
                pi.neckRatio = ratio;
                int32_t arc = (pj.index - pi.index + n) % n;
                if (otherWay) arc = n - arc;
                pi.arcPerLength = static_cast<float>(arc) / std::sqrt(static_cast<float>(dist[i][j]));
            }
        }
        best = std::max(best, bestHere);
    }

    // Peaks and valleys of the best ratios along the outline.
    std::vector<int32_t> peaks, valleys;
    // Comparing the second sample with the first decides whether the walk starts by looking for a
    // valley or for a peak.
    bool lookingForValley = pts[static_cast<size_t>(std::min(1, count - 1) * s)].neckRatio < pts[0].neckRatio;
    float extreme = lookingForValley ? best + 1.0f : -1.0f;
    int32_t extremePoint = 0;
    // The walk runs past point 0 again, so the turn at the start of the outline is recorded too.
    // Each turn stores the extreme seen and switches what is looked for.
    for (int32_t v = 0; v <= n + 1; ++v) {
        const int32_t p = v % n;
        if (p % s != 0) continue;
        const float r = pts[p].neckRatio;
        if (lookingForValley ? r < extreme : r > extreme) {
            extreme = r;
            extremePoint = p;
            continue;
        }
        (lookingForValley ? valleys : peaks).push_back(extremePoint);
        lookingForValley = !lookingForValley;
        extreme = r;
        extremePoint = p;
    }

    int32_t accepted = 0;
    const size_t nv = valleys.size();
    for (size_t q = 0; q < peaks.size(); ++q) {
        ContourPoint& peak = pts[static_cast<size_t>(peaks[q])];
        // Only valleys that exist are compared with.
        bool rises = false;
        // A peak needs a rise of 0.1 over its valley or the next one, at least 0.7 of the best
        // ratio, an arc more than 3 chord lengths long, and a partner. With best 2.0, a peak of
        // 1.5 over a valley of 1.3 passes the first two.
        if (q < nv && peak.neckRatio - pts[valleys[q]].neckRatio >= kMinPeakRise) rises = true;
        if (nv > 0 && peak.neckRatio - pts[valleys[(q + 1) % nv]].neckRatio >= kMinPeakRise) rises = true;
        if (!rises || peak.neckRatio < kMinPeakShare * best || !(peak.arcPerLength > kMinArcPerLength) ||
            peak.partner < 0)
            continue;
        // Links are stored both ways, so each accepted peak gives one cut from each end.
        peak.partners.push_back(peak.partner);
        pts[static_cast<size_t>(peak.partner)].partners.push_back(peak.index);
        ++accepted;
    }

    for (ContourPoint& p : pts) {
        if (p.partners.empty()) continue;
        std::sort(p.partners.begin(), p.partners.end(), std::greater<int32_t>());
        for (size_t q = 0; q < p.partners.size(); ++q) {
            if (q > 0 && p.partners[q] == p.partners[q - 1]) continue;
            const ContourPoint& to = pts[static_cast<size_t>(p.partners[q])];
            ContourCut cut;
            cut.from = static_cast<uint32_t>(p.index);
            cut.to = to.index;
            cut.chain = DigitalLineChain(p.x, p.y, to.x, to.y);
            contour.cuts.push_back(std::move(cut));
        }
    }
    return accepted;
}

void AssembleContourParts(ComponentContour& contour) {
    std::vector<ContourPoint>& pts = contour.points;
    const int32_t m = static_cast<int32_t>(pts.size());
    if (m == 0) return;
    for (;;) {
        CrackChain chain;
        int32_t start = -1;
        int32_t e = 0;
        int64_t position = 0;
        // Every step marks a point or uses a cut, or moves the position on.
        const int64_t stepLimit = 4 * (int64_t{m} + static_cast<int64_t>(contour.cuts.size())) + 8;
        for (int64_t steps = 0; steps < stepLimit; ++steps) {
            int32_t next = -1;
            bool jumped = true;
            ContourCut* forward = nullptr;
            // Forward cuts are taken before the outline itself, and the first matching one in the
            // list wins.
            for (ContourCut& c : contour.cuts)
                if (!c.used && c.from == static_cast<uint32_t>(e) && e < c.to) {
                    forward = &c;
                    break;
                }
            if (forward != nullptr) {
                if (start < 0) start = e;
                chain.insert(chain.end(), forward->chain.begin(), forward->chain.end());
                forward->used = 1;
                next = forward->to;
            } else if (!pts[e].visited) {
                if (start < 0) start = e;
                pts[e].visited = 1;
                chain.push_back(static_cast<uint8_t>(pts[e].direction));
                next = (e + 1) % m;
                jumped = false;
            } else {
                ContourCut* backward = nullptr;
                for (ContourCut& c : contour.cuts)
                    if (!c.used && c.from == static_cast<uint32_t>(e) && c.to < e) backward = &c;
                if (backward != nullptr) {
                    if (start < 0) start = e;
                    chain.insert(chain.end(), backward->chain.begin(), backward->chain.end());
                    backward->used = 1;
                    next = backward->to;
                } else {
                    next = (e + 1) % m;
                    jumped = false;
                }
            }
            // The running position follows the outline and jumps with the cuts.
            position += jumped ? next - e : 1;
            e = next;
            if (e == start || position > m) break;
        }
        // An empty walk ends the assembly; each earlier walk becomes one part starting at its
        // first contributing point.
        if (chain.empty()) return;
        AE_ClusterContour part;
        part.startCol = pts[static_cast<size_t>(start)].x;
        part.startRow = pts[static_cast<size_t>(start)].y;
        part.chain.swap(chain);
        contour.parts.push_back(std::move(part));
    }
}

void ErasePartInterior(const AE_BitPlane& plane, const CrackChain& chain, int32_t leftCol, int32_t topRow,
                       int32_t startCol, int32_t startRow, int32_t rowCount) {
    RowLists rows = MakeRowLists(rowCount);
    ContourToSpans(rows, rowCount, chain, startCol, startRow);
    for (int32_t i = 0; i < rowCount; ++i) {
        const int32_t r = topRow + i;
        if (r < 0 || r >= plane.height) continue;
        const std::vector<int32_t>& list = rows[static_cast<size_t>(i)];
        // Each row list holds start and end columns in pairs; the end column is excluded, and both
        // are clipped to the plane.
        for (size_t q = 0; q + 1 < list.size(); q += 2) {
            const int32_t c0 = std::max(list[q] + leftCol, 0),
                          c1 = std::min(list[q + 1] + leftCol, plane.width);
            for (int32_t c = c0; c < c1; ++c) plane.Reset(r, c);
        }
    }
}

void SplitComponentAtNecks(AE_RegionLabeling& ctx, const AE_Image& image, const AE_BitPlane& plane,
                           int32_t minRow, int32_t maxRow, int32_t minCol, int32_t maxCol, uint16_t seedRow,
                           uint16_t seedWord, uint16_t seedBit, int32_t interleave, int32_t alphaPosition) {
    // Box size with the one-pixel margin on each side, e.g. columns 10 to 19 give w2 = 12.
    const int32_t w2 = maxCol - minCol + 3, h2 = maxRow - minRow + 3;
    // E.g. a 200 x 200 box gives 2 x 202 x 202 = 81608 and is left whole.
    if (int64_t{w2} * w2 + int64_t{h2} * h2 >= kMaxSplitDiagonalSquared) return;
    // A box touching the plane's edge is skipped, as its margin would leave the plane.
    if (minRow <= 0 || minCol <= 0 || maxRow >= plane.height - 1 || maxCol >= plane.width - 1) return;

    const int32_t sy = seedRow - minRow + 1, sx = 32 * seedWord + seedBit - minCol + 1;
    ComponentContour contour;
    {
        AE_BitPlane component;  // the planes are released on every way out
        {
            AE_BitPlane cut, visited;
            AllocBitPlaneOrThrow(cut, w2, h2);
            AllocBitPlaneOrThrow(visited, w2, h2);
            AllocBitPlaneOrThrow(component, w2, h2);
            ClearBitPlane(cut);
            for (int32_t y = 0; y < h2; ++y)
                for (int32_t x = 0; x < w2; ++x)
                    if (plane.Get(minRow - 1 + y, minCol - 1 + x)) cut.Set(y, x);
            // Only the seed's component reaches component; other clusters in the box stay out of
            // the trace.
            IsolateCluster(ctx, cut, visited, component, 0, 0, sy, sx >> 5, sx & 31);
        }
        CrackChain chain;
        // A failed trace leaves the cluster whole; the scratch planes are freed as this scope
        // ends.
        if (TraceContour(component, sx, sy, chain, &contour) != 0) return;
    }

    // No accepted cut, or an outline too short to sample, leaves the cluster whole.
    if (FindNeckCuts(contour) <= 0) return;
    AssembleContourParts(contour);
    for (AE_ClusterContour& part : contour.parts) {
        // Part starts are moved by the seed's box position; ErasePartInterior then adds the box
        // origin minCol - 1, minRow - 1.
        part.startCol += sx;
        part.startRow += sy;
    }
    ClusterRedness(contour, image, minRow - 1, maxRow + 1, minCol - 1, maxCol + 1, interleave, alphaPosition);
    for (AE_ClusterContour& part : contour.parts) {
        // Parts with no positive red ratio are cleared from the shared plane and their chains
        // emptied.
        if (part.redRatio > 0.0f) continue;
        ErasePartInterior(plane, part.chain, minCol - 1, minRow - 1, part.startCol, part.startRow, h2);
        part.chain.clear();
    }
}
