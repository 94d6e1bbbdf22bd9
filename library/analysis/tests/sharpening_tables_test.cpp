/*
 * Checks the lookup tables behind sharpening: the signed detail curve and its scaled byte form,
 * the sharpening tables, the division, clamp and smoothing tables, and the aligned line buffers.
 * Tables are built into caller storage and read back at chosen indices. The scaled curve and the
 * line buffers keep state between calls, so their tests make calls in sequence and check when the
 * work is redone.
 */
#include "analysis/sharpening_tables.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace {

// The curve covers differences −128..127, stored at index 128 + d.
int16_t Detail(const int16_t* curve, int d) { return curve[128 + d]; }

// Both sides peak at a distance of 20 but with different heights. The sign of the difference is
// kept everywhere except at 0, which maps to 0.
TEST(DetailCurve, PeaksAtTwentyAndKeepsItsSign) {
    int16_t curve[256];
    BuildDetailCurve(curve);
    EXPECT_EQ(Detail(curve, 0), 0);
    EXPECT_EQ(Detail(curve, 20), 491);
    EXPECT_EQ(Detail(curve, -20), -819);
    EXPECT_EQ(Detail(curve, 10), 245);    // 0.5 x 491 + 0.499, truncated
    EXPECT_EQ(Detail(curve, -10), -409);  // 0.5 x -819 - 0.499, truncated
    for (int d = 1; d <= 127; ++d) {
        EXPECT_GT(Detail(curve, d), 0) << d;
        EXPECT_LE(Detail(curve, d), 491) << d;
    }
    for (int d = -128; d <= -1; ++d) {
        EXPECT_LT(Detail(curve, d), 0) << d;
        EXPECT_GE(Detail(curve, d), -819) << d;
    }
    // Rising to the peak, decaying after it.
    for (int d = 1; d < 20; ++d) EXPECT_LE(Detail(curve, d), Detail(curve, d + 1)) << d;
    for (int d = 20; d < 127; ++d) EXPECT_GE(Detail(curve, d), Detail(curve, d + 1)) << d;
}

TEST(DetailCurve, ScaledCurve) {
    int16_t curve[256];
    BuildDetailCurve(curve);
    uint8_t scaled[256];
    std::fill(scaled, scaled + 256, 128);
    int32_t key = 0;
    // The key records the last strength, with 1.0 stored as 1024. A false return here comes with
    // the table left untouched, as the unchanged 128s show.
    EXPECT_FALSE(ScaleDetailCurve(curve, scaled, key, 0.0));  // key 0 already holds
    for (uint8_t v : scaled) EXPECT_EQ(v, 128);

    ASSERT_TRUE(ScaleDetailCurve(curve, scaled, key, 1.0));
    EXPECT_EQ(key, 1024);
    // At strength 1 each entry is 128 plus the curve value divided by 128, rounded down. So 491 /
    // 128 = 3.8 gives 131, and −819 / 128 = −6.4 gives 121.
    EXPECT_EQ(scaled[128 + 20], 131);
    EXPECT_EQ(scaled[128 - 20], 121);
    for (int i = 0; i < 256; ++i) {
        const int floorDiv = curve[i] >= 0 ? curve[i] / 128 : -((-curve[i] + 127) / 128);
        ASSERT_EQ(scaled[i], 128 + floorDiv) << i;
    }
    // 1.0005 maps to the same key and so changes nothing. Going back to 0 changes the key and
    // restores the flat 128s.
    EXPECT_FALSE(ScaleDetailCurve(curve, scaled, key, 1.0005));  // same key
    ASSERT_TRUE(ScaleDetailCurve(curve, scaled, key, 0.0));
    for (uint8_t v : scaled) EXPECT_EQ(v, 128);
}

// The table is addressed as j·256 + k, and the diagonal j == k must give j back.
std::vector<uint8_t> Table(const SharpeningTableParams& p, float strength) {
    std::vector<uint8_t> t(kSharpeningTableBytes);
    BuildSharpeningTable(t.data(), p, strength);
    return t;
}

TEST(SharpeningTable, Values) {
    const SharpeningTableParams& a = kDefaultSharpeningParams[0];
    const auto t = Table(a, 0.25f);  // gain x 2 x strength = 1.5 away, 1.25 towards
    auto at = [&](int j, int k) { return int(t[j * 256 + k]); };
    struct Row {
        const char* name;
        int j, k, expected;
    };
    const Row rows[] = {
        {"no detail", 150, 150, 150},
        {"within the noise limit", 150, 149, 150},
        {"away from mid-grey, passed", 150, 133, static_cast<int>(17 * 1.5 + 150 + 0.5)},
        {"away, clipped at 18", 150, 130, static_cast<int>(18 * 1.5 + 150 + 0.5)},
        {"away, beyond the cut-off", 150, 125, 150},
        {"towards mid-grey, clipped at 16", 100, 83, static_cast<int>(16 * 1.25 + 100 + 0.5)},
        {"towards, beyond the cut-off 20", 100, 79, 100},
        {"below the ramp", 20, 5, 20},
        {"on the ramp", 30, 20, static_cast<int>(10 * 1.5 * 8 / 28.0 + 30 + 0.5)},
        {"darkening clamps at 0", 5, 60, 5},
        {"brightening clamps at 255", 250, 240, 255},
    };
    for (const Row& row : rows) EXPECT_EQ(at(row.j, row.k), row.expected) << row.name;
    // A NaN strength yields the identity table, with row j filled with j. Columns below rampStart
    // are never changed for any row.
    for (int j = 0; j < 256; ++j) ASSERT_EQ(at(j, j), j);
    const auto nan = Table(a, std::nanf(""));
    for (int i = 0; i < kSharpeningTableBytes; ++i) ASSERT_EQ(nan[i], i / 256);
    for (int j = 0; j < 256; ++j)
        for (int k = 0; k < a.rampStart; ++k) ASSERT_EQ(at(j, k), j);
}

