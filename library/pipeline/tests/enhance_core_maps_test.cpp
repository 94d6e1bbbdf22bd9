/*
 * Checks the analysis maps inside a new CAE_EnhanceCore: default strengths and constants, curves
 * that all share the identity table, the zone map and its tone-class work sizes, SetStrengths
 * writing into the maps, and the size rules of InitScaleLevels.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "analysis/tone_class_work.h"
#include "pipeline/enhance_core.h"

namespace {

TEST(EnhanceCoreMaps, ConstructionDefaults) {
    std::unique_ptr<CAE_EnhanceCore> core(CAE_EnhanceCore::Create(0));
    ASSERT_NE(core, nullptr);
    const AE_AnalysisMaps& m = core->maps;
    EXPECT_EQ(m.ccStrength, 0.5);
    EXPECT_EQ(m.brStrength, 0.5);
    EXPECT_EQ(m.blackGain, 90.0);
    EXPECT_EQ(m.neutralChroma, 20.0);
    EXPECT_EQ(m.lowerNightWeight, -0.15);
    EXPECT_EQ(m.secondPass, 1.0);
    EXPECT_EQ(m.degreesPerRadian, 57.29578f);
    EXPECT_EQ(m.sectorWidth, 11.25f);
    EXPECT_EQ(m.mapWidth, 64);
    EXPECT_EQ(m.mapHeight, 48);
    EXPECT_EQ(m.curveStrength, 1.0f);
    // Every curve pointer starts at the one identity table, which maps each byte value to itself.
    for (const uint8_t* curve : m.curves) EXPECT_EQ(curve, m.identity);
    for (int i = 0; i < 256; ++i) ASSERT_EQ(m.identity[i], i);
    EXPECT_EQ(m.blackCastGain, 1.0);
    EXPECT_EQ(m.zones.defaultZones[24][32], 0);
    EXPECT_EQ(m.zones.xFactor, 0.866f);

    const AE_ToneClassWork& tone = m.zones.toneClass;
    // 3072 samples halved 7 times leave 3072 / 128 = 24 features.
    EXPECT_EQ(tone.sampleCount, 3072);
    EXPECT_EQ(tone.featureCount, 24);
    EXPECT_EQ(tone.outputCount, 6);
    EXPECT_EQ(tone.halvingCount, 7);
    EXPECT_NE(tone.sortedSamples, nullptr);
    EXPECT_NE(tone.features, nullptr);
    EXPECT_NE(tone.outputs, nullptr);
}

TEST(EnhanceCoreMaps, StrengthsGoToTheMaps) {
    std::unique_ptr<CAE_EnhanceCore> core(CAE_EnhanceCore::Create(1));
    ASSERT_NE(core, nullptr);
    core->SetStrengths(0.2, 0.9);
    EXPECT_EQ(core->maps.ccStrength, 0.2);
    EXPECT_EQ(core->maps.brStrength, 0.9);
}

struct ScaleCase {
    const char* name;
    int32_t samples, halvings, outputs, further, result;
};

class ScaleLevels : public ::testing::TestWithParam<ScaleCase> {};

TEST_P(ScaleLevels, Sizes) {
    const ScaleCase& c = GetParam();
    AE_ToneClassWork work;
    EXPECT_EQ(InitScaleLevels(work, c.samples, c.halvings, c.outputs, c.further), c.result);
    EXPECT_EQ(work.sampleCount, c.samples);
    // sampleCount is stored even when refused, but the buffers exist only on success.
    EXPECT_EQ(work.features != nullptr, c.result == 0);
    EXPECT_EQ(work.sortedSamples != nullptr, c.result == 0);
}

// Samples halved the given number of times must come to 24 features: 3072 / 2^7 and 1536 / 2^6
// pass, 3072 / 2^6 = 48 fails; output or further counts above 12 fail with -1.
INSTANTIATE_TEST_SUITE_P(EnhanceCoreMaps, ScaleLevels,
                         ::testing::Values(ScaleCase{"core_sizes", 3072, 7, 6, 12, 0},
                                           ScaleCase{"too_many_outputs", 3072, 7, 13, 12, -1},
                                           ScaleCase{"too_many_further", 3072, 7, 6, 13, -1},
                                           ScaleCase{"not_24_features", 3072, 6, 6, 12, -1},
                                           ScaleCase{"other_24", 1536, 6, 6, 12, 0}),
                         [](const ::testing::TestParamInfo<ScaleCase>& info) {
                             return std::string(info.param.name);
                         });

}  // namespace
