/*
 * Runs one detection pass over a red bit plane. Region labelling reports each new cluster with its
 * box, area, perimeter and coordinate sums, and DecideCluster turns these into the work record and
 * tests its colours, retrying once on a box enlarged by EnlargeClusterBox. Clusters that fail both
 * tests are erased from their seed through an explicit stack, while passing ones are measured for
 * ring, symmetry and patterns and then copied into the candidate list. The window images and the
 * cluster plane are released after every cluster, and an exception frees stack A before it is
 * rethrown.
 */
#include "redeye/extract_clusters.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "pipeline/engine_image.h"
#include "redeye/component_shape_filter.h"
#include "redeye/measure_cluster_ring.h"
#include "redeye/measure_window_symmetry.h"
#include "redeye/red_eye_exceptions.h"
#include "redeye/red_eye_removal.h"
#include "redeye/test_cluster_colours.h"
#include "redeye/test_cluster_patterns.h"

namespace {

// A step of the erasing fill pushes at most 102 entries; a triple is taken
// only with this much room above the top.
constexpr int32_t kEraseHeadroom = 99;
// 2 sqrt(pi) in single precision.
constexpr float kTwoRootPi = 3.5449078f;

struct ClusterStatistics {
    int32_t minRow, maxRow, minCol, maxCol, area, perimeter;
    int64_t rowSum, colSum;
    int32_t seedRow, seedWord, seedBit;
};

// The square of the longer box side over the area: 1.0 for a filled square, more for thin or
// sparse clusters. A 10 x 4 box with area 30 gives 100 / 30, about 3.33.
float Elongation(int32_t boxHeight, int32_t boxWidth, int32_t area) {
    const int64_t side = std::max(boxHeight, boxWidth);
    return static_cast<float>(side * side) / static_cast<float>(area);
}

void FillRecord(CAE_RedEyeRemoval& rer, const ClusterStatistics& s) {
    AE_RedEyeCandidate& w = rer.work;
    w = AE_RedEyeCandidate();
    w.imageWidth = rer.width;
    w.imageHeight = rer.height;
    w.seedRow = static_cast<uint16_t>(s.seedRow);
    w.seedWord = static_cast<uint16_t>(s.seedWord);
    w.seedBit = static_cast<uint16_t>(s.seedBit);
    w.maxRow = s.maxRow, w.minRow = s.minRow, w.maxCol = s.maxCol, w.minCol = s.minCol;
    w.area = s.area;
    w.boxHeight = s.maxRow - s.minRow + 1;
    w.boxWidth = s.maxCol - s.minCol + 1;
    // The centre is the truncated integer mean of the member rows and columns.
    w.centreCol = static_cast<int32_t>(static_cast<uint64_t>(s.colSum) / static_cast<uint64_t>(s.area));
    w.centreRow = static_cast<int32_t>(static_cast<uint64_t>(s.rowSum) / static_cast<uint64_t>(s.area));
    w.elongation = Elongation(w.boxHeight, w.boxWidth, s.area);
    // Circularity is perimeter / (2 sqrt(pi area)), which is 1 for a disc. Area 100 with perimeter
    // 40 gives 40 / 35.45, about 1.13.
    const float perRoot = static_cast<float>(s.perimeter) / kTwoRootPi;
    w.circularity = static_cast<float>(static_cast<double>(perRoot) / std::sqrt(static_cast<double>(s.area)));
    w.weight = 1.0;
}

void ReleaseClusterBuffers(CAE_RedEyeRemoval& rer) {
    for (AE_Image* image : {&rer.winColour, &rer.winGreyA, &rer.winGreyB}) {
        image->Release();
        image->data = nullptr;
    }
    FreeBitPlane(rer.clusterPlane);
}

void EraseCluster(AE_RegionLabeling& ctx, const ClusterStatistics& s) {
    AE_WorkStack& stack = ctx.stackA;
    stack.top = -1;
    // The seed is pushed as row, word, bit and popped in reverse order.
    if (stack.capacity < 3) throw CAE_RERStackException("stack overflow");
    stack.entries[++stack.top] = static_cast<uint16_t>(s.seedRow);
    stack.entries[++stack.top] = static_cast<uint16_t>(s.seedWord);
    stack.entries[++stack.top] = static_cast<uint16_t>(s.seedBit);
    while (stack.top >= 0) {
        if (stack.top + kEraseHeadroom >= stack.capacity) throw CAE_RERStackException("stack overflow");
        const int32_t bit = stack.entries[stack.top--];
        const int32_t word = stack.entries[stack.top--];
        const int32_t row = stack.entries[stack.top--];
        EraseComponent(ctx, row, word, bit);
    }
}

// Tests, measures and stores one grown cluster. False when the candidate
// list is full and the pass is to end.
bool DecideCluster(CAE_RedEyeRemoval& rer, const AE_Image& image, int32_t pass, const ClusterStatistics& s) {
    FillRecord(rer, s);
    // A nonzero result is a failed colour test. The buffers are released and the record rebuilt,
    // so the retry starts from the unenlarged statistics before enlarging them.
    if (TestClusterColours(rer, image, 0, pass) != 0) {
        ReleaseClusterBuffers(rer);
        FillRecord(rer, s);
        AE_RedEyeCandidate& w = rer.work;
        const int32_t dilations =
            EnlargeClusterBox(w.minRow, w.maxRow, w.boxHeight, w.minCol, w.maxCol, w.boxWidth);
        // Elongation is recomputed for the enlarged box while the area stays the cluster's own.
        w.elongation = Elongation(w.boxHeight, w.boxWidth, w.area);
        if (TestClusterColours(rer, image, dilations, pass) != 0) {
            ReleaseClusterBuffers(rer);
            EraseCluster(rer.labeling, s);
            return true;
        }
    }
    // A full list keeps what it holds; the remaining clusters are not examined.
    if (rer.lastCandidate + 1 >= kMaxRedEyeCandidates) {
        ReleaseClusterBuffers(rer);
        return false;
    }
    try {
        MeasureClusterRing(rer);
        MeasureWindowSymmetry(rer);
        TestClusterPatterns(rer);
    } catch (const CAE_RERException&) {
        ReleaseClusterBuffers(rer);
        throw;
    }
    ReleaseClusterBuffers(rer);
    // The index is assigned only after every measure returns, so a throw leaves lastCandidate
    // unchanged.
    const int32_t index = rer.lastCandidate + 1;
    rer.work.index = index;
    rer.lastCandidate = index;
    rer.candidates[index] = rer.work;
    return true;
}

}  // namespace

