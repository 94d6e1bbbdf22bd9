#include "redeye/convex_chain.h"

#include <deque>
#include <vector>

#include "analysis/red_eye_support.h"
#include "redeye/crack_chain.h"

namespace {

struct Corner {
    int64_t x, y;
};

// Crack chains run with the region on the left of the walk in image
// co-ordinates (rows downwards): their turns have a negative cross product.
// `Turns` is true for a strict turn in that sense.
inline int64_t Cross(const Corner& o, const Corner& a, const Corner& b) {
    return (a.x - o.x) * (b.y - o.y) - (a.y - o.y) * (b.x - o.x);
}
inline bool Turns(const Corner& o, const Corner& a, const Corner& b) { return Cross(o, a, b) < 0; }

}  // namespace

ChainOffset ConvexChain(CrackChain& chain) {
    if (chain.size() < 4) return {};
    std::vector<Corner> pts;
    pts.reserve(chain.size());
    Corner p{0, 0};
    for (uint8_t code : chain) {
        pts.push_back(p);
        p.x += kChainStepCol[code & 3];
        p.y += kChainStepRow[code & 3];
    }
    const size_t n = pts.size();

    // Melkman's hull of the polygon, started after its leading run of
    // collinear corners; the deque holds the hull with the same vertex at
    // both ends.
    size_t k = 2;
    while (k < n && Cross(pts[0], pts[1], pts[k]) == 0) ++k;
    if (k >= n) return {};
    const Corner a = pts[0], b = pts[k - 1], c = pts[k];
    std::deque<Corner> d;
    if (Turns(a, b, c))
        d = {c, a, b, c};
    else
        d = {c, b, a, c};
    for (size_t i = k + 1; i < n; ++i) {
        const Corner& v = pts[i];
        if (Turns(d[0], d[1], v) && Turns(d[d.size() - 2], d[d.size() - 1], v)) continue;
        while (d.size() >= 2 && !Turns(d[d.size() - 2], d[d.size() - 1], v)) d.pop_back();
        d.push_back(v);
        while (d.size() >= 2 && !Turns(v, d[0], d[1])) d.pop_front();
        d.push_front(v);
    }

    CrackChain hull;
    for (size_t i = 0; i + 1 < d.size(); ++i)
        AppendLineChainCode(static_cast<int32_t>(d[i].x), static_cast<int32_t>(d[i].y),
                            static_cast<int32_t>(d[i + 1].x), static_cast<int32_t>(d[i + 1].y), hull);
    chain.swap(hull);
    return {static_cast<int32_t>(d[0].x), static_cast<int32_t>(d[0].y)};
}
