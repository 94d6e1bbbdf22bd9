/*
 * Tests the neck-splitting steps on bit planes. TraceContour outlines a component, FindNeckCuts
 * pairs outline points across narrow necks, and AssembleContourParts turns the cuts into parts.
 * SplitComponentAtNecks does this on a plane and erases a part according to the image colours
 * under it, and DigitalLineChain joins two points in unit steps. Most shapes are a dumbbell on a
 * 64 x 40 plane: two discs of radius 7, centred 30 columns apart on row 20, joined along that row
 * by a one-pixel bridge.
 */
#include "redeye/neck_splitting.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "red_eye_test_support.h"
#include "redeye/red_eye_allocation.h"
#include "redeye/red_eye_exceptions.h"

namespace {

constexpr int32_t kW = 64, kH = 40;
constexpr Rgb kSkin = {224, 172, 140};
constexpr Rgb kRed = {200, 30, 40};

bool InDisc(int32_t y, int32_t x, int32_t cy, int32_t cx, double radius) {
    return std::hypot(y - cy, x - cx) <= radius;
}

// Two discs of radius 7 joined by a bridge one pixel high.
bool Dumbbell(int32_t y, int32_t x) {
    // Away from the discs the bridge is one pixel high, so its narrowest stretch is the neck the
    // tests expect to be cut.
    return InDisc(y, x, 20, 15, 7.0) || InDisc(y, x, 20, 45, 7.0) || (y == 20 && x >= 15 && x <= 45);
}

// The traced outline of the only component of `plane`.
ComponentContour TraceOnly(const AE_BitPlane& plane) {
    // Scans rows, then columns, so tracing starts at the component's first pixel in scan order; an
    // empty plane returns a default contour. TraceContour takes the column before the row.
    for (int32_t y = 0; y < plane.height; ++y)
        for (int32_t x = 0; x < plane.width; ++x)
            if (plane.Get(y, x)) {
                ComponentContour contour;
                CrackChain chain;
                EXPECT_EQ(TraceContour(plane, x, y, chain, &contour), 0);
                return contour;
            }
    return {};
}

TEST(NeckSplitting, RoundBlobHasNoNeck) {
    AE_BitPlane plane;
    DrawPlane(plane, kW, kH, [](int32_t y, int32_t x) { return InDisc(y, x, 20, 30, 12.0); });
    ComponentContour contour = TraceOnly(plane);
    ASSERT_GE(contour.points.size(), 40u);
    EXPECT_EQ(FindNeckCuts(contour), 0);
    EXPECT_TRUE(contour.cuts.empty());
}

TEST(NeckSplitting, OutlineOf39PointsIsNotAnalysed) {
    ComponentContour contour;
    contour.points.resize(39);
    EXPECT_EQ(FindNeckCuts(contour), -1);
}

TEST(NeckSplitting, DumbbellIsCutBothWaysAcrossTheBridgeIntoParts) {
    AE_BitPlane plane;
    DrawPlane(plane, kW, kH, Dumbbell);
    ComponentContour contour = TraceOnly(plane);
    ASSERT_GT(FindNeckCuts(contour), 0);
    bool both = false;
    for (const ContourCut& a : contour.cuts)
        for (const ContourCut& b : contour.cuts)
            if (a.from == static_cast<uint32_t>(b.to) && b.from == static_cast<uint32_t>(a.to)) both = true;
    EXPECT_TRUE(both);
    for (const ContourCut& cut : contour.cuts) {
        const ContourPoint& from = contour.points[cut.from];
        const ContourPoint& to = contour.points[static_cast<size_t>(cut.to)];
        // Endpoints within 4 columns of each other mean the cut crosses the bridge rather than
        // following its length between the discs.
        EXPECT_LE(std::abs(from.x - to.x), 4);  // across the bridge, not along it
    }
    AssembleContourParts(contour);
    EXPECT_GE(contour.parts.size(), 2u);
}

TEST(NeckSplitting, NonRedHalfOfADumbbellIsErased) {
    AE_Image image;
    std::vector<uint8_t> pixels;
    PaintTestImage(image, pixels, kW, kH, AV_BGR, AV_PixelInt,
                   [](int32_t y, int32_t x) { return x < 30 && Dumbbell(y, x) ? kRed : kSkin; });
    AE_BitPlane plane;
    DrawPlane(plane, kW, kH, Dumbbell);
    AE_RegionLabeling ctx;
    ASSERT_EQ(AllocateStackB(ctx, plane), 0);
    // Seed: the first pixel in scan order; box of the whole dumbbell.
    int32_t seedRow = -1, seedCol = -1;
    for (int32_t y = 0; y < kH && seedRow < 0; ++y)
        for (int32_t x = 0; x < kW; ++x)
            if (plane.Get(y, x)) {
                seedRow = y, seedCol = x;
                break;
            }
    // The box 13 to 27 by 8 to 52 is the dumbbell's extent: row 20 ± 7, and columns 15 - 7 to 45 +
    // 7. The seed goes in as row, word col >> 5 and bit col & 31, which here is row 13, word 0,
    // bit 15.
    SplitComponentAtNecks(ctx, image, plane, 13, 27, 8, 52, static_cast<uint16_t>(seedRow),
                          static_cast<uint16_t>(seedCol >> 5), static_cast<uint16_t>(seedCol & 31),
                          AV_PixelInt, 0);
    EXPECT_TRUE(plane.Get(20, 15));   // red disc stays
    EXPECT_FALSE(plane.Get(20, 45));  // skin disc goes
    EXPECT_FALSE(plane.Get(16, 45));
}

TEST(NeckSplitting, ComponentTouchingThePlaneEdgeIsLeftWhole) {
    AE_Image image;
    std::vector<uint8_t> pixels;
    PaintTestImage(image, pixels, kW, kH, AV_RGB, AV_PixelInt, [](int32_t, int32_t) { return kSkin; });
    AE_BitPlane plane;
    DrawPlane(plane, kW, kH, Dumbbell);
    const int64_t before = CountPixels(plane);
    AE_RegionLabeling ctx;
    ASSERT_EQ(AllocateStackB(ctx, plane), 0);
    // The same box and seed as before, but with the first value 0 in place of 13. By the test name
    // the component then counts as touching the plane edge, and no pixel may be erased.
    SplitComponentAtNecks(ctx, image, plane, 0, 27, 8, 52, 13, 0, 15, AV_PixelInt, 0);
    EXPECT_EQ(CountPixels(plane), before);
}

TEST(NeckSplitting, MissingWorkPlaneThrowsTheMaskText) {
    AE_Image image;
    std::vector<uint8_t> pixels;
    PaintTestImage(image, pixels, kW, kH, AV_RGB, AV_PixelInt, [](int32_t, int32_t) { return kSkin; });
    AE_BitPlane plane;
    DrawPlane(plane, kW, kH, Dumbbell);
    AE_RegionLabeling ctx;
    ASSERT_EQ(AllocateStackB(ctx, plane), 0);
    ScopedRedEyeAllocationFailure fail(1);
    try {
        SplitComponentAtNecks(ctx, image, plane, 13, 27, 8, 52, 13, 0, 15, AV_PixelInt, 0);
        FAIL() << "no exception";
    } catch (const CAE_RERMemoryException& e) {
        // 47 x 17 is the 45 x 15 box widened by 2 in each direction.
        EXPECT_STREQ(e.Message(),
                     "CAE_RERMemoryException: out of memory allocating mask of dimension 47 x 17");
    }
}

struct LineCase {
    const char* name;
    int32_t x0, y0, x1, y1;
};

class DigitalLineTest : public ::testing::TestWithParam<LineCase> {};

TEST_P(DigitalLineTest, StepsOnceAlongEachAxisUnitAndEndsOnThePartner) {
    const LineCase& c = GetParam();
    const CrackChain chain = DigitalLineChain(c.x0, c.y0, c.x1, c.y1);
    int32_t x = c.x0, y = c.y0;
    for (uint8_t code : chain) {
        x += kChainStepCol[code];
        y += kChainStepRow[code];
    }
    EXPECT_EQ(x, c.x1);
    EXPECT_EQ(y, c.y1);
    // Reaching the partner in exactly |dx| + |dy| codes allows no diagonal or wasted step. For
    // example, Shallow takes 7 + 3 = 10 codes and Point takes none.
    EXPECT_EQ(static_cast<int32_t>(chain.size()), std::abs(c.x1 - c.x0) + std::abs(c.y1 - c.y0));
}

INSTANTIATE_TEST_SUITE_P(RedEye, DigitalLineTest,
                         ::testing::Values(LineCase{"Flat", 0, 0, 5, 0}, LineCase{"Shallow", 0, 0, 7, 3},
                                           LineCase{"Steep", 2, 1, -1, -8}, LineCase{"Diagonal", 0, 0, -4, 4},
                                           LineCase{"Point", 3, 3, 3, 3}),
                         [](const ::testing::TestParamInfo<LineCase>& info) {
                             return std::string(info.param.name);
                         });

TEST(NeckSplitting, XStepComesBeforeTheYStepOfADiagonalMove) {
    // From these two lines, code 0 steps +x, 1 steps +y, 2 steps -x and 3 steps -y, and a diagonal
    // move emits its x code first.
    EXPECT_EQ(DigitalLineChain(0, 0, 1, 1), (CrackChain{0, 1}));
    EXPECT_EQ(DigitalLineChain(0, 0, -1, -1), (CrackChain{2, 3}));
}

}  // namespace
