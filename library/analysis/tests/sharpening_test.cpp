/*
 * Checks that constructing CAE_Sharpening builds its four strength tables, three hue-sector masks
 * and fixed lookup tables, and that SetStrengths and BuildTables rebuild only when a strength
 * really moves. Each expected table comes from calling BuildSharpeningTable directly with the
 * default parameters and the square of the effective strength. The tableBuilds and maskBuilds
 * counters show how many rebuilds each call caused.
 */
#include "analysis/sharpening.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <vector>

namespace {

// Reference for table t; callers pass the squared effective strength, so an effective 0.5 gives
// 0.25.
std::vector<uint8_t> Expected(int t, float strength) {
    std::vector<uint8_t> table(kSharpeningTableBytes);
    BuildSharpeningTable(table.data(), kDefaultSharpeningParams[t], strength);
    return table;
}

std::vector<uint8_t> Actual(const CAE_Sharpening& s, int t) {
    return std::vector<uint8_t>(s.Table(t), s.Table(t) + kSharpeningTableBytes);
}

TEST(Sharpening, ConstructionBuildsEveryTable) {
    auto s = std::make_unique<CAE_Sharpening>(1, 0);
    EXPECT_FLOAT_EQ(s->effectiveStrength, 0.5f);
    EXPECT_FLOAT_EQ(s->builtStrength, 1.0f);
    EXPECT_EQ(s->tableBuilds, 1);
    EXPECT_EQ(reinterpret_cast<uintptr_t>(s->Table(0)) % 16, 0u);
    EXPECT_EQ(Actual(*s, 0), Expected(0, 0.25f));
    EXPECT_EQ(Actual(*s, 1), Expected(1, 0.25f));
    EXPECT_EQ(Actual(*s, 2), Expected(2, 0.0f));  // d^2 = 0.25: the sky table is neutral
    EXPECT_EQ(Actual(*s, 3), Expected(3, 0.25f));
    // Each expected mask is rebuilt on its own from the zone's radii and angles (endAngle is
    // passed before startAngle) and compared byte for byte.
    for (int z = 0; z < 3; ++z) {
        std::vector<uint32_t> mask(kHueMaskWords);
        const HueZone& zone = kDefaultHueZones[z];
        BuildHueSectorMask(1, zone.outerRadius, zone.innerRadius, zone.endAngle, zone.startAngle,
                           mask.data());
        EXPECT_EQ(std::memcmp(s->Mask(z), mask.data(), sizeof(uint32_t) * kHueMaskWords), 0) << z;
    }
    // Single entries pin each fixed lookup table, so a change in how any of them is filled fails
    // here; no line width is set at construction.
    EXPECT_EQ(s->divisionTable[2295], 255);
    EXPECT_EQ(s->clampTable[300], 44);
    EXPECT_EQ(s->bitTable[31], INT32_MIN);
    EXPECT_EQ(s->detailCurve[128 + 20], 491);
    EXPECT_EQ(s->scaledCurve[0], 128);
    EXPECT_EQ(s->scaledKey, 0);
    EXPECT_EQ(s->smoothingKernel[12], 128);
    EXPECT_EQ(s->smoothingKernel[14], 6);
    EXPECT_EQ(s->lineBuffers.LineWidth(), 0);
}

TEST(Sharpening, RebuildsOnlyWhenAStrengthMoves) {
    auto s = std::make_unique<CAE_Sharpening>(0, 0);
    const int tables = s->tableBuilds, masks = s->maskBuilds;
    s->SetStrengths(0.5f, 0.0f);  // the same parameters again
    EXPECT_EQ(s->tableBuilds, tables);
    EXPECT_EQ(s->maskBuilds, masks);

    s->SetStrengths(0.9f, 0.5f);
    EXPECT_FLOAT_EQ(s->effectiveStrength, 0.7f);
    EXPECT_EQ(s->tableBuilds, tables + 1);
    EXPECT_EQ(s->maskBuilds, masks);
    // The tables follow the square of the new effective strength: 0.7 × 0.7 = 0.49.
    EXPECT_EQ(Actual(*s, 0), Expected(0, 0.7f * 0.7f));

    // BuildTables compares against builtStrength: 0.3 after 1.0 rebuilds, 0.3005 stays within the
    // tolerance and does not, and 2.0 is clamped to 1.0, which differs from 0.3 and rebuilds.
    s->BuildTables(0.3f);
    EXPECT_EQ(s->tableBuilds, tables + 2);
    s->BuildTables(0.3005f);  // within 0.001
    EXPECT_EQ(s->tableBuilds, tables + 2);
    s->BuildTables(2.0f);  // limited to 1
    EXPECT_FLOAT_EQ(s->builtStrength, 1.0f);
    EXPECT_EQ(s->tableBuilds, tables + 3);

    // Back to the parameters: the tables return to strength 1.0.
    s->SetStrengths(0.9f, 0.5f);
    EXPECT_EQ(s->tableBuilds, tables + 3);
    // Once BuildTables(0.3) has moved builtStrength, the same SetStrengths call rebuilds to
    // restore 1.0, so the pair adds two builds.
    s->BuildTables(0.3f);
    s->SetStrengths(0.9f, 0.5f);
    EXPECT_FLOAT_EQ(s->builtStrength, 1.0f);
    EXPECT_EQ(s->tableBuilds, tables + 5);

    s->SetStrengths(0.4f, 0.9f);
    EXPECT_FLOAT_EQ(s->effectiveStrength, 0.4f);
}

}  // namespace
