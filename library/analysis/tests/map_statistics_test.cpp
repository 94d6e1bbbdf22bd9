#include "analysis/map_statistics.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

#include "analysis/analysis_maps.h"

namespace {

constexpr int kN = 64 * 48;

class MapStatistics : public ::testing::Test {
  protected:
    MapStatistics() : maps(new AE_AnalysisMaps) {}

    // Every cell (b, g, r).
    void Fill(uint8_t b, uint8_t g, uint8_t r) { FillRange(0, kN, b, g, r); }
    void FillRange(int from, int to, uint8_t b, uint8_t g, uint8_t r) {
        for (int i = from; i < to; ++i) {
            planes[i] = b;
            planes[kN + i] = g;
            planes[2 * kN + i] = r;
        }
    }
    const AE_MapStatistics& Compute() {
        ComputeMapStatistics(*maps, planes.data(), stats);
        return stats;
    }

    std::unique_ptr<AE_AnalysisMaps> maps;
    std::vector<uint8_t> planes = std::vector<uint8_t>(3 * kN);
    AE_MapStatistics stats;
};

TEST_F(MapStatistics, UniformGrey) {
    Fill(128, 128, 128);
    const AE_MapStatistics& s = Compute();
    EXPECT_EQ(s.secthist[0], 1.0f);
    EXPECT_EQ(s.sectmaxix, 0);
    EXPECT_EQ(s.sectmaxix2, 1);
    EXPECT_EQ(s.snow, 0.0f);
    EXPECT_EQ(s.night, 0.0f);
    for (int c = 0; c < 3; ++c) {
        EXPECT_EQ(s.BP[c], 0.0);
        EXPECT_EQ(s.WP[c], 0.0);
        EXPECT_EQ(s.bgrmeans[c], 128.0f);
        EXPECT_EQ(s.bgrsigmas[c], 0.0f);
    }
    EXPECT_FLOAT_EQ(s.xyzmeans[2], 128.0f);
    EXPECT_EQ(s.xyzmeans[0], 0.0f);
    EXPECT_EQ(s.satmax, 0.0f);
    EXPECT_EQ(s.hist[3][128], kN);
    EXPECT_EQ(s.bandMinSat[0], 0.0f);
    EXPECT_EQ(s.skin, -1.0f);
    EXPECT_EQ(s.veg, -1.0f);
    EXPECT_EQ(s.tungsten, 0.0f);
}

struct DegreeCase {
    const char* name;
    int darkCells;        // cells at zLow, the rest at zHigh
    uint8_t zLow, zHigh;  // grey levels
    float snow, night;
};

class Degrees : public MapStatistics, public ::testing::WithParamInterface<DegreeCase> {};

TEST_P(Degrees, SnowAndNight) {
    const DegreeCase& d = GetParam();
    FillRange(0, d.darkCells, d.zLow, d.zLow, d.zLow);
    FillRange(d.darkCells, kN, d.zHigh, d.zHigh, d.zHigh);
    const AE_MapStatistics& s = Compute();
    EXPECT_NEAR(s.snow, d.snow, 2e-3);
    EXPECT_NEAR(s.night, d.night, 2e-3);
}

// r = share of bright cells when the map has two grey levels.
INSTANTIATE_TEST_SUITE_P(
    MapStatistics, Degrees,
    ::testing::Values(DegreeCase{"high_key", 768, 0, 150, 1.0f, 0.0f},          // r = 0.75
                      DegreeCase{"high_key_edge", 936, 0, 100, 0.5312f, 0.0f},  // r = 0.6953
                      DegreeCase{"mid", 1536, 0, 100, 0.0f, 0.0f},              // r = 0.5
                      DegreeCase{"night", 2304, 0, 100, 0.0f, 1.0f},            // r = 0.25, mean 25
                      DegreeCase{"night_edge", 2127, 0, 100, 0.0f, 0.23828f},   // r = 0.3076
                      DegreeCase{"bright_max_not_night", 2304, 0, 160, 0.0f, 0.0f},
                      DegreeCase{"bright_mean_not_snow", 0, 200, 200, 0.0f, 0.0f}),
    [](const ::testing::TestParamInfo<DegreeCase>& info) { return std::string(info.param.name); });

TEST_F(MapStatistics, ChromaLimitOfTheHueBins) {
    // Blue-only deviation: x = 0, y = 26 exactly (B = 126 + 26, R = G = 126).
    FillRange(0, kN / 2, 152, 126, 126);
    FillRange(kN / 2, kN, 151, 126, 126);  // y = 25: bin 0
    const AE_MapStatistics& s = Compute();
    // Hue 90 degrees: bin k with 11.25 k > 90 first at k = 9.
    EXPECT_FLOAT_EQ(s.secthist[9], 0.5f);
    EXPECT_FLOAT_EQ(s.secthist[0], 0.5f);
    EXPECT_EQ(s.sectmaxix, 0);
    EXPECT_EQ(s.sectmaxix2, 9);
    EXPECT_FLOAT_EQ(s.hueShares[0], 0.5f);
    EXPECT_FLOAT_EQ(s.hueShares[2], 0.5f);
}

struct OrangeCase {
    const char* name;
    uint8_t b, g, r;
    float tungsten, strongtungsten;
};

class Orange : public MapStatistics, public ::testing::WithParamInterface<OrangeCase> {};

TEST_P(Orange, SingleHueTest) {
    const OrangeCase& o = GetParam();
    Fill(o.b, o.g, o.r);
    const AE_MapStatistics& s = Compute();
    EXPECT_EQ(s.tungsten, o.tungsten) << "sector " << s.sectmaxix << " y " << s.xyzmeans[1];
    EXPECT_EQ(s.strongtungsten, o.strongtungsten);
}

// (0, 120, 230): x = -95.3, y = -175, angle 241.4 (sector 22), chroma 199.
// (60, 140, 230): x = -77.9, y = -125, angle 238.1 (sector 22).
// (106, 168, 230): x = -53.7, y = -93, angle 240, chroma 107.4.
// (0, 0, 230): x = -199, y = -115, angle 210 (sector 19): neither.
INSTANTIATE_TEST_SUITE_P(MapStatistics, Orange,
                         ::testing::Values(OrangeCase{"strong", 0, 120, 230, 0.0f, 1.0f},
                                           OrangeCase{"strong_too", 60, 140, 230, 0.0f, 1.0f},
                                           OrangeCase{"mild", 106, 168, 230, 1.0f, 0.0f},
                                           OrangeCase{"red", 0, 0, 230, 0.0f, 0.0f}),
                         [](const ::testing::TestParamInfo<OrangeCase>& info) {
                             return std::string(info.param.name);
                         });

TEST_F(MapStatistics, ShadowCastOfOneBand) {
    // Near-neutral cells only in band 2 (z about 60), blue raised by 6:
    // cast (B - z, G - z, R - z) = (4, -2, -2).
    Fill(64, 58, 58);
    maps->ccStrength = 0.4;  // q = 1
    maps->bpStrength = 1.0;
    const AE_MapStatistics& s = Compute();
    EXPECT_NEAR(s.greyCasts[0][2], 4.0f, 1e-4);
    EXPECT_NEAR(s.greyCasts[1][2], -2.0f, 1e-4);
    // Half the band's cast (the next band is empty); e = 3 > 0, h = 0: no damping.
    EXPECT_NEAR(s.BP[0], 2.0, 1e-4);
    EXPECT_NEAR(s.BP[1], -1.0, 1e-4);
    EXPECT_NEAR(s.BP[2], -1.0, 1e-4);
}

}  // namespace

namespace {

TEST_F(MapStatistics, HighlightCastOfOneBand) {
    // Near-neutral cells only in band 10 (z = 235) with blue 4 below the grey:
    // cast (-4, 2, 2), default strengths (q = 1).
    Fill(231, 237, 237);
    const AE_MapStatistics& s = Compute();
    // WP: halved (j < 0), then the largest component subtracted (m = 0).
    EXPECT_NEAR(s.WP[0], -3.0, 1e-4);
    EXPECT_NEAR(s.WP[1], 0.0, 1e-4);
    EXPECT_NEAR(s.WP[2], 0.0, 1e-4);
    // BP: half the band's cast, damped by 0.5 (e < 0, h = 0), gain 0.5.
    EXPECT_NEAR(s.BP[0], -0.5, 1e-4);
    EXPECT_NEAR(s.BP[1], 0.25, 1e-4);
    EXPECT_NEAR(s.BP[2], 0.25, 1e-4);

    // A colour-correction strength of 0 removes both casts.
    maps->ccStrength = 0.0;
    const AE_MapStatistics& none = Compute();
    EXPECT_EQ(none.WP[0], 0.0);
    EXPECT_EQ(none.BP[0], 0.0);
}

}  // namespace
