/*
 * Tests SwapLutTableOrientation on tables of four bytes per grid point. Point (a, b, c) must take
 * the bytes of point (c, b, a) with its first three bytes reversed and its fourth left in place.
 * Swapping twice must restore the table, and a point with equal outer indices only has its bytes
 * reversed.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "pipeline/stored_lut.h"

namespace {

std::vector<uint8_t> PatternTable() {
    std::vector<uint8_t> t(kLutBytes);
    // Every byte comes from a multiplicative hash of its index, so neighbouring points and
    // channels hold different values and any wrong mapping shows.
    for (std::size_t n = 0; n < t.size(); ++n) t[n] = static_cast<uint8_t>(n * 2654435761u >> 13);
    return t;
}

std::size_t At(int i, int j, int k) {
    // Byte offset of point (i, j, k): i is the outermost axis, k the innermost, and each point has
    // 4 bytes.
    return (static_cast<std::size_t>(i * kLutGrid + j) * kLutGrid + k) * 4;
}

TEST(LutOrientationTest, SwapMirrorsTheOuterAxesAndReversesTheChannels) {
    const std::vector<uint8_t> old = PatternTable();
    std::vector<uint8_t> t = old;
    SwapLutTableOrientation(t.data());
    for (int a = 0; a < kLutGrid; ++a)
        for (int b = 0; b < kLutGrid; ++b)
            for (int c = 0; c < kLutGrid; ++c) {
                // n is the point being checked and o is its mirror across the outer axes.
                const std::size_t n = At(a, b, c), o = At(c, b, a);
                ASSERT_EQ(t[n + 0], old[o + 2]);
                ASSERT_EQ(t[n + 1], old[o + 1]);
                ASSERT_EQ(t[n + 2], old[o + 0]);
                ASSERT_EQ(t[n + 3], old[n + 3]) << "byte 3 stays in place";
            }
}

TEST(LutOrientationTest, SwappingTwiceRestoresTheTable) {
    const std::vector<uint8_t> old = PatternTable();
    std::vector<uint8_t> t = old;
    SwapLutTableOrientation(t.data());
    // Guards against a swap that does nothing, which the second check alone would also pass.
    EXPECT_NE(t, old);
    SwapLutTableOrientation(t.data());
    EXPECT_EQ(t, old);
}

TEST(LutOrientationTest, PointOnTheDiagonalPlaneOnlyHasItsBytesReversed) {
    std::vector<uint8_t> t(kLutBytes, 0);
    // (9, 4, 9) has i equal to k, so it is its own mirror and only its first three bytes reverse.
    uint8_t* p = t.data() + At(9, 4, 9);
    p[0] = 1;
    p[1] = 2;
    p[2] = 3;
    p[3] = 4;
    SwapLutTableOrientation(t.data());
    EXPECT_EQ(p[0], 3);
    EXPECT_EQ(p[1], 2);
    EXPECT_EQ(p[2], 1);
    EXPECT_EQ(p[3], 4);
}

}  // namespace