int32_t EnlargeClusterBox(int32_t& minRow, int32_t& maxRow, int32_t& boxHeight, int32_t& minCol,
                          int32_t& maxCol, int32_t& boxWidth) {
    // boxHeight 13 gives g = int(5.2) = 5, made even to 6, so rows grow by 3 on each side and the
    // call returns 3. boxWidth 13 gives h = 5: the columns move by 2 on each side and boxWidth
    // grows by 5.
    int32_t g = static_cast<int32_t>(0.4 * boxHeight);
    if (g & 1) ++g;
    minRow -= g / 2;
    maxRow += g / 2;
    boxHeight += g;
    const int32_t h = static_cast<int32_t>(0.4 * boxWidth);
    minCol -= h / 2;
    maxCol += h / 2;
    boxWidth += h;
    return g / 2;
}

void ExtractClusters(CAE_RedEyeRemoval& rer, const AE_Image& image, int32_t pass) {
    try {
        const AE_BitPlane& source = pass == 1 ? rer.planeB : rer.planeA;
        AE_RegionLabeling& ctx = rer.labeling;
        const int64_t area = int64_t{rer.width} * rer.height;
        // The labelling capacity is the pixel count capped at INT32_MAX.
        InitRegionLabeling(ctx, source, &rer.planeVisited,
                           static_cast<int32_t>(std::min<int64_t>(area, INT32_MAX)), rer.height, rer.width);
        // DecideCluster's false for a full list becomes the callback's result.
        ForEachNewRegion(ctx, source, rer.planeVisited, [&](int32_t row, int32_t word, int32_t bit) {
            const ClusterStatistics s{ctx.minRow, ctx.maxRow, ctx.minCol, ctx.maxCol, ctx.area, ctx.perimeter,
                                      ctx.rowSum, ctx.colSum, row,        word,       bit};
            return DecideCluster(rer, image, pass, s);
        });
    } catch (const CAE_RERException&) {
        FreeStackA(rer.labeling);
        throw;
    }
}
