/*
 * Checks DilatePlane and ErodePlane on AE_BitPlane pictures written as text rows, with '#' for a
 * set pixel and '.' for a clear one. FromRows draws a plane through DrawPlane, and ToRows reads it
 * back through Get, so the fixed cases can compare whole pictures. Both operations rewrite the
 * plane in place, so the random cases keep the input rows and recompute every pixel from them. A
 * last test checks the exception text thrown when allocation fails.
 */
#include "redeye/plane_morphology.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>
#include <vector>

#include "red_eye_test_support.h"
#include "redeye/red_eye_allocation.h"
#include "redeye/red_eye_exceptions.h"

namespace {

// Width is taken from the first row, so callers must pass at least one row, and all rows must have
// the same length.
AE_BitPlane* FromRows(AE_BitPlane& plane, const std::vector<std::string>& rows) {
    DrawPlane(plane, static_cast<int32_t>(rows[0].size()), static_cast<int32_t>(rows.size()),
              [&](int32_t y, int32_t x) { return rows[y][x] == '#'; });
    return &plane;
}

std::vector<std::string> ToRows(const AE_BitPlane& plane) {
    std::vector<std::string> rows;
    for (int32_t y = 0; y < plane.height; ++y) {
        std::string s;
        for (int32_t x = 0; x < plane.width; ++x) s += plane.Get(y, x) ? '#' : '.';
        rows.push_back(s);
    }
    return rows;
}

// in and out are pictures of equal size, and dilate picks DilatePlane rather than ErodePlane.
struct MorphCase {
    const char* name;
    bool dilate;
    std::vector<std::string> in, out;
};

class PlaneMorphologyTest : public ::testing::TestWithParam<MorphCase> {};

TEST_P(PlaneMorphologyTest, GivesTheThreeByThreeResult) {
    const MorphCase& c = GetParam();
    AE_BitPlane plane;
    FromRows(plane, c.in);
    AE_RegionLabeling ctx;
    if (c.dilate)
        DilatePlane(ctx, plane);
    else
        ErodePlane(ctx, plane);
    EXPECT_EQ(ToRows(plane), c.out);
}

// The cases show the edge clamping. For erosion, the 4 x 3 block in a 5-wide, 4-tall picture keeps
// row 0 because the row above it counts as row 0 again. It loses row 2 to the empty row 3 and
// column 3 to the empty column 4. In DilateCarriesAcrossWords the two pixels sit at columns 31 and
// 32, either side of the 32-column mark. Row 1 becomes columns 30..33, the union of both spreads.
INSTANTIATE_TEST_SUITE_P(
    RedEye, PlaneMorphologyTest,
    ::testing::Values(
        MorphCase{"DilateCentrePixelToBlock",
                  true,
                  {".....", ".....", "..#..", ".....", "....."},
                  {".....", ".###.", ".###.", ".###.", "....."}},
        MorphCase{"DilateCornerPixelToTwoByTwo",
                  true,
                  {"#....", ".....", ".....", ".....", "....."},
                  {"##...", "##...", ".....", ".....", "....."}},
        MorphCase{"DilateCarriesAcrossWords",
                  true,
                  {std::string(31, '.') + "#" + std::string(8, '.'), std::string(40, '.'),
                   std::string(32, '.') + "#" + std::string(7, '.')},
                  {std::string(30, '.') + "###" + std::string(7, '.'),
                   std::string(30, '.') + "####" + std::string(6, '.'),
                   std::string(31, '.') + "###" + std::string(6, '.')}},
        MorphCase{"ErodeKeepsInnerOfBlockAndEdgesCountAsThemselves",
                  false,
                  {"####.", "####.", "####.", "....."},
                  {"###..", "###..", ".....", "....."}},
        MorphCase{"ErodeLastColumnIsItsOwnNeighbour",
                  false,
                  {std::string(29, '.') + "###", std::string(29, '.') + "###", std::string(29, '.') + "###"},
                  {std::string(30, '.') + "##", std::string(30, '.') + "##", std::string(30, '.') + "##"}},
        MorphCase{
            "ErodeRemovesThinLine", false, {"......", ".####.", "......"}, {"......", "......", "......"}}),
    [](const ::testing::TestParamInfo<MorphCase>& info) { return std::string(info.param.name); });

// Widths fall below, on and just past multiples of 32 (20, 32, 33, 64, 97, 128, 161), besides the
// single-column case.
struct RandomMorphCase {
    const char* name;
    int32_t width, height;
    bool dilate;
};

class PlaneMorphologyRandomTest : public ::testing::TestWithParam<RandomMorphCase> {};

// Random planes of one, two and several words a line, full and partial last
// words: every pixel is the OR (AND) of its 3 x 3 neighbourhood with the
// edge pixels standing for those beyond.
TEST_P(PlaneMorphologyRandomTest, EveryPixelIsItsClampedNeighbourhood) {
    const RandomMorphCase& c = GetParam();
    // Seeding from the case's size draws the same picture on every run, so a failure can be
    // reproduced.
    std::mt19937 rng(static_cast<uint32_t>(c.width * 7 + c.height));
    std::vector<std::string> rows(static_cast<size_t>(c.height),
                                  std::string(static_cast<size_t>(c.width), '.'));
    for (std::string& row : rows)
        for (char& p : row) p = (rng() % 4 == 0) != c.dilate ? '.' : '#';
    AE_BitPlane plane;
    FromRows(plane, rows);
    AE_RegionLabeling ctx;
    if (c.dilate)
        DilatePlane(ctx, plane);
    else
        ErodePlane(ctx, plane);
    for (int32_t y = 0; y < c.height; ++y)
        for (int32_t x = 0; x < c.width; ++x) {
            bool any = false, all = true;
            for (int32_t dy = -1; dy <= 1; ++dy)
                for (int32_t dx = -1; dx <= 1; ++dx) {
                    // The reference reads the untouched input rows and clamps each neighbour index
                    // into the plane, so at x = 0 the column -1 is read as column 0.
                    const bool set = rows[static_cast<size_t>(std::clamp(y + dy, 0, c.height - 1))]
                                         [static_cast<size_t>(std::clamp(x + dx, 0, c.width - 1))] == '#';
                    any = any || set;
                    all = all && set;
                }
            ASSERT_EQ(plane.Get(y, x), c.dilate ? any : all) << y << "," << x;
        }
}

INSTANTIATE_TEST_SUITE_P(
    RedEye, PlaneMorphologyRandomTest,
    ::testing::Values(RandomMorphCase{"Dilate1", 1, 9, true}, RandomMorphCase{"Erode1", 1, 9, false},
                      RandomMorphCase{"Dilate20", 20, 7, true}, RandomMorphCase{"Erode32", 32, 7, false},
                      RandomMorphCase{"Dilate33", 33, 6, true}, RandomMorphCase{"Erode64", 64, 5, false},
                      RandomMorphCase{"Dilate97", 97, 11, true}, RandomMorphCase{"Erode97", 97, 11, false},
                      RandomMorphCase{"Dilate128", 128, 4, true}, RandomMorphCase{"Erode161", 161, 3, false}),
    [](const ::testing::TestParamInfo<RandomMorphCase>& info) { return std::string(info.param.name); });

TEST(PlaneMorphology, MissingRowBuffersThrowTheMemoryText) {
    AE_BitPlane plane;
    DrawPlane(plane, 70, 4, [](int32_t, int32_t) { return false; });
    AE_RegionLabeling ctx;
    // While fail is in scope, the allocation it arms fails, so DilatePlane must throw
    // CAE_RERMemoryException with the full prefixed text. FAIL catches a normal return.
    ScopedRedEyeAllocationFailure fail(0);
    try {
        DilatePlane(ctx, plane);
        FAIL() << "no exception";
    } catch (const CAE_RERMemoryException& e) {
        EXPECT_STREQ(e.Message(),
                     "CAE_RERMemoryException: out of memory allocating unsigned int buffer of dimension 4");
    }
}

}  // namespace
