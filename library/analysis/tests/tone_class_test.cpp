// The warm-cast gate on hue histograms around the orange reference, and the
// tone class of uniform and two-level maps.
#include "analysis/tone_class.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <functional>
#include <memory>
#include <numeric>
#include <string>
#include <vector>

#include "analysis/analysis_maps.h"
#include "faces/face_detection.h"
#include "pipeline/engine_image.h"

namespace {

// The gate's second reference distribution: a warm, orange hue histogram.
constexpr float kOrange[33] = {
    0.168161f,    0.000182812f, 0.000232942f, 0.000439432f, 0.000235928f, 0.000384823f, 0.000674293f,
    0.000737435f, 0.000494041f, 0.000377144f, 0.000241901f, 0.000158708f, 0.000111778f, 0.000123297f,
    0.000152095f, 0.000197744f, 0.000251713f, 0.00067088f,  0.00266667f,  0.0332394f,   0.109425f,
    0.271844f,    0.289115f,    0.0934849f,   0.0176125f,   0.00559038f,  0.00151305f,  0.000493188f,
    0.000383756f, 0.000200944f, 0.000157427f, 0.000242968f, 0.000203504f};

// An image whose statistics say: warm colour means, orange hues, colour.
std::unique_ptr<AE_Image> WarmImage() {
    // Monochrome is set to 0 explicitly because other rows use the absent value and expect a
    // different result.
    auto image = std::make_unique<AE_Image>();
    image->monochrome = 0;
    // Copies all 33 reference bins, so this image's hue histogram equals the orange reference
    // exactly.
    std::memcpy(image->analysis.secthist, kOrange, sizeof kOrange);
    image->analysis.xyzmeans[0] = -20.0f;
    image->analysis.xyzmeans[1] = -40.0f;
    return image;
}

// Moves `share` of the cells from the orange peak (bins 21, 22) into `bin`.
void MoveShare(AE_Image& image, int bin, float share) {
    // Half the share comes out of each peak bin, so the histogram still sums to the same total; a
    // share of 0.03 takes 0.015 from each.
    image.analysis.secthist[21] -= share / 2;
    image.analysis.secthist[22] -= share / 2;
    image.analysis.secthist[bin] += share;
}

// Each row changes a fresh warm image and states whether the gate should still pass.
struct GateRow {
    const char* name;
    std::function<void(AE_Image&)> change;
    bool passes;
};

// Lets gtest print a row by its name rather than dumping its bytes.
void PrintTo(const GateRow& row, std::ostream* os) { *os << row.name; }

class CastGate : public ::testing::TestWithParam<GateRow> {};

TEST_P(CastGate, Decides) {
    auto image = WarmImage();
    // Each row starts from the passing warm image, so any failure comes from the row's own change.
    GetParam().change(*image);
    EXPECT_EQ(PassesCastGate(*image), GetParam().passes);
}

INSTANTIATE_TEST_SUITE_P(
    Rows, CastGate,
    ::testing::Values(
        GateRow{"WarmOrangePasses", [](AE_Image&) {}, true},
        GateRow{"NeutralMeansFail",
                [](AE_Image& i) { i.analysis.xyzmeans[0] = i.analysis.xyzmeans[1] = 0.0f; }, false},
        GateRow{"RedNotAboveGreenFails", [](AE_Image& i) { i.analysis.xyzmeans[0] = -0.9f; }, false},
        GateRow{"BlueNotBelowFails", [](AE_Image& i) { i.analysis.xyzmeans[1] = -1.5f; }, false},
        GateRow{"MonochromeFails",
                [](AE_Image& i) {
                    // Both the flag and an index of 1.0 are set.
                    i.monochrome = 1;
                    i.SetMonochromeIndex(1.0);
                },
                false},
        // Any trace of monochrome closes the gate, not only the flag's 0.5.
        GateRow{"LowMonochromeIndexFails", [](AE_Image& i) { i.SetMonochromeIndex(0.2); }, false},
        GateRow{"ArtificialScoreIsNoMonochromeIndex", [](AE_Image& i) { i.SetArtificialScore(0.9); }, true},
        GateRow{"UnknownMonochromePasses", [](AE_Image& i) { i.monochrome = kAbsentInt16; }, true},
        GateRow{"AllCellsGreyFail",
                [](AE_Image& i) {
                    // All the weight goes into bin 0, the grey bin.
                    std::memset(i.analysis.secthist, 0, sizeof i.analysis.secthist);
                    i.analysis.secthist[0] = 1.0f;
                },
                false},
        GateRow{"Bin16AboveLimitFails", [](AE_Image& i) { MoveShare(i, 16, 0.03f); }, false},
        GateRow{"Bin16BelowLimitPasses", [](AE_Image& i) { MoveShare(i, 16, 0.015f); }, true},
        GateRow{"BlueGreenGroupFails", [](AE_Image& i) { MoveShare(i, 26, 0.26f); }, false},
        GateRow{"GreenGroupFails", [](AE_Image& i) { MoveShare(i, 5, 0.47f); }, false},
        GateRow{"ReddishGroupFails", [](AE_Image& i) { MoveShare(i, 11, 0.29f); }, false}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(CastGate, StoresTheHueMeasures) {
    auto image = WarmImage();
    ASSERT_TRUE(PassesCastGate(*image));
    const AE_AnalysisResults& a = image->analysis;
    // Measured against itself: no divergence, cross-entropy = entropy.
    EXPECT_NEAR(a.hueDivergenceB, 0.0f, 1e-6);
    // The image's histogram equals reference B, so its cross-entropy with B equals its own entropy
    // and the divergence is zero.
    EXPECT_NEAR(a.hueCrossEntropyB, a.hueEntropy, 1e-6);
    EXPECT_NEAR(a.hueEntropy, 1.77328, 1e-4);
    EXPECT_NEAR(a.hueCrossEntropyA, 2.48107, 1e-4);
    // The divergence is entropy minus cross-entropy: 1.77328 - 2.48107 = -0.70779.
    EXPECT_NEAR(a.hueDivergenceA, -0.70779, 1e-4);
}

TEST(CastGate, EmptyBinsAddNothingToTheEntropy) {
    auto image = WarmImage();
    std::memset(image->analysis.secthist, 0, sizeof image->analysis.secthist);
    // One bin holding all the weight.
    image->analysis.secthist[0] = 1.0f;
    EXPECT_FALSE(PassesCastGate(*image));
    // Empty bins are skipped, so a single full bin gives 1 × log 1 = 0.
    EXPECT_EQ(image->analysis.hueEntropy, 0.0f);
    // With all weight in bin 0 the cross-entropy reduces to -log of reference A's bin 0.
    EXPECT_NEAR(image->analysis.hueCrossEntropyA, -std::log(0.567888), 1e-6);
}

// ---- tone class -------------------------------------------------------------

class ToneClassTest : public ::testing::Test {
  protected:
    // The work areas must exist before features are computed; without them GreyHistogramFeatures
    // returns null.
    void SetUp() override {
        maps = std::make_unique<AE_AnalysisMaps>();
        ASSERT_TRUE(maps->InitWorkAreas());
        image = std::make_unique<AE_Image>();
    }
    void UniformGrey(int level) {
        // hist[3] is the grey histogram; putting all kMapCells in one level gives a uniform image.
        std::memset(maps->stats.hist, 0, sizeof maps->stats.hist);
        maps->stats.hist[3][level] = kMapCells;
    }
    std::unique_ptr<AE_AnalysisMaps> maps;
    std::unique_ptr<AE_Image> image;
};

TEST_F(ToneClassTest, OneGreyLevelGivesThatLevelInEveryFeature) {
    for (int level : {0, 37, 128, 255}) {
        UniformGrey(level);
        int32_t count = 0;
        // Fills count with the number of features and returns a pointer into the tone-class work
        // area.
        const float* f = GreyHistogramFeatures(maps->zones, maps->stats.hist[3], count);
        ASSERT_TRUE(f);
        ASSERT_EQ(count, 24);
        // Each feature is a grey level scaled by 0.003921569, so level 255 gives about 1.0.
        for (int i = 0; i < count; ++i) EXPECT_EQ(f[i], level * 0.003921569f) << level << ":" << i;
    }
}

TEST_F(ToneClassTest, TwoEqualLevelsSplitTheFeatures) {
    std::memset(maps->stats.hist, 0, sizeof maps->stats.hist);
    maps->stats.hist[3][50] = kMapCells / 2;
    maps->stats.hist[3][200] = kMapCells / 2;
    int32_t count = 0;
    const float* f = GreyHistogramFeatures(maps->zones, maps->stats.hist[3], count);
    ASSERT_TRUE(f);
    // The features are ordered from dark to bright: the first 12 take the darker level and the
    // last 12 the brighter one.
    for (int i = 0; i < 12; ++i) EXPECT_EQ(f[i], 50 * 0.003921569f);
    for (int i = 12; i < 24; ++i) EXPECT_EQ(f[i], 200 * 0.003921569f);
}

// The square-root compression lifts rare levels: 1 cell in 3072 becomes 54
// of the 3072 samples, so the top feature is no longer black.
TEST_F(ToneClassTest, CompressionLiftsRareLevels) {
    std::memset(maps->stats.hist, 0, sizeof maps->stats.hist);
    maps->stats.hist[3][0] = kMapCells - 1;
    maps->stats.hist[3][255] = 1;
    int32_t count = 0;
    const float* f = GreyHistogramFeatures(maps->zones, maps->stats.hist[3], count);
    ASSERT_TRUE(f);
    // 54 matches 3072 × √1 / (√1 + √3071) ≈ 54.4.
    EXPECT_EQ(maps->zones.toneClass.compressedHist[255], 54);
    // The rest stays at level 0, so the total is still kMapCells.
    EXPECT_EQ(maps->zones.toneClass.compressedHist[0], kMapCells - 54);
    EXPECT_EQ(f[0], 0.0f);
    // The brightest feature now reflects level 255.
    EXPECT_GT(f[23], 0.2f);
}

TEST_F(ToneClassTest, MissingWorkAreaGivesNoFeatures) {
    AE_ZoneAnalysis zones;
    // Released, so the work area is missing.
    zones.toneClass.Release();
    uint16_t hist[256] = {};
    int32_t count = -5;
    // Only the null result is checked; count is not inspected.
    EXPECT_EQ(GreyHistogramFeatures(zones, hist, count), nullptr);
}

TEST_F(ToneClassTest, ResultsAreConsistent) {
    // Starts below every class so the first level always passes the order check.
    int previous = -1;
    for (int level : {8, 60, 128, 200, 250}) {
        UniformGrey(level);
        // Reset on each pass because ClassifyTone scales curveStrength in place by shadowfac_wght.
        maps->curveStrength = 0.8f;
        ClassifyTone(*maps, *image);
        const AE_AnalysisResults& a = image->analysis;
        ASSERT_GE(image->zclass, 0);
        ASSERT_LT(image->zclass, kToneClassCount);
        // The class is also stored in the analysis results.
        EXPECT_EQ(a.zclass8, image->zclass);
        const float* dmin = std::min_element(a.zclassdist, a.zclassdist + kToneClassCount);
        // The class is the index of the smallest distance.
        EXPECT_EQ(dmin - a.zclassdist, image->zclass);
        EXPECT_NEAR(std::accumulate(a.zprob, a.zprob + kToneClassCount, 0.0), 1.0, 1e-6);
        // It is also the most probable class, and the probabilities sum to 1.
        EXPECT_EQ(*std::max_element(a.zprob, a.zprob + kToneClassCount), a.zprob[image->zclass]);
        EXPECT_GE(a.shadowfac_wght, 0.0f);
        EXPECT_LE(a.shadowfac_wght, 1.0f);
        EXPECT_FLOAT_EQ(maps->curveStrength, 0.8f * a.shadowfac_wght);
        // Brighter grey, brighter (or equal) tone class.
        EXPECT_GE(image->zclass, previous) << level;
        previous = image->zclass;
    }
}

}  // namespace

// ---- in the map builder -----------------------------------------------------

// A picture of one colour with a horizontal brightness ramp and a vertical
// green ramp of +-greenSpread, in BGR bytes, and a working image describing it.
struct RampPicture {
    // Brightness runs from 0.6 at the left edge to just under 1.0 at the right; green is scaled
    // from 1 - greenSpread at the top row to just under 1 + greenSpread at the bottom.
    RampPicture(uint8_t r, uint8_t g, uint8_t b, double greenSpread = 0.0, uint64_t w = 320, uint64_t h = 240)
        : pixels(w * h * 3) {
        for (uint64_t y = 0; y < h; ++y) {
            for (uint64_t x = 0; x < w; ++x) {
                const double f = 0.6 + 0.4 * static_cast<double>(x) / w;
                uint8_t* p = pixels.data() + (y * w + x) * 3;
                const double gy = 1.0 + greenSpread * (2.0 * static_cast<double>(y) / h - 1.0);
                // Bytes go in blue, green, red order to match AV_BGR.
                p[0] = static_cast<uint8_t>(b * f), p[1] = static_cast<uint8_t>(g * f * gy);
                p[2] = static_cast<uint8_t>(r * f);
            }
        }
        image.width = w;
        image.height = h;
        image.bytesPerLine = w * 3;
        // The image describes the pixels member and is only valid while this object is alive.
        image.data = pixels.data();
        image.colorOrder = AV_BGR;
        image.monochrome = 0;
    }
    std::vector<uint8_t> pixels;
    AE_Image image;
};

TEST(CastGateInMaps, NeutralMapFailsAndKeepsProbabilityZero) {
    // Equal red, green and blue, so every cell lands in the grey bin and the gate fails.
    RampPicture pic(128, 128, 128);
    auto maps = std::make_unique<AE_AnalysisMaps>();
    ASSERT_TRUE(maps->InitWorkAreas());
    std::unique_ptr<CAE_FaceDetection> fd(CreateFaceDetection());
    // A return of 0 means the maps were built.
    ASSERT_EQ(BuildAnalysisMaps(*maps, pic.image, AV_PixelInt, 0, fd.get(), 0), 0);
    EXPECT_EQ(pic.image.analysis.castGatePassed, 0);
    EXPECT_EQ(pic.image.analysis.castProbability, 0.0f);
    EXPECT_EQ(maps->castProbability, 0.0);
    EXPECT_EQ(pic.image.analysis.cascadeFlag, 0);
    // With the gate closed the cascade does not run, so the faces-searched bit stays clear.
    EXPECT_EQ(pic.image.doneMask & kDoneFacesSearched, 0u) << "no cascade, no face step";
    EXPECT_EQ(pic.image.analysis.hueEntropy, 0.0f) << "every cell in the grey bin";
    EXPECT_GE(pic.image.zclass, 0) << "the tone class is set";
}

TEST(CastGateInMaps, OrangeMapRunsTheCascade) {
    // Orange with a ±35 % green ramp, which spreads the hues across neighbouring bins.
    RampPicture pic(210, 125, 50, 0.35);
    auto maps = std::make_unique<AE_AnalysisMaps>();
    ASSERT_TRUE(maps->InitWorkAreas());
    std::unique_ptr<CAE_FaceDetection> fd(CreateFaceDetection());
    ASSERT_EQ(BuildAnalysisMaps(*maps, pic.image, AV_PixelInt, 0, fd.get(), 0), 0);
    const AE_AnalysisResults& a = pic.image.analysis;
    // On failure the message shows the hue entropy the gate saw.
    ASSERT_EQ(a.castGatePassed, 1) << "entropy " << a.hueEntropy;
    // The results hold a float copy of the maps' double probability.
    EXPECT_EQ(a.castProbability, static_cast<float>(maps->castProbability));
    EXPECT_GE(maps->castProbability, 0.0);
    EXPECT_LE(maps->castProbability, 1.0);
    // The cascade may or may not fire; when it does not, the probability stays 0.
    if (a.cascadeFlag == 0) {
        EXPECT_EQ(maps->castProbability, 0.0);
    }
}
