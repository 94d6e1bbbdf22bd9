/*
 * Checks the fixed noise tile: its first eight bytes, a mean of 128 and a standard deviation of 25
 * with extremes of 32 and 225, and a correlation of about -0.25 between each byte and its right or
 * lower neighbour, with the tile wrapping at its edges. It also checks that the share of bytes
 * within one standard deviation is close to that of a normal sample.
 */
#include "analysis/noise_tile.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

namespace {

TEST(NoiseTile, StartsWithTheKnownGrain) {
    const uint8_t leading[8] = {94, 155, 132, 112, 152, 142, 95, 155};
    for (int i = 0; i < 8; ++i) EXPECT_EQ(kNoiseTile[i], leading[i]) << i;
}

TEST(NoiseTile, HasTheGrainStatistics) {
    double sum = 0.0;
    for (int i = 0; i < kNoiseTileBytes; ++i) sum += kNoiseTile[i];
    const double mean = sum / kNoiseTileBytes;
    double var = 0.0;
    for (int i = 0; i < kNoiseTileBytes; ++i) var += (kNoiseTile[i] - mean) * (kNoiseTile[i] - mean);
    const double sd = std::sqrt(var / kNoiseTileBytes);
    EXPECT_NEAR(mean, 128.0, 0.01);
    EXPECT_NEAR(sd, 25.0, 0.1);
    EXPECT_EQ(*std::min_element(kNoiseTile, kNoiseTile + kNoiseTileBytes), 32);
    EXPECT_EQ(*std::max_element(kNoiseTile, kNoiseTile + kNoiseTileBytes), 225);

    // Neighbour correlation along rows and columns, with the tile's wrap.
    struct Row {
        const char* name;
        int dr, dc;
    };
    for (const Row& dir : {Row{"horizontal", 0, 1}, Row{"vertical", 1, 0}}) {
        double cov = 0.0;
        for (int r = 0; r < kNoiseTileSide; ++r)
            for (int c = 0; c < kNoiseTileSide; ++c) {
                // The neighbour wraps around: the last column pairs with column 0 of the same row,
                // and the last row with row 0.
                const int n =
                    ((r + dir.dr) % kNoiseTileSide) * kNoiseTileSide + (c + dir.dc) % kNoiseTileSide;
                cov += (kNoiseTile[r * kNoiseTileSide + c] - mean) * (kNoiseTile[n] - mean);
            }
        // Both sums run over the same kNoiseTileBytes terms, so cov / var is the lag-one
        // correlation.
        EXPECT_NEAR(cov / var, -0.25, 0.03) << dir.name;
    }
}

TEST(NoiseTile, IsRoughlyNormal) {
    // About 68% of a normal sample lies within one standard deviation.
    int inside = 0;
    for (int i = 0; i < kNoiseTileBytes; ++i) inside += std::abs(kNoiseTile[i] - 128) <= 25;
    EXPECT_NEAR(inside / double(kNoiseTileBytes), 0.68, 0.03);
}

}  // namespace
