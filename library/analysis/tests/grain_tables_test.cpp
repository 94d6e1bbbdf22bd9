/*
 * Checks BuildGrainTables, which fills kGrainTableBytes with consecutive tiles of kNoiseTileBytes,
 * one table per channel. Zero or NaN strength leaves every byte at 128. Luminance-only grain gives
 * three equal tables. The red-first flag decides whether red grain lands in the first or the third
 * table.
 */
#include "analysis/grain_tables.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "analysis/noise_tile.h"

namespace {

std::vector<uint8_t> Tables(int redFirst, double luma, double chroma) {
    std::vector<uint8_t> t(kGrainTableBytes);
    BuildGrainTables(t.data(), redFirst, luma, chroma);
    return t;
}

// Table k starts k tiles into the buffer, and the red-first flag decides which channel each of
// tables 0 to 2 holds.
const uint8_t* Table(const std::vector<uint8_t>& t, int k) { return t.data() + k * kNoiseTileBytes; }

TEST(GrainTables, ZeroStrengthGivesNeutralTables) {
    for (int redFirst : {0, 1}) {
        const auto t = Tables(redFirst, 0.0, 0.0);
        EXPECT_TRUE(std::all_of(t.begin(), t.end(), [](uint8_t v) { return v == 128; })) << redFirst;
    }
    // NaN strengths give the same neutral tables as zero strengths.
    const auto nan = Tables(1, std::nan(""), std::nan(""));
    EXPECT_TRUE(std::all_of(nan.begin(), nan.end(), [](uint8_t v) { return v == 128; }));
}

TEST(GrainTables, LuminanceGrainIsEqualInAllChannels) {
    const auto t = Tables(1, 25.0, 0.0);
    EXPECT_TRUE(std::equal(Table(t, 0), Table(t, 1), Table(t, 1)));
    EXPECT_TRUE(std::equal(Table(t, 1), Table(t, 2), Table(t, 2)));
    // Unit grain reproduces the tile, except that adding 0.5 and truncating
    // toward zero lifts values below 128 by one.
    for (int b = 0; b < kNoiseTileBytes; ++b)
        ASSERT_EQ(Table(t, 1)[b], kNoiseTile[b] >= 128 ? kNoiseTile[b] : kNoiseTile[b] + 1) << b;
}

TEST(GrainTables, ChannelOrderSwapsRedAndBlue) {
    const auto rgb = Tables(1, 10.0, 10.0);
    const auto bgr = Tables(0, 10.0, 10.0);
    EXPECT_TRUE(std::equal(Table(rgb, 0), Table(rgb, 1), Table(bgr, 2)));
    EXPECT_TRUE(std::equal(Table(rgb, 2), Table(rgb, 3), Table(bgr, 0)));
    EXPECT_TRUE(std::equal(Table(rgb, 1), Table(rgb, 2), Table(bgr, 1)));
    // Red grain of the first entry by the JFIF rule.
    const double y = (kNoiseTile[0] - 128) * 0.4;
    const double v = (kNoiseTile[10922] - 128) * 0.4;
    // For example, a first tile byte of 138 and a sampled byte of 128 give y = 4 and v = 0, so red
    // is int(4.5) + 128 = 132.
    EXPECT_EQ(Table(rgb, 0)[0], static_cast<int>(y + 1.402 * v + 0.5) + 128);
}

}  // namespace
