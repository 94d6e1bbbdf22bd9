#include "redeye/cluster_pass.h"

#include <algorithm>
#include <cstdint>

#include "pipeline/engine_image.h"
#include "redeye/cluster_redness.h"
#include "redeye/crack_chain.h"
#include "redeye/red_eye_exceptions.h"
#include "redeye/red_eye_removal.h"
#include "redeye/refine_boundary.h"

namespace {

// Chains outside this range are no pupils: a single pixel traces 4 steps, and
// the tracer gives up at 1000.
constexpr size_t kMinClusterChain = 5;
constexpr size_t kMaxClusterChain = 999;
// Clusters whose box with margin has a diagonal of 256 pixels or more are
// dropped unrefined.
constexpr int64_t kMaxLocalDiagonalSquared = 65536;

// One region of planeA with its bounding box and seed (first pixel in scan
// order), painted refined into `target`.
void RefineCluster(CAE_RedEyeRemoval& rer, const AE_Image& image, const AE_BitPlane& target, int32_t minRow,
                   int32_t maxRow, int32_t minCol, int32_t maxCol, int32_t seedRow, int32_t seedCol) {
    const AE_BitPlane& red = rer.planeA;
    const int32_t lw = maxCol - minCol + 3, lh = maxRow - minRow + 3;
    if (int64_t{lw} * lw + int64_t{lh} * lh >= kMaxLocalDiagonalSquared) return;

    AE_BitPlane cut, label, region;  // released on every way out
    AllocBitPlaneOrThrow(cut, lw, lh);
    AllocBitPlaneOrThrow(label, lw, lh);
    AllocBitPlaneOrThrow(region, lw, lh);
    if (minRow == 0 || minCol == 0 || maxRow == red.height - 1 || maxCol == red.width - 1)
        throw CAE_RERProgramLogicException("cluster touches image boundary");

    ClearBitPlane(cut);
    for (int32_t y = 0; y < lh; ++y)
        for (int32_t x = 0; x < lw; ++x)
            if (red.Get(minRow - 1 + y, minCol - 1 + x)) cut.Set(y, x);

    const int32_t seedY = seedRow - minRow + 1, seedX = seedCol - minCol + 1;
    IsolateCluster(rer.labeling, cut, label, region, 0, 0, seedY, seedX >> 5, seedX & 31);

    CrackChain chain;
    TraceContour(region, seedX, seedY, chain, nullptr);
    if (chain.size() < kMinClusterChain || chain.size() > kMaxClusterChain) return;

    ComponentContour contour;
    contour.parts.emplace_back();
    AE_ClusterContour& part = contour.parts.back();
    part.startCol = seedX;
    part.startRow = seedY;
    part.chain.swap(chain);
    const int32_t alpha = AE_Image::AlphaPlacement(image.colorOrder);
    const int32_t top = minRow - 1, bottom = maxRow + 1, left = minCol - 1, right = maxCol + 1;
    ClusterRedness(contour, image, top, bottom, left, right, image.interleave, alpha);
    // A cluster without a single pixel redder than grey has nothing to grow
    // from; it disappears like one that is not red enough.
    if (part.redRatio <= 0.0f || part.maxRedness <= 0) return;
    RefineBoundary(image, red, top, bottom, left, right, part, image.interleave, alpha);
    if (!part.chain.empty()) PaintContour(target, part.chain, part.startCol, part.startRow, target.height);
}

}  // namespace

void ClusterPass(CAE_RedEyeRemoval& rer, const AE_Image& image) {
    try {
        AE_BitPlane target;
        AllocBitPlaneOrThrow(target, rer.planeA.width, rer.planeA.height);
        ClearBitPlane(target);

        AE_BitPlane& red = rer.planeA;
        AE_RegionLabeling& ctx = rer.labeling;
        const int64_t area = int64_t{red.width} * red.height;
        InitRegionLabeling(ctx, red, &rer.planeVisited,
                           static_cast<int32_t>(std::min<int64_t>(area, INT32_MAX)), red.height, red.width);
        ForEachNewRegion(ctx, red, rer.planeVisited, [&](int32_t row, int32_t word, int32_t bit) {
            RefineCluster(rer, image, target, ctx.minRow, ctx.maxRow, ctx.minCol, ctx.maxCol, row,
                          word * 32 + bit);
            return true;
        });
        TakeBitPlane(red, target);
    } catch (const CAE_RERException& e) {
        StoreRedEyeMessage(rer.errorText, sizeof rer.errorText, e.Message());
        throw;
    }
}
