/*
 * Derives one run's component shape limits from the object's geometry, strength and parameter
 * words, then builds the red-pixel planes. Pass 1 marks colour-class-1 pixels in planeSeg and
 * averages the detail colours of class-2 pixels. That mean rebuilds colour table 3, which pass 2
 * uses to clear planeA. planeB receives a copy of planeA and is pruned, dilated, eroded and masked
 * by planeSeg. planeA goes through dilation, masking, pruning, two shape filters with hole filling
 * between them, and a last dilate-and-erode. The classifier buffer is freed both at the end and
 * when an exception leaves.
 */
#include "redeye/classify_red_pixels.h"

#include <algorithm>
#include <cmath>

#include "analysis/hue_sector_mask.h"
#include "pipeline/engine_image.h"
#include "redeye/neck_splitting.h"
#include "redeye/plane_morphology.h"
#include "redeye/red_eye_exceptions.h"
#include "redeye/red_eye_removal.h"

namespace {

// Limits that never reject.
constexpr float kOpenRatio = 1000.0f;

// truncate(x / y + 0.5): the quotient in single precision, the rounding in
// double.
uint32_t RoundedQuotient(float x, float y) { return static_cast<uint32_t>(static_cast<double>(x / y) + 0.5); }

// Zero, negative and NaN inputs give 0; positive values truncate toward zero, so 2.9 becomes 2.
uint32_t Truncated(float v) { return v > 0.0f ? static_cast<uint32_t>(v) : 0u; }

// The minimum aspect and minimum elongation are always 0, so only their upper limits act;
// circularity gets only an upper limit here.
ComponentLimits Limits(uint32_t maxExtent, uint32_t minExtent, uint32_t maxArea, uint32_t minArea,
                       float maxAspect, float maxElongation, float maxCircularity) {
    ComponentLimits l;
    l.maxExtent = maxExtent;
    l.minExtent = minExtent;
    l.maxArea = maxArea;
    l.minArea = minArea;
    l.maxAspect = maxAspect;
    l.minAspect = 0.0f;
    l.maxElongation = maxElongation;
    l.minElongation = 0.0f;
    l.maxCircularity = maxCircularity;
    return l;
}

// Sum limit of a share of 765.
int32_t ShareLimit(float share) { return static_cast<int32_t>(765.0f * share); }

// Every word of the plane is flipped, so calling this twice restores the plane.
void InvertPlane(const AE_BitPlane& plane) {
    const size_t words = plane.WordCount();
    for (size_t i = 0; i < words; ++i) plane.bits[i] = ~plane.bits[i];
}

// Only the smaller word count is combined; words of `plane` past the mask's count stay as they
// are.
void AndPlane(const AE_BitPlane& plane, const AE_BitPlane& mask) {
    const size_t words = std::min(plane.WordCount(), mask.WordCount());
    for (size_t i = 0; i < words; ++i) plane.bits[i] &= mask.bits[i];
}

// A count of zero or less leaves the plane unchanged.
void Dilate(CAE_RedEyeRemoval& rer, const AE_BitPlane& plane, int times) {
    for (int i = 0; i < times; ++i) DilatePlane(rer.labeling, plane);
}

}  // namespace

