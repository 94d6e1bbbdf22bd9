#include "pipeline/tone_curve.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

TEST(ToneCurve, FixedPointsAndLimits) {
    struct Row {
        const char* name;
        double x, k, expected;
    };
    const Row rows[] = {
        {"mid-grey stays, strong contrast", 0.5, 1.0, 0.5},
        {"mid-grey stays, negative contrast", 0.5, -0.6, 0.5},
        {"mid-grey stays, flat", 0.5, -1.0, 0.5},
        {"below 0.001 is the identity", 0.3, 0.0005, 0.3},
        {"above -0.001 is the identity", 0.8, -0.0009, 0.8},
        {"k = -1 is flat", 0.1, -1.0, 0.5},
        {"below -1 is flat too", 0.9, -3.0, 0.5},
        {"black stays, positive", 0.0, 0.7, 0.0},
        {"white stays, positive", 1.0, 0.7, 1.0},
        {"black stays, negative", 0.0, -0.5, 0.0},
        {"white stays, negative", 1.0, -0.5, 1.0},
        // Between -0.95 and -1 the curve fades linearly toward 0.5:
        // at -0.975 it lies halfway between the curve's own value and 0.5.
        {"halfway fade at -0.975", 0.0, -0.975, 0.25},
    };
    for (const Row& row : rows) EXPECT_NEAR(ToneCurve(row.x, row.k), row.expected, 1e-12) << row.name;
}

TEST(ToneCurve, PositiveContrastSteepensNegativeFlattens) {
    for (double x : {0.1, 0.25, 0.4}) {
        EXPECT_LT(ToneCurve(x, 0.5), x) << x;
        EXPECT_GT(ToneCurve(1.0 - x, 0.5), 1.0 - x) << x;
        EXPECT_GT(ToneCurve(x, -0.5), x) << x;
        EXPECT_LT(ToneCurve(1.0 - x, -0.5), 1.0 - x) << x;
        // Point symmetry about mid-grey.
        EXPECT_NEAR(ToneCurve(x, 0.5) + ToneCurve(1.0 - x, 0.5), 1.0, 1e-12);
        EXPECT_NEAR(ToneCurve(x, -0.5) + ToneCurve(1.0 - x, -0.5), 1.0, 1e-12);
    }
    // Positive contrast is the scaled tanh.
    EXPECT_NEAR(ToneCurve(0.25, 0.5), (std::tanh(-1.0) / std::tanh(2.0) + 1.0) / 2.0, 1e-15);
}

TEST(BuildToneTables, NeutralSettingsGiveTheIdentity) {
    const double offsets[3] = {0.3, 0.3, 0.3};  // equal offsets shift nothing
    uint8_t t[3][256];
    BuildToneTables(0.0, offsets, 0.0, 0.0, t);
    for (int n = 0; n < 3; ++n)
        for (int i = 0; i < 256; ++i) ASSERT_EQ(t[n][i], i) << n;
}

TEST(BuildToneTables, BrightnessAndOffsetsShiftTheMidTones) {
    const double offsets[3] = {0.3, 0.0, -0.3};
    uint8_t t[3][256];
    BuildToneTables(0.2, offsets, 0.0, 0.0, t);
    for (int n = 0; n < 3; ++n) {
        EXPECT_EQ(t[n][0], 0) << n;
        EXPECT_EQ(t[n][255], 255) << n;
    }
    // Near mid-grey the shift beta + o_n - mean (0.5 for blue) has the
    // weight d = 1 - w softened above 0.4.
    const double w = 128 / 255.0;
    const double d = (1.0 - w) - (0.6 - w) * (0.6 - w) / 0.2;
    EXPECT_EQ(t[0][128], static_cast<int>((w + d * 0.5) * 255 + 0.5));  // 185
    EXPECT_GT(t[0][128], t[1][128]);
    EXPECT_GT(t[1][128], t[2][128]);
    EXPECT_GT(t[1][128], 128);  // the brightness
    // A large shift is clamped to the byte range.
    const double none[3] = {0, 0, 0};
    BuildToneTables(5.0, none, 0.0, 0.0, t);
    EXPECT_EQ(t[0][128], 255);
}

}  // namespace
