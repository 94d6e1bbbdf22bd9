/*
 * Checks the hue sector masks against a double-precision model. BuildHueSectorMask sets one bit
 * for each (j, k) byte pair whose chroma lies in the ring from inner to outer and whose hue runs
 * from start to end degrees, and HueMaskBit reads a bit back. The layout flag swaps the roles of j
 * and k, and FillBitTable gives single-bit words. BuildRedEyeHueMasks builds five such masks from
 * six-float groups into fixed table slots.
 */
#include "analysis/hue_sector_mask.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <vector>

namespace {

// Hue (degrees, 0..360) and chroma of the pair (j, k) with layout flag 1,
// in double precision: an independent check with a margin at the borders.
void HueChroma(int j, int k, double& hue, double& chroma) {
    const double s = 2.0 / 255.0;
    // Both bytes are centred on 127.25 and scaled by 2/255. p weights j by -sqrt(0.75), and q
    // offsets k by half of j.
    const double p = -std::sqrt(0.75) * (j - 127.25) * s;
    const double q = (k - 127.25 - (j - 127.25) * 0.5) * s;
    chroma = std::sqrt(p * p + q * q);
    hue = std::atan2(q, p) * 180.0 / M_PI;
    // atan2 returns -180..180, so negative hues are moved into 0..360.
    if (hue < 0) hue += 360.0;
}

// Arguments follow the library's order, with the sector end before its start.
std::vector<uint32_t> Mask(int flag, float outer, float inner, float end, float start) {
    std::vector<uint32_t> m(kHueMaskWords);
    BuildHueSectorMask(flag, outer, inner, end, start, m.data());
    return m;
}

TEST(HueSectorMask, SelectsTheRingAndSector) {
    struct Row {
        const char* name;
        float end, start;
        bool (*inside)(double hue);
    };
    // An end past 360 wraps, so 420 covers 300 through 60, while an end below the start selects
    // nothing.
    const Row rows[] = {
        {"260 to 360", 360, 260, [](double h) { return h >= 260 && h <= 360; }},
        {"across zero", 420, 300, [](double h) { return h >= 300 || h <= 60; }},
        {"end below start", 60, 300, [](double) { return false; }},
    };
    for (const Row& row : rows) {
        const auto m = Mask(1, 0.8f, 0.1f, row.end, row.start);
        int set = 0, checked = 0;
        for (int j = 0; j < 256; ++j)
            for (int k = 0; k < 256; ++k) {
                double hue, chroma;
                HueChroma(j, k, hue, chroma);
                const bool bit = HueMaskBit(m.data(), j, k);
                set += bit;
                // Pairs within a small margin of a ring border, a sector border or the 0/360 seam
                // are skipped, since float rounding may put them on either side.
                const bool clear = std::fabs(chroma - 0.8) > 1e-4 && std::fabs(chroma - 0.1) > 1e-4 &&
                                   std::fabs(hue - row.start) > 1e-3 &&
                                   std::fabs(hue - std::fmod(row.end, 360.0)) > 1e-3 && hue > 1e-3 &&
                                   hue < 360 - 1e-3;
                if (!clear) continue;
                ++checked;
                const bool expected = chroma >= 0.1 && chroma <= 0.8 && row.inside(hue);
                ASSERT_EQ(bit, expected) << row.name << " j=" << j << " k=" << k << " hue=" << hue;
            }
        // The margins may skip only a small share of the 65536 pairs.
        EXPECT_GT(checked, 60000) << row.name;
        if (row.end < row.start)
            EXPECT_EQ(set, 0) << row.name;
        else
            EXPECT_GT(set, 1000) << row.name;
    }
}

TEST(HueSectorMask, LayoutFlagTransposesTheMask) {
    const auto a = Mask(1, 0.7f, 0.02f, 260, 180);
    const auto b = Mask(0, 0.7f, 0.02f, 260, 180);
    for (int j = 0; j < 256; ++j)
        for (int k = 0; k < 256; ++k) ASSERT_EQ(HueMaskBit(a.data(), j, k), HueMaskBit(b.data(), k, j));
}

TEST(HueSectorMask, BitTable) {
    int32_t t[32];
    FillBitTable(t);
    EXPECT_EQ(t[0], 1);
    EXPECT_EQ(t[1], 2);
    EXPECT_EQ(t[2], 4);
    EXPECT_EQ(t[30], 1 << 30);
    EXPECT_EQ(t[31], INT32_MIN);
}

TEST(HueSectorMask, RedEyeTablesComeFromTheFiveGroups) {
    const float groups[30] = {0.48f, 0.02f, 250,  160,   0.95f, 0.1f, 0.9f, 0.17f, 230,  160,
                              0.75f, 0.1f,  0.8f, 0.06f, 230,   130,  0.7f, 0.12f, 0.4f, 0.0f,
                              250,   200,   1.0f, 0.28f, 0.7f,  0.0f, 250,  180,   1.0f, 0.28f};
    static uint32_t tables[kRedEyeColourTables][kHueMaskWords];
    // 0xAB in every byte marks the slots that BuildRedEyeHueMasks leaves alone.
    std::memset(tables, 0xAB, sizeof(tables));
    BuildRedEyeHueMasks(groups, 0, tables);
    // Group g fills slot tableOfGroup[g] and slot 3 is skipped; only the first four floats of each
    // group enter the compared mask.
    const int tableOfGroup[5] = {0, 1, 2, 4, 5};
    for (int g = 0; g < 5; ++g) {
        const float* z = groups + 6 * g;
        const auto expected = Mask(0, z[0], z[1], z[2], z[3]);
        EXPECT_EQ(std::memcmp(tables[tableOfGroup[g]], expected.data(), sizeof(uint32_t) * kHueMaskWords), 0)
            << g;
    }
    EXPECT_EQ(tables[3][0], 0xABABABABu);  // left for the pixel classification
}

}  // namespace