RedPixelLimits ComputeRedPixelLimits(const CAE_RedEyeRemoval& rer, double faceSizeMeasure) {
    const AE_ParamWord* p = rer.params;
    RedPixelLimits l;
    const int32_t minSide = rer.minSide;
    l.faceSide = minSide;
    // Any measure at or below -1 keeps the shorter side. Otherwise, for example, minSide 1000 with
    // measure 0.25 gives faceSide trunc(1000 × 2 × 0.25) = 500.
    if (faceSizeMeasure > -1.0)
        l.faceSide = static_cast<int32_t>(std::trunc(minSide * 2.0 * faceSizeMeasure));
    const float W = static_cast<float>(minSide) / 1024.0f;
    // 0.7854 is about π/4, so A0 is the area of a disc of diameter W; minSide 2048 gives W = 2 and
    // A0 ≈ 3.14.
    const float A0 = 0.7854f * W * W;
    // Strength 0 leaves G at p[41], and strength 1 makes it 0.1 × p[41]; the maximum areas wh / G
    // then grow tenfold.
    const float G = p[41].f * (1.0f - 0.9f * rer.strength);
    l.windowScale = W;
    l.minAreaScale = A0;
    l.areaDivisor = G;
    const uint32_t wh = static_cast<uint32_t>(rer.width) * static_cast<uint32_t>(rer.height);
    const float fwh = static_cast<float>(wh);
    const float S = static_cast<float>(l.faceSide);
    const float side = static_cast<float>(minSide);

    // L1 has only upper bounds (extent p[37] × W, area p[38] × A0) and open ratio limits.
    l.small = Limits(Truncated(static_cast<float>(p[37].i) * W), 0,
                     Truncated(static_cast<float>(p[38].i) * A0), 0, kOpenRatio, kOpenRatio, kOpenRatio);
    l.cleaned = l.small;
    l.cleaned.maxAspect = p[42].f;
    l.cleaned.maxElongation = p[45].f;
    // L3 uses 10000 and 1000000 as practically open maxima, so only the minimum extent and minimum
    // area reject.
    l.minimum = Limits(10000, Truncated(static_cast<float>(p[30].i) * W), 1000000,
                       Truncated(static_cast<float>(p[31].i) * A0), kOpenRatio, kOpenRatio, kOpenRatio);
    // For example, S = 500 and p[39] = 10 give a maximum extent of round(50.0) = 50.
    l.first = Limits(RoundedQuotient(S, p[39].f), RoundedQuotient(side, p[32].f), Truncated(fwh / G),
                     Truncated(fwh / p[34].f), p[44].f, 1.5f * p[45].f, kOpenRatio);
    // A measure between -1 and 0 makes faceSide negative; it is clamped to 0 so that 10 × faceSide
    // does not wrap around.
    const uint32_t faceSide = l.faceSide > 0 ? static_cast<uint32_t>(l.faceSide) : 0u;
    l.holes = Limits(10 * faceSide, RoundedQuotient(S, p[33].f), wh, Truncated(fwh / p[36].f), kOpenRatio,
                     kOpenRatio, kOpenRatio);
    // L6 is the only set that limits circularity.
    l.last = Limits(RoundedQuotient(S, p[40].f), RoundedQuotient(side, p[32].f), Truncated(fwh / G),
                    Truncated(fwh / p[35].f), p[43].f, p[46].f, p[47].f);
    return l;
}

