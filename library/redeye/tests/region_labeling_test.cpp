/*
 * Tests the region-labelling helpers on bit planes. It covers stack allocation and release, the
 * row limit of CheckLabelPlaneSize, border clearing by InitRegionLabeling, and region growth with
 * GrowRegionWithStatistics and IsolateCluster. The Labelling fixture draws '#' characters into a
 * 64 x 64 source at an offset, allocates both stacks from that source and only then initialises
 * the context with the visited plane. Seeds are passed as a row, a word index (col >> 5) and a bit
 * (col & 31), because the planes pack 32 pixels into each word. The diagonal test shows that
 * regions join only through side neighbours.
 */
#include "redeye/region_labeling.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "red_eye_test_support.h"
#include "redeye/red_eye_allocation.h"
#include "redeye/red_eye_exceptions.h"

namespace {

constexpr int32_t kSide = 64;

// A context with image-sized stacks over a 64 x 64 source and its visited plane.
struct Labelling {
    AE_RegionLabeling ctx;
    AE_BitPlane source, visited;

    // The default offset of 5 keeps the shapes clear of the one-pixel frame that
    // InitRegionLabeling clears, as the border test shows.
    explicit Labelling(const std::vector<std::string>& rows, int32_t top = 5, int32_t left = 5) {
        DrawPlane(source, kSide, kSide, [&](int32_t y, int32_t x) {
            const int32_t r = y - top, c = x - left;
            return r >= 0 && r < static_cast<int32_t>(rows.size()) && c >= 0 &&
                   c < static_cast<int32_t>(rows[r].size()) && rows[r][c] == '#';
        });
        AllocBitPlane(visited, kSide, kSide);
        EXPECT_EQ(AllocateStackA(ctx, source), 0);
        EXPECT_EQ(AllocateStackB(ctx, source), 0);
        InitRegionLabeling(ctx, source, &visited, kSide * kSide, kSide, kSide);
    }
};

// Capacity follows from the plane's width and height alone. Here 640 x 480 = 307200 pixels gives
// 28800 entries, and the plane needs no pixel storage.
TEST(RegionLabeling, StacksOfA640x480PlaneHold28800Entries) {
    AE_BitPlane plane;
    plane.width = 640;
    plane.height = 480;
    AE_RegionLabeling ctx;
    ASSERT_EQ(AllocateStackA(ctx, plane), 0);
    ASSERT_EQ(AllocateStackB(ctx, plane), 0);
    EXPECT_EQ(ctx.stackA.capacity, 28800);
    EXPECT_EQ(ctx.stackB.capacity, 28800);
    EXPECT_EQ(ctx.stackA.top, -1);
    FreeStackA(ctx);
    EXPECT_EQ(ctx.stackA.entries, nullptr);
    EXPECT_EQ(ctx.stackA.capacity, 0);
}

// Freeing a stack that holds no entries must not release anything, yet it still resets top to -1
// and capacity to 0.
TEST(RegionLabeling, FreeingANeverAllocatedStackOnlyResetsIt) {
    AE_RegionLabeling ctx;
    ctx.stackA.top = 7;
    FreeStackA(ctx);
    EXPECT_EQ(ctx.stackA.entries, nullptr);
    EXPECT_EQ(ctx.stackA.top, -1);
    EXPECT_EQ(ctx.stackA.capacity, 0);
}

// While fail is in scope, the allocation made by AllocateStackB fails. The call returns -1 and
// leaves the stack empty with no capacity.
TEST(RegionLabeling, FailedStackAllocationReportsMinusOne) {
    AE_BitPlane plane;
    plane.width = 64;
    plane.height = 64;
    AE_RegionLabeling ctx;
    ScopedRedEyeAllocationFailure fail(0);
    EXPECT_EQ(AllocateStackB(ctx, plane), -1);
    EXPECT_EQ(ctx.stackB.capacity, 0);
    EXPECT_EQ(ctx.stackB.top, -1);
}

// Rows must fit in 16 bits, so 65536 rows are refused with a message naming 65535 rows, while
// 65535 rows pass.
TEST(RegionLabeling, PlanesBeyondSixteenBitRowsAreRefused) {
    AE_BitPlane plane;  // geometry only: the check reads no pixels
    plane.width = 10;
    plane.height = 65536;
    plane.wordsPerLine = 4;
    try {
        CheckLabelPlaneSize(plane);
        FAIL() << "no refusal";
    } catch (const CAE_RERException& e) {
        EXPECT_NE(std::string(e.Message()).find("65535 rows"), std::string::npos) << e.Message();
    }
    plane.height = 65535;
    EXPECT_NO_THROW(CheckLabelPlaneSize(plane));
}

// Every pixel starts set. Afterwards only the outer frame is cleared, and no pixel is marked
// visited.
TEST(RegionLabeling, InitClearsTheBorderOfTheSource) {
    AE_BitPlane source, visited;
    DrawPlane(source, 40, 10, [](int32_t, int32_t) { return true; });
    AllocBitPlane(visited, 40, 10);
    AE_RegionLabeling ctx;
    InitRegionLabeling(ctx, source, &visited, 400, 10, 40);
    for (int32_t y = 0; y < 10; ++y)
        for (int32_t x = 0; x < 40; ++x) {
            const bool border = y == 0 || y == 9 || x == 0 || x == 39;
            EXPECT_EQ(source.Get(y, x), !border) << y << "," << x;
            EXPECT_FALSE(visited.Get(y, x));
        }
}

// The left offsets make some shapes cross the word boundary at column 32. The line spans columns
// 26..37, the U shape spans 29..33 and the ring spans 30..32.
struct RegionRow {
    const char* name;
    std::vector<std::string> rows;  // drawn from (5, left)
    int32_t left;
    int32_t area, perimeter, minRow, maxRow, minCol, maxCol;
};

class RegionStatisticsTest : public ::testing::TestWithParam<RegionRow> {};

// Area, box and sums against the drawn shape; the perimeter against a count
// of pixel sides that border a pixel outside the source.
TEST_P(RegionStatisticsTest, GrowsTheWholeRegionWithItsStatistics) {
    const RegionRow& row = GetParam();
    Labelling l(row.rows, 5, row.left);
    // The seed is the first set pixel in row-major order. The sums are computed here independently
    // of the code under test.
    int32_t seedRow = -1, seedCol = -1;
    int64_t rowSum = 0, colSum = 0;
    for (int32_t y = 0; y < kSide; ++y)
        for (int32_t x = 0; x < kSide; ++x)
            if (l.source.Get(y, x)) {
                if (seedRow < 0) seedRow = y, seedCol = x;
                rowSum += y, colSum += x;
            }
    // A column such as 37 becomes word 1, bit 5.
    GrowRegionWithStatistics(l.ctx, seedRow, seedCol >> 5, seedCol & 31);
    EXPECT_EQ(l.ctx.area, row.area);
    EXPECT_EQ(l.ctx.perimeter, row.perimeter);
    EXPECT_EQ(l.ctx.minRow, row.minRow);
    EXPECT_EQ(l.ctx.maxRow, row.maxRow);
    EXPECT_EQ(l.ctx.minCol, row.minCol);
    EXPECT_EQ(l.ctx.maxCol, row.maxCol);
    EXPECT_EQ(l.ctx.rowSum, rowSum);
    EXPECT_EQ(l.ctx.colSum, colSum);
    // Every pixel of the region, and no other pixel, ends up marked in visited.
    EXPECT_EQ(CountPixels(l.visited), row.area);
    // The fill must leave stack A empty when it finishes.
    EXPECT_EQ(l.ctx.stackA.top, -1);
}

// The perimeters count exposed pixel sides. A single pixel has 4, a 3 x 3 square 12, and a line of
// 12 pixels 2 x 12 + 2 = 26. The ring has 16, being 12 outside plus 4 around the hole.
INSTANTIATE_TEST_SUITE_P(
    Rows, RegionStatisticsTest,
    ::testing::Values(RegionRow{"singlePixel", {"#"}, 5, 1, 4, 5, 5, 5, 5},
                      RegionRow{"square3", {"###", "###", "###"}, 5, 9, 12, 5, 7, 5, 7},
                      RegionRow{"lineAcrossWords", {std::string(12, '#')}, 26, 12, 26, 5, 5, 26, 37},
                      RegionRow{"lShape", {"#  ", "#  ", "###"}, 5, 5, 12, 5, 7, 5, 7},
                      RegionRow{"uShapeAcrossWords", {"#   #", "#   #", "#####"}, 29, 9, 20, 5, 7, 29, 33},
                      RegionRow{"ringWithHole", {"###", "# #", "###"}, 30, 8, 16, 5, 7, 30, 32}),
    [](const ::testing::TestParamInfo<RegionRow>& info) { return std::string(info.param.name); });

// Pixels (5,5) and (6,6) touch only at a corner, so growth from the first stays at area 1.
TEST(RegionLabeling, DiagonalNeighboursAreTwoRegions) {
    Labelling l({"# ", " #"});
    GrowRegionWithStatistics(l.ctx, 5, 0, 5);
    EXPECT_EQ(l.ctx.area, 1);
    EXPECT_FALSE(l.visited.Get(6, 6));
}

// Growth checks for headroom before pushing and throws CAE_RERStackException rather than writing
// past the capacity.
TEST(RegionLabeling, FillStopsWithAStackExceptionWhenHeadroomRunsOut) {
    Labelling l({"###", "###"});
    l.ctx.stackA.capacity = 101;  // a seed triple leaves fewer than 100 entries free
    try {
        GrowRegionWithStatistics(l.ctx, 5, 0, 5);
        FAIL() << "no exception";
    } catch (const CAE_RERStackException& e) {
        EXPECT_STREQ(e.Message(), "CAE_RERStackException: stack overflow");
    }
}

// The source holds a 2 x 2 region at columns 5..6 and a 1 x 2 region at column 9. Only the 4
// pixels of the seed's region reach dest. The context's widthLimit and visited pointer must be the
// same after the call as before it.
TEST(RegionLabeling, IsolateClusterCopiesOnlyTheSeedRegion) {
    Labelling l({"##  #", "##  #"});
    AE_BitPlane label, dest;
    AllocBitPlane(label, kSide, kSide);
    AllocBitPlane(dest, kSide, kSide);
    const int32_t savedWidthLimit = l.ctx.widthLimit;
    uint32_t* const savedVisited = l.ctx.visited;
    IsolateCluster(l.ctx, l.source, label, dest, 0, 0, 6, 0, 6);
    EXPECT_EQ(CountPixels(dest), 4);
    EXPECT_TRUE(dest.Get(5, 5));
    EXPECT_FALSE(dest.Get(5, 9));
    EXPECT_EQ(l.ctx.widthLimit, savedWidthLimit);
    EXPECT_EQ(l.ctx.visited, savedVisited);
}

}  // namespace
