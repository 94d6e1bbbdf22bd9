/*
 * Checks CAE_NoiseReduction: that construction fills its grain pattern tables and hue-sector masks
 * exactly as the standalone builders do, sets up its histogram and band arrays, and leaves the
 * noise estimates at -1 and the line buffers unsized. It also checks that zero pattern strengths
 * give flat tables of 128, and that SetStrengths only limits and stores values while BuildTables
 * rebuilds only when a strength has changed enough.
 */
#include "analysis/noise_reduction.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <memory>
#include <vector>

#include "analysis/grain_tables.h"

namespace {

TEST(NoiseReduction, ConstructionBuildsTablesAndBuffers) {
    for (int redFirst : {0, 1}) {
        auto nr = std::make_unique<CAE_NoiseReduction>(redFirst, 0);
        std::vector<uint8_t> expected(kGrainTableBytes);
        BuildGrainTables(expected.data(), redFirst, 1.0, 1.0);
        ASSERT_NE(nr->PatternTable(0), nullptr);
        EXPECT_EQ(std::memcmp(nr->PatternTable(0), expected.data(), kGrainTableBytes), 0);
        EXPECT_EQ(reinterpret_cast<uintptr_t>(nr->PatternTable(0)) % 16, 0u);
        std::vector<uint32_t> mask(kHueMaskWords);
        BuildHueSectorMask(redFirst, 0.7f, 0.02f, 260, 180, mask.data());
        EXPECT_EQ(std::memcmp(nr->masks[1], mask.data(), sizeof(uint32_t) * kHueMaskWords), 0);
        ASSERT_TRUE(nr->histograms);
        // The ratio histogram starts 256 entries into the luma histogram's storage.
        EXPECT_EQ(nr->ratioHistogram, nr->lumaHistogram + 256);
        EXPECT_TRUE(nr->bandLumaMinimum && nr->bandChromaMinimum && nr->bandCount);
        EXPECT_EQ(nr->meanLumaNoise, -1.0);
        EXPECT_EQ(nr->usableBlocks, -1);
        EXPECT_EQ(nr->estimateWeight, -1.0);
        EXPECT_EQ(nr->buffers.LineWidth(), 0);
        EXPECT_EQ(nr->bitTable[0], 1);
    }
}

TEST(NoiseReduction, ZeroPatternStrengthsGiveNeutralTables) {
    auto nr = std::make_unique<CAE_NoiseReduction>(1, 0);
    nr->lumaPatternStrength = 0.0;
    nr->chromaPatternStrength = 0.0;
    nr->BuildTables();
    for (int k = 0; k < 3; ++k)
        for (int i = 0; i < 128 * 128; ++i) ASSERT_EQ(nr->PatternTable(k)[i], 128);
}

TEST(NoiseReduction, StrengthSetterLimitsAndRebuildsNothingNew) {
    auto nr = std::make_unique<CAE_NoiseReduction>(1, 0);
    const int tables = nr->tableBuilds, masks = nr->maskBuilds;
    // 1.5 is limited to 1.0, -0.5 to 0.0, and an automatic value of 2 is stored as 0.
    nr->SetStrengths(1.5, -0.5, 2);
    EXPECT_EQ(nr->strength, 1.0);
    EXPECT_EQ(nr->monoStrength, 0.0);
    EXPECT_EQ(nr->automatic, 0);
    nr->SetStrengths(0.5, 0.5, 1);
    EXPECT_EQ(nr->automatic, 1);
    EXPECT_EQ(nr->tableBuilds, tables);
    EXPECT_EQ(nr->maskBuilds, masks);
    // A change of 0.0005 is too small to trigger a rebuild; a change to 2.0 is large enough.
    nr->lumaPatternStrength = 1.0005;
    nr->BuildTables();
    EXPECT_EQ(nr->tableBuilds, tables);
    nr->lumaPatternStrength = 2.0;
    nr->BuildTables();
    EXPECT_EQ(nr->tableBuilds, tables + 1);
    // The comma expression calls SetStrengths and then reads strength; a NaN strength is stored as
    // NaN.
    EXPECT_TRUE(std::isnan((nr->SetStrengths(std::nan(""), 0.5, 1), nr->strength)));
}

}  // namespace
