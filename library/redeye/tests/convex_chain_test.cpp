/*
 * Checks that ConvexChain turns a closed crack chain into the chain of its convex hull, and that
 * the offset it returns says where the new start point lies. Each shape is drawn at row 4, column
 * 6 of a 32 x 32 plane and traced from its top row. The chain is then replaced by its hull and
 * painted again from the shifted start, so the filled hull can be compared pixel by pixel with the
 * shape. Fixed chains cover a three-step chain, a square and where an L shape's new start lands.
 */
#include "redeye/convex_chain.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "red_eye_test_support.h"
#include "redeye/crack_chain.h"

namespace {

// Shapes start at row kTop, column kLeft. kSide is the plane's width and height, which leaves room
// for the largest shape, 8 columns by 6 rows.
constexpr int32_t kTop = 4, kLeft = 6, kSide = 32;

struct ShapeRow {
    const char* name;
    std::vector<std::string> rows;
};

class ConvexChainTest : public ::testing::TestWithParam<ShapeRow> {};

// Maps plane coordinates back to the pattern. Rows may be shorter than others, so columns past a
// row's end count as empty.
bool InShape(const ShapeRow& row, int32_t y, int32_t x) {
    const int32_t r = y - kTop, c = x - kLeft;
    return r >= 0 && r < static_cast<int32_t>(row.rows.size()) && c >= 0 &&
           c < static_cast<int32_t>(row.rows[r].size()) && row.rows[r][c] == '#';
}

// The hull chain is closed, its filled outline is convex, holds every pixel
// of the shape and stays inside the shape's bounding box.
TEST_P(ConvexChainTest, HullHoldsTheShapeAndIsConvex) {
    const ShapeRow& row = GetParam();
    AE_BitPlane shape;
    DrawPlane(shape, kSide, kSide, [&](int32_t y, int32_t x) { return InShape(row, y, x); });
    // The trace starts at the first '#' of the pattern's top row, so it begins on the shape's
    // topmost row.
    const int32_t startCol = kLeft + static_cast<int32_t>(row.rows[0].find('#'));
    CrackChain chain;
    ASSERT_EQ(TraceContour(shape, startCol, kTop, chain, nullptr), 0);

    const ChainOffset off = ConvexChain(chain);
    int32_t x = 0, y = 0;
    // Codes follow the steps of the L-shape test below: 0 right, 1 down, 2 left, 3 up. Summing
    // them back to zero proves the hull chain is closed.
    for (uint8_t code : chain) x += kChainStepCol[code], y += kChainStepRow[code];
    EXPECT_EQ(x, 0);
    EXPECT_EQ(y, 0);

    AE_BitPlane hull;
    AllocBitPlane(hull, kSide, kSide);
    ClearBitPlane(hull);
    // The hull chain starts off.dx columns and off.dy rows from the traced start, so painting must
    // begin there.
    PaintChain(hull, chain, 0, 0, startCol + off.dx, kTop + off.dy, kSide);
    EXPECT_TRUE(RowAndColumnConvex(hull));
    // Bounds start inverted so the first shape pixel sets both ends.
    int32_t minRow = kSide, maxRow = -1, minCol = kSide, maxCol = -1;
    for (int32_t yy = 0; yy < kSide; ++yy)
        for (int32_t xx = 0; xx < kSide; ++xx)
            if (shape.Get(yy, xx)) {
                EXPECT_TRUE(hull.Get(yy, xx)) << yy << "," << xx;
                minRow = std::min(minRow, yy), maxRow = std::max(maxRow, yy);
                minCol = std::min(minCol, xx), maxCol = std::max(maxCol, xx);
            }
    // Every hull pixel must lie in the shape's bounding box, so the hull adds no row or column
    // beyond the shape.
    for (int32_t yy = 0; yy < kSide; ++yy)
        for (int32_t xx = 0; xx < kSide; ++xx)
            if (hull.Get(yy, xx)) {
                EXPECT_TRUE(yy >= minRow && yy <= maxRow && xx >= minCol && xx <= maxCol);
            }
}

// The L, plus and crescent have dents the hull must fill, and diagonalPair touches only at a
// corner. Each case is named after its name field.
INSTANTIATE_TEST_SUITE_P(
    Rows, ConvexChainTest,
    ::testing::Values(ShapeRow{"singlePixel", {"#"}}, ShapeRow{"square", {"###", "###", "###"}},
                      ShapeRow{"lShape", {"#   ", "#   ", "#   ", "####"}},
                      ShapeRow{"plus", {" # ", "###", " # "}},
                      ShapeRow{"crescent", {" #####", "##   ", "#    ", "##   ", " #####"}},
                      ShapeRow{"diagonalPair", {"# ", " #"}},
                      ShapeRow{"wideDisc",
                               {"  ####  ", " ###### ", "########", "########", " ###### ", "  ####  "}}),
    [](const ::testing::TestParamInfo<ShapeRow>& info) { return std::string(info.param.name); });

// Down, right, up ends one column from the start; the chain comes back unchanged and the start
// does not move.
TEST(ConvexChain, ShortChainStaysAsItIs) {
    CrackChain chain = {1, 0, 3};
    const ChainOffset off = ConvexChain(chain);
    EXPECT_EQ(chain, (CrackChain{1, 0, 3}));
    EXPECT_EQ(off.dx, 0);
    EXPECT_EQ(off.dy, 0);
}

TEST(ConvexChain, SquareKeepsItsOutline) {
    CrackChain chain = {1, 1, 0, 0, 3, 3, 2, 2};
    const ChainOffset off = ConvexChain(chain);
    EXPECT_EQ(chain.size(), 8u);
    AE_BitPlane plane;
    AllocBitPlane(plane, 8, 8);
    ClearBitPlane(plane);
    // The square traced from corner (3, 3) paints a 2 x 2 block at rows and columns 3 and 4.
    PaintChain(plane, chain, 0, 0, 3 + off.dx, 3 + off.dy, 8);
    EXPECT_EQ(CountPixels(plane), 4);
    EXPECT_TRUE(plane.Get(3, 3));
    EXPECT_TRUE(plane.Get(4, 4));
}

TEST(ConvexChain, LShapeMovesTheStartToAHullVertex) {
    // Corners of the L: (0,0) down to (0,3), right to (3,3), up to (3,2),
    // left to (1,2), up to (1,0), left home. (1,2) is no hull vertex.
    CrackChain chain = {1, 1, 1, 0, 0, 0, 3, 2, 2, 3, 3, 2};
    const ChainOffset off = ConvexChain(chain);
    // Any of the five hull corners may become the new start, but not the dent corner (1, 2) or a
    // point along an edge.
    const bool vertex = (off.dx == 0 && off.dy == 0) || (off.dx == 0 && off.dy == 3) ||
                        (off.dx == 3 && off.dy == 3) || (off.dx == 3 && off.dy == 2) ||
                        (off.dx == 1 && off.dy == 0);
    EXPECT_TRUE(vertex) << off.dx << "," << off.dy;
    // Since (0, 0) is also accepted, this check shows the codes were rewritten even when the start
    // stays put.
    EXPECT_NE(chain, (CrackChain{1, 1, 1, 0, 0, 0, 3, 2, 2, 3, 3, 2}));
}

}  // namespace