void ClassifyRedPixels(CAE_RedEyeRemoval& rer, const AE_Image& image) {
    try {
        const int32_t alpha = AE_Image::AlphaPlacement(image.colorOrder);
        const RedPixelLimits limits = ComputeRedPixelLimits(rer, image.faceRedEyeValue);
        const int32_t minSide = rer.minSide;
        const AE_ParamWord* p = rer.params;
        AE_PixelClassifier& c = rer.classifier;
        // planeSeg is cleared first, so it is also empty on the early return below.
        ClearBitPlane(rer.planeSeg);

        // Too small for one window: nothing is classified, nothing is found.
        const int32_t n = 2 * ClassifierRadius(rer.width, rer.height, c.windowPercent) + 1;
        // For example, radius 7 gives n = 15, and an image 14 pixels high returns here with all
        // planes cleared.
        if (rer.width < n || rer.height < n) {
            ClearBitPlane(rer.planeA);
            ClearBitPlane(rer.planeB);
            rer.classifyResult = 0;
            return;
        }

        // Shares of 765 = 3 × 255 become byte-sum limits; a share of 0.5 gives 382. The same pair
        // bounds class 2 in pass 1 and the kept class in pass 2.
        const int32_t lower12 = ShareLimit(p[17].f), upper12 = ShareLimit(p[16].f);
        rer.classifyResult =
            InitPixelClassifier(c, rer.width, rer.height, static_cast<int32_t>(image.bytesPerLine),
                                rer.planeSeg.wordsPerLine, rer.colourTables[1], ShareLimit(p[11].f),
                                ShareLimit(p[10].f), rer.colourTables[2], lower12, upper12, image.interleave);

        uint32_t m0 = 0, m1 = 0, m2 = 0;
        const int64_t class2 =
            ClassifyImagePass1(c, image.data, rer.planeSeg.bits, m0, m1, m2, image.interleave, alpha);
        // One to three dilations: minSide 1500 gives 2, and 3000 gives 3.
        Dilate(rer, rer.planeSeg, 1 + (minSide > 2047) + (minSide > 1023));

        // Table 3: red around the mean detail colour of the class-2 pixels;
        // without such pixels the table of the last run stays.
        if (class2 > 0) {
            // When colourOrder is not 0, the means of channels 0 and 2 swap roles, so b, g and r
            // always hold blue, green and red.
            const float b = static_cast<float>(rer.colourOrder == 0 ? m0 : m2);
            const float g = static_cast<float>(m1);
            const float r = static_cast<float>(rer.colourOrder == 0 ? m2 : m0);
            // x and y are opponent-colour axes (0.866 ≈ √3/2), and chroma is their length; a grey
            // mean of 128 in all channels gives chroma 0.
            const float x = 0.866f * (g - r), y = b - (g + r) * 0.5f;
            const float chroma = std::sqrt(x * x + y * y);
            BuildHueSectorMask(rer.colourOrder, p[12].f, (chroma / 255.0f + p[13].f) * 0.5f, p[14].f, p[15].f,
                               rer.colourTables[3]);
        }

        // Pass 2 only clears bits, so planeA starts fully set.
        std::fill(rer.planeA.bits, rer.planeA.bits + rer.planeA.WordCount(), 0xFFFFFFFFu);
        ClassifyImagePass2(c, image.data, rer.colourTables[3], lower12, upper12, rer.planeA.bits,
                           image.interleave, alpha);

        // If the geometry differs, an allocated planeB is cleaned with its earlier contents.
        const bool sameSize = rer.planeB.bits != nullptr && rer.planeB.width == rer.planeA.width &&
                              rer.planeB.height == rer.planeA.height;
        if (sameSize) CopyBitPlane(rer.planeA, rer.planeB);
        if (rer.planeB.bits != nullptr) {
            PruneComponentsByShape(rer.labeling, rer.planeB, rer.planeVisited, limits.small);
            Dilate(rer, rer.planeB, 2);
            ErodePlane(rer.labeling, rer.planeB);
            AndPlane(rer.planeB, rer.planeSeg);
            PruneComponentsByShape(rer.labeling, rer.planeB, rer.planeVisited, limits.cleaned);
        }

        // Two to four dilations; masking by planeSeg then keeps the growth only on class-1 pixels.
        Dilate(rer, rer.planeA, (minSide > 2047) + (minSide > 1200) + 2);
        AndPlane(rer.planeA, rer.planeSeg);
        PruneComponentsByShape(rer.labeling, rer.planeA, rer.planeVisited, limits.minimum);
        FilterComponentsByShape(rer.labeling, image, rer.planeA, rer.planeVisited, limits.first,
                                image.interleave, alpha);
        Dilate(rer, rer.planeA, (minSide > 2047) + (minSide > 1200));
        // Inverting makes the background regions into components; pruning them by L5 and inverting
        // back sets the pruned regions as filled holes.
        InvertPlane(rer.planeA);
        PruneComponentsByShape(rer.labeling, rer.planeA, rer.planeVisited, limits.holes);
        InvertPlane(rer.planeA);
        FilterComponentsByShape(rer.labeling, image, rer.planeA, rer.planeVisited, limits.last,
                                image.interleave, alpha);
        Dilate(rer, rer.planeA, 2);
        ErodePlane(rer.labeling, rer.planeA);
        ErodePlane(rer.labeling, rer.planeA);
        FreeClassifierBuffer(c);
    } catch (const CAE_RERException& e) {
        // The message is stored before `throw;` rethrows the same exception object.
        StoreRedEyeMessage(rer.errorText, sizeof rer.errorText, e.Message());
        FreeClassifierBuffer(rer.classifier);
        throw;
    }
}
