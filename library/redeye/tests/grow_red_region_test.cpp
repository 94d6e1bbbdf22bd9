/*
 * Tests GrowRedRegion, which writes into dest the 4-connected region of set source pixels around a
 * seed, using stack A of an AE_RegionLabeling context. Planes are written as rows of '#' and '.',
 * turned into bit planes by FromRows and read back by ToRows, so each expected region compares as
 * text. Further tests check that the context fields the call borrows come back unchanged, and that
 * a stack too small for the region throws CAE_RERStackException.
 */
#include "redeye/grow_red_region.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "red_eye_test_support.h"
#include "redeye/red_eye_exceptions.h"

namespace {

// Gives one string per row with '#' for a set bit. Bits in the padding past width are never read,
// so they cannot affect a comparison.
std::vector<std::string> ToRows(const AE_BitPlane& plane) {
    std::vector<std::string> rows;
    for (int32_t y = 0; y < plane.height; ++y) {
        std::string s;
        for (int32_t x = 0; x < plane.width; ++x) s += plane.Get(y, x) ? '#' : '.';
        rows.push_back(s);
    }
    return rows;
}

// Stack A sized for a 64 x 64 plane (384 entries): room for the small
// regions of these tests.
void AllocateRoomyStack(AE_RegionLabeling& ctx) {
    // Only width and height of sizing are set. By the width x height x 3 / 32 rule seen in
    // SmallStackThrowsStackOverflow, 64 x 64 gives 384 entries.
    AE_BitPlane sizing;
    sizing.width = 64;
    sizing.height = 64;
    ASSERT_EQ(AllocateStackA(ctx, sizing), 0);
}

void FromRows(AE_BitPlane& plane, const std::vector<std::string>& rows) {
    DrawPlane(plane, static_cast<int32_t>(rows[0].size()), static_cast<int32_t>(rows.size()),
              [&](int32_t y, int32_t x) { return rows[y][x] == '#'; });
}

struct GrowCase {
    const char* name;
    std::vector<std::string> source;
    int32_t seedRow, seedCol;
    std::vector<std::string> region;
};

class GrowRedRegionTest : public ::testing::TestWithParam<GrowCase> {};

TEST_P(GrowRedRegionTest, KeepsTheFourConnectedRegionOfTheSeed) {
    const GrowCase& c = GetParam();
    AE_BitPlane source, dest;
    FromRows(source, c.source);
    AllocBitPlane(dest, source.width, source.height);
    // Filling every word with ones means any pixel GrowRedRegion does not clear would show as '#'
    // in ToRows, so matching the expected rows shows that dest is fully rewritten.
    for (uint32_t* p = dest.bits; p != dest.bits + dest.WordCount(); ++p) *p = 0xFFFFFFFFu;  // stale bits
    AE_RegionLabeling ctx;
    AllocateRoomyStack(ctx);
    GrowRedRegion(ctx, source, dest, c.seedRow, c.seedCol);
    EXPECT_EQ(ToRows(dest), c.region);
}

// 40 columns exceed one 32-bit word, so the run of 38 '#' in RunsCrossWordBorders spans the first
// two words of its line.
const std::string kDots40(40, '.');

// Seeds are given as row, then column. The first case shows that a block touching only at a corner
// is not joined. The ring case shows that the lone dot inside the ring is dropped. The frame case
// shows that set pixels on the plane's outer rows and columns never join the region. The last two
// give an empty dest for a seed on a clear pixel and for one outside the plane.
INSTANTIATE_TEST_SUITE_P(
    RedEye, GrowRedRegionTest,
    ::testing::Values(GrowCase{"DiagonalNeighbourIsAnotherRegion",
                               {"........", ".##.....", ".##.....", "...##...", "...##...", "........"},
                               1,
                               2,
                               {"........", ".##.....", ".##.....", "........", "........", "........"}},
                      GrowCase{"RingAroundAHoleComesWhole",
                               {".......", ".#####.", ".#...#.", ".#.#.#.", ".#...#.", ".#####.", "......."},
                               5,
                               3,
                               {".......", ".#####.", ".#...#.", ".#...#.", ".#...#.", ".#####.", "......."}},
                      GrowCase{"RunsCrossWordBorders",
                               {kDots40, "." + std::string(38, '#') + ".",
                                std::string(20, '.') + "#" + std::string(19, '.'), kDots40},
                               2,
                               20,
                               {kDots40, "." + std::string(38, '#') + ".",
                                std::string(20, '.') + "#" + std::string(19, '.'), kDots40}},
                      GrowCase{"FrameOfTheSourceIsNoPartOfTheRegion",
                               {"#####", "#####", "#####", "#####"},
                               1,
                               1,
                               {".....", ".###.", ".###.", "....."}},
                      GrowCase{"SeedOnAClearPixelGivesNothing",
                               {".....", ".#...", "...#.", "....."},
                               2,
                               1,
                               {".....", ".....", ".....", "....."}},
                      GrowCase{"SeedOutsideThePlaneGivesNothing",
                               {".....", ".###.", ".###.", "....."},
                               9,
                               -2,
                               {".....", ".....", ".....", "....."}}),
    [](const ::testing::TestParamInfo<GrowCase>& info) { return std::string(info.param.name); });

TEST(GrowRedRegion, RestoresTheContextItBorrowed) {
    AE_BitPlane other, source, dest;
    FromRows(other, {"...", "...", "..."});
    FromRows(source, {".....", ".###.", "....."});
    AllocBitPlane(dest, 5, 3);
    AE_RegionLabeling ctx;
    AllocateRoomyStack(ctx);
    // These values have nothing to do with source, so any field the call failed to restore would
    // differ afterwards.
    ctx.source = other.bits;
    ctx.visited = nullptr;
    ctx.wordsPerLine = 7;
    ctx.areaLimit = 11, ctx.widthLimit = 12, ctx.heightLimit = 13;
    GrowRedRegion(ctx, source, dest, 1, 2);
    EXPECT_EQ(ctx.source, other.bits);
    EXPECT_EQ(ctx.visited, nullptr);
    EXPECT_EQ(ctx.wordsPerLine, 7);
    EXPECT_EQ(ctx.areaLimit, 11);
    EXPECT_EQ(ctx.widthLimit, 12);
    EXPECT_EQ(ctx.heightLimit, 13);
    EXPECT_EQ(ToRows(dest), (std::vector<std::string>{".....", ".###.", "....."}));
}

// Here stack A is sized from the 5 x 3 source itself, and the 3-pixel region overflows its single
// entry.
TEST(GrowRedRegion, SmallStackThrowsStackOverflow) {
    AE_BitPlane source, dest;
    FromRows(source, {".....", ".###.", "....."});
    AllocBitPlane(dest, 5, 3);
    AE_RegionLabeling ctx;
    ASSERT_EQ(AllocateStackA(ctx, source), 0);  // 5 x 3 x 3 / 32 = 1 entry
    try {
        GrowRedRegion(ctx, source, dest, 1, 2);
        FAIL() << "no exception";
    } catch (const CAE_RERStackException& e) {
        EXPECT_STREQ(e.Message(), "CAE_RERStackException: stack overflow");
    }
}

}  // namespace