TEST(SharpeningTable, StrengthsOfTheFourTables) {
    // These are the effective strengths that BuildSharpeningTables is expected to derive from the
    // same two inputs.
    EXPECT_FLOAT_EQ(EffectiveSharpeningStrength(0.9f, 0.5f), 0.7f);
    EXPECT_FLOAT_EQ(EffectiveSharpeningStrength(0.4f, 0.3f), 0.4f);
    EXPECT_FLOAT_EQ(EffectiveSharpeningStrength(0.4f, 1.0f), 0.4f);

    std::vector<uint8_t> storage(kSharpeningTableCount * kSharpeningTableBytes);
    uint8_t* tables[kSharpeningTableCount];
    for (int t = 0; t < kSharpeningTableCount; ++t) tables[t] = storage.data() + t * kSharpeningTableBytes;
    // Effective strength 0.5: table C (sky) has strength 0 and changes nothing.
    BuildSharpeningTables(tables, kDefaultSharpeningParams, 0.5f, 1.0f);
    for (int j = 0; j < 256; ++j)
        for (int k = 0; k < 256; ++k) ASSERT_EQ(tables[2][j * 256 + k], j);
    // The caller's pointers are kept, not replaced. Tables A and D are built with strength 0.25,
    // which is 0.5 squared.
    EXPECT_EQ(tables[0], storage.data());
    EXPECT_EQ(std::vector<uint8_t>(tables[0], tables[0] + kSharpeningTableBytes),
              Table(kDefaultSharpeningParams[0], 0.25f));
    EXPECT_EQ(std::vector<uint8_t>(tables[3], tables[3] + kSharpeningTableBytes),
              Table(kDefaultSharpeningParams[3], 0.25f));
    // Effective strength 0.9: d^2 = 0.81, table C gets 2 (0.81 - 0.5).
    BuildSharpeningTables(tables, kDefaultSharpeningParams, 0.9f, 1.0f);
    const float d2 = 0.9f * 0.9f;
    EXPECT_EQ(std::vector<uint8_t>(tables[2], tables[2] + kSharpeningTableBytes),
              Table(kDefaultSharpeningParams[2], 2.0f * (d2 - 0.5f)));
}

TEST(SharpeningTables, DivisionClampAndKernel) {
    uint8_t division[kDivisionTableBytes];
    BuildDivisionTable(division);
    EXPECT_EQ(division[0], 0);
    EXPECT_EQ(division[4], 0);
    EXPECT_EQ(division[5], 1);
    EXPECT_EQ(division[2295], 255);
    uint8_t clamp[kClampTableBytes];
    BuildClampTable(clamp);
    EXPECT_EQ(clamp[100], 0);
    EXPECT_EQ(clamp[300], 44);
    EXPECT_EQ(clamp[767], 255);
    int16_t kernel[kSmoothingTaps];
    // The default 25-tap kernel holds the five weights of the sigma 0.8 case, centred at index 12,
    // with zeros elsewhere. The five weights sum to 256.
    BuildSmoothingKernel(kernel);
    const int16_t expected[kSmoothingTaps] = {0,  0, 0, 0, 0, 0, 0, 0, 0, 0, 6, 58, 128,
                                              58, 6, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0};
    for (int i = 0; i < kSmoothingTaps; ++i) EXPECT_EQ(kernel[i], expected[i]) << i;
}

TEST(SharpeningLineBuffers, SetUpOnceForAWidthAndLineCount) {
    SharpeningLineBuffers b;
    ASSERT_EQ(b.SetLineBuffers(100, 25), 0);
    // Width 100 is padded to 112, a multiple of 16. One 16-byte-aligned block holds four single
    // lines, then count lines for set A, then count lines for set B. So SetB(24) starts (4 + 25 +
    // 24)·112 bytes in.
    EXPECT_EQ(b.LineWidth(), 112);
    uint8_t* base = b.Single(0);
    EXPECT_EQ(reinterpret_cast<uintptr_t>(base) % 16, 0u);
    EXPECT_EQ(b.Single(3), base + 3 * 112);
    EXPECT_EQ(b.SetA(0), base + 4 * 112);
    EXPECT_EQ(b.SetB(24), base + (4 + 25 + 24) * 112);
    b.SetB(24)[111] = 1;
    // 97 also pads to 112 and the count is unchanged, so the block is kept. A smaller count
    // recomputes the layout, and SetA(3) then falls outside set A.
    ASSERT_EQ(b.SetLineBuffers(97, 25), 0);
    EXPECT_EQ(b.Single(0), base);  // same padded width and count: no new block
    ASSERT_EQ(b.SetLineBuffers(100, 3), 0);
    EXPECT_EQ(b.SetB(2), b.Single(0) + (4 + 3 + 2) * 112);
    EXPECT_EQ(b.SetA(3), nullptr);
    // A count of 26 is refused and clears the buffers, so LineWidth drops to 0 and the lines read
    // as null. A zero width is refused too.
    EXPECT_EQ(b.SetLineBuffers(100, 26), -1);
    EXPECT_EQ(b.LineWidth(), 0);
    EXPECT_EQ(b.Single(0), nullptr);
    EXPECT_EQ(b.SetLineBuffers(0, 4), -1);
}

}  // namespace
