/*
 * Tests the crack-chain tracer and the helpers that turn chains back into pixels. TraceContour
 * walks a pattern's outline from a start corner into a chain of step codes and can also fill a
 * ComponentContour. ContourToSpans converts a chain into per-row spans in lists made by
 * MakeRowLists. PaintContour and PaintChain paint a chain into a plane. The patterns are text rows
 * placed at a chosen top and left.
 */
#include "redeye/crack_chain.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "red_eye_test_support.h"
#include "redeye/red_eye_allocation.h"
#include "redeye/red_eye_exceptions.h"

namespace {

// Places the text rows in a side x side plane, first row at top and first column at left; '#'
// marks a set pixel.
void DrawRows(AE_BitPlane& plane, const std::vector<std::string>& rows, int32_t top, int32_t left,
              int32_t side = 20) {
    DrawPlane(plane, side, side, [&](int32_t y, int32_t x) {
        const int32_t r = y - top, c = x - left;
        return r >= 0 && r < static_cast<int32_t>(rows.size()) && c >= 0 &&
               c < static_cast<int32_t>(rows[r].size()) && rows[r][c] == '#';
    });
}

// Down, right, up, left: the four sides of one pixel, starting at its top-left corner.
TEST(CrackChain, SinglePixelTracesFourSteps) {
    AE_BitPlane plane;
    DrawRows(plane, {"#"}, 5, 5);
    CrackChain chain;
    EXPECT_EQ(TraceContour(plane, 5, 5, chain, nullptr), 0);
    EXPECT_EQ(chain, (CrackChain{1, 0, 3, 2}));
}

// Twelve steps, one for each pixel side on the 3 x 3 border.
TEST(CrackChain, SquareOfThreeGivesTwelveStepsAndOneSpanPerRow) {
    AE_BitPlane plane;
    DrawRows(plane, {"###", "###", "###"}, 4, 7);
    CrackChain chain;
    ASSERT_EQ(TraceContour(plane, 7, 4, chain, nullptr), 0);
    EXPECT_EQ(chain.size(), 12u);
    RowLists rows = MakeRowLists(20);
    ContourToSpans(rows, 20, chain, 7, 4);
    for (int32_t r = 0; r < 20; ++r) {
        if (r >= 4 && r <= 6) {
            // Each row holds one span, given as its first column, 7, and one past its last, 10.
            EXPECT_EQ(rows[r], (std::vector<int32_t>{7, 10})) << r;
        } else {
            EXPECT_TRUE(rows[r].empty()) << r;
        }
    }
}

// The two pixels meet only at a corner, yet the walk goes round both in one chain, four steps
// each.
TEST(CrackChain, CornerNeighboursAreWalkedAsOneOutline) {
    AE_BitPlane plane;
    DrawRows(plane, {"# ", " #"}, 5, 5);
    CrackChain chain;
    EXPECT_EQ(TraceContour(plane, 5, 5, chain, nullptr), 0);
    EXPECT_EQ(chain.size(), 8u);
}

TEST(CrackChain, ContourCollectsPointsAndTheEnclosedArea) {
    AE_BitPlane plane;
    DrawRows(plane, {"####", "##  "}, 3, 2);
    CrackChain chain;
    ComponentContour contour;
    // The preset area shows that tracing replaces it: four pixels plus two give 6.
    contour.area = 99.0f;
    ASSERT_EQ(TraceContour(plane, 2, 3, chain, &contour), 0);
    ASSERT_EQ(contour.points.size(), chain.size());
    EXPECT_EQ(contour.area, 6.0f);
    int32_t x = 0, y = 0;
    // Each point records the position before its step, relative to the start, together with its
    // step code. The partner fields start unset.
    for (size_t i = 0; i < chain.size(); ++i) {
        const ContourPoint& p = contour.points[i];
        EXPECT_EQ(p.index, static_cast<int32_t>(i));
        EXPECT_EQ(p.direction, chain[i]);
        EXPECT_EQ(p.x, x);
        EXPECT_EQ(p.y, y);
        EXPECT_EQ(p.partner, -1);
        EXPECT_TRUE(p.partners.empty());
        x += kChainStepCol[chain[i]];
        y += kChainStepRow[chain[i]];
    }
}

// The 298 x 298 square has 1192 border steps, so tracing stops at the limit of 1000 codes and
// returns 1.
TEST(CrackChain, TracerGivesUpAfterAThousandSteps) {
    AE_BitPlane plane;
    DrawPlane(plane, 300, 300, [](int32_t y, int32_t x) { return y >= 1 && x >= 1 && y < 299 && x < 299; });
    CrackChain chain;
    EXPECT_EQ(TraceContour(plane, 1, 1, chain, nullptr), 1);
    EXPECT_EQ(chain.size(), 1000u);
}

TEST(CrackChain, PaintContourLeavesOutPixelsNextToEarlierPaint) {
    AE_BitPlane shape, plane;
    DrawRows(shape, {"###", "###", "###", "###"}, 0, 4);
    CrackChain chain;
    ASSERT_EQ(TraceContour(shape, 4, 0, chain, nullptr), 0);
    // Earlier clusters: one directly below the last shape row, one diagonal
    // to the first (plane row 0, which is never trimmed).
    DrawPlane(plane, 20, 20, [](int32_t y, int32_t x) { return (y == 4 && x == 5) || (y == 1 && x == 7); });
    // Rows below the first drop pixels that touch an earlier pixel in the row above or below,
    // diagonals included. Row 0 is kept, and so are pixels whose only earlier neighbour is in
    // their own row.
    PaintContour(plane, chain, 4, 0, 20);
    for (int32_t x = 4; x <= 6; ++x) {
        EXPECT_TRUE(plane.Get(0, x)) << x;   // first row keeps its span
        EXPECT_FALSE(plane.Get(3, x)) << x;  // directly above the earlier pixel
    }
    EXPECT_TRUE(plane.Get(1, 6));  // (1, 7) shares its row: only rows above and below count
    EXPECT_TRUE(plane.Get(2, 4));
    EXPECT_FALSE(plane.Get(2, 6));  // (1, 7) lies diagonally above
    EXPECT_TRUE(plane.Get(2, 5));
}

TEST(CrackChain, PaintChainShiftsTheOutline) {
    AE_BitPlane shape, plane;
    DrawRows(shape, {"##", "##"}, 1, 1, 8);
    CrackChain chain;
    ASSERT_EQ(TraceContour(shape, 1, 1, chain, nullptr), 0);
    AllocBitPlane(plane, 20, 20);
    ClearBitPlane(plane);
    // Offsets 5 and 7 move the 2 x 2 outline traced at (1, 1) to columns 6 and 7 of rows 8 and 9.
    PaintChain(plane, chain, 5, 7, 1, 1, 4);  // list row 1 lands in plane row 8
    EXPECT_EQ(CountPixels(plane), 4);
    EXPECT_TRUE(plane.Get(8, 6));
    EXPECT_TRUE(plane.Get(9, 7));
}

TEST(CrackChain, RowListsThatCannotBeHadThrowTheSpanText) {
    // With no allocation allowed, MakeRowLists throws CAE_RERMemoryException, whose message names
    // the span vector and its dimension.
    ScopedRedEyeAllocationFailure fail(0);
    try {
        MakeRowLists(12);
        FAIL() << "no exception";
    } catch (const CAE_RERMemoryException& e) {
        EXPECT_STREQ(e.Message(),
                     "CAE_RERMemoryException: out of memory allocating span vector of dimension 12");
    }
}

}  // namespace
