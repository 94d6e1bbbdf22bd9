/*
 * Checks the tone-curve stage on maps whose planes ramp through a range of byte values. The
 * fixtures recompute statistics from the planes first, then build equalization tables, then tone
 * tables, in that order. The tests cover the identity cases, the cumulative-histogram shape,
 * degenerate level ranges, cast gamma, and how curves map to each channel order. They also check
 * the knee bound, the first-pass levels and strengths, and the face skin-tone amount.
 */
#include "analysis/tone_curves.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <memory>
#include <string>

#include "analysis/analysis_maps.h"
#include "pipeline/engine_image.h"

namespace {

// Maps whose planes run through every byte value, with their histograms.
std::unique_ptr<AE_AnalysisMaps> RampMaps() {
    auto maps = std::make_unique<AE_AnalysisMaps>();
    const int n = maps->mapWidth * maps->mapHeight;
    for (int c = 0; c < 3; ++c)
        for (int i = 0; i < n; ++i) maps->planes[c * n + i] = static_cast<uint8_t>((i * (c + 1)) % 200 + 20);
    // The histograms must come from the planes as they are now, so any test that edits a plane
    // calls this again.
    ComputeMapStatistics(*maps, maps->planes, maps->stats);
    return maps;
}

// True only if all 256 entries map each value to itself.
bool IsIdentity(const uint8_t* table) {
    for (int i = 0; i < 256; ++i)
        if (table[i] != i) return false;
    return true;
}

// Zero per-channel offsets, passed wherever no channel should be shifted.
const double kZero[3] = {0.0, 0.0, 0.0};

TEST(Equalization, StrengthZeroGivesTheIdentity) {
    auto maps = RampMaps();
    BuildEqualizationLuts(*maps, 0.0);
    for (int c = 0; c < 3; ++c) EXPECT_TRUE(IsIdentity(maps->lut0[c])) << c;
    // At strength 0 the corrected map is the planes unchanged, so building equalization tables
    // also fills corrected.
    EXPECT_EQ(0, std::memcmp(maps->corrected, maps->planes, sizeof maps->planes));
}

TEST(Equalization, AllBlackChannelKeepsTheIdentity) {
    // Every green cell in bin 0: the cumulative histogram minus its first
    // bin is empty.
    auto maps = RampMaps();
    const int n = maps->mapWidth * maps->mapHeight;
    // The green plane occupies cells n..2n-1, so this zeroes only green.
    std::memset(maps->planes + n, 0, n);
    // The statistics are recomputed so that the green histogram holds every cell in bin 0.
    ComputeMapStatistics(*maps, maps->planes, maps->stats);
    BuildEqualizationLuts(*maps, 1.0);
    EXPECT_TRUE(IsIdentity(maps->lut0[1]));
    // Blue is still equalized, so only the empty channel falls back to the identity.
    EXPECT_FALSE(IsIdentity(maps->lut0[0]));
}

TEST(Equalization, FullStrengthFollowsTheClippedCumulativeHistogram) {
    auto maps = RampMaps();
    BuildEqualizationLuts(*maps, 1.0);
    // Blue runs evenly over 20..219: the table rises from 0 to 255 across
    // that range and is monotonic.
    const uint8_t* lut = maps->lut0[0];
    EXPECT_EQ(lut[0], 0);
    EXPECT_EQ(lut[255], 255);
    // Value 20 is the first of 200 equally filled values, so its table entry stays near 0.
    EXPECT_LE(lut[20], 2);
    EXPECT_GE(lut[219], 253);
    // 120 sits halfway through 20..219, so its entry is about half of 255.
    EXPECT_NEAR(lut[120], 128, 3);
    for (int i = 1; i < 256; ++i) EXPECT_GE(lut[i], lut[i - 1]) << i;
}

struct ToneCase {
    const char* name;
    // shift is added only to the green black offset. A positive shift can push that channel's
    // black level past white.
    double black, white, shift;
    int32_t expected;
};

class ToneLevels : public ::testing::TestWithParam<ToneCase> {};

// Levels too close (or equal, or crossed) give identity curves; curves and
// the corrected map are left as they were.
TEST_P(ToneLevels, DegenerateRangeGivesTheIdentity) {
    const ToneCase& c = GetParam();
    auto maps = RampMaps();
    BuildEqualizationLuts(*maps, 0.5);
    // The tone tables and corrected map are filled with marker values so that the test can see
    // which ones the call rewrites.
    std::memset(maps->toneLut, 7, sizeof maps->toneLut);
    std::memset(maps->corrected, 3, sizeof maps->corrected);
    const double blackOffsets[3] = {0.0, c.shift, 0.0};
    // The flag is true here and in CurveOrder, the only tests that read corrected. The last four
    // arguments are the cast term R and three per-channel cast factors.
    const int32_t result = BuildToneLuts(*maps, maps->lut0, c.black, c.white, blackOffsets, kZero, 0.0, 0.0,
                                         0.0, 0.0, AV_BGR, true, 0.0, 1.0, 1.0, 1.0);
    EXPECT_EQ(result, c.expected);
    if (c.expected == kToneRangeDegenerate) {
        // The tone tables are rewritten to the identity even on a degenerate range, while
        // corrected keeps its marker.
        for (int k = 0; k < 3; ++k) EXPECT_TRUE(IsIdentity(maps->toneLut[k]));
        EXPECT_EQ(maps->corrected[0], 3);
        // The curve pointers are set to the shared identity table, not into toneLut.
        EXPECT_EQ(maps->curves[0], maps->identity);
    } else {
        EXPECT_EQ(maps->curves[0], maps->toneLut[0]);
    }
}

// TooClose spans only 4 levels. OneChannelCrossed gives green a black level of 10 + 195 = 205,
// above white 200, and one such channel makes the whole call degenerate. Wide returns 0.
INSTANTIATE_TEST_SUITE_P(Tone, ToneLevels,
                         ::testing::Values(ToneCase{"EqualZero", 0.0, 0.0, 0.0, kToneRangeDegenerate},
                                           ToneCase{"EqualMid", 100.0, 100.0, 0.0, kToneRangeDegenerate},
                                           ToneCase{"TooClose", 100.0, 104.0, 0.0, kToneRangeDegenerate},
                                           ToneCase{"OneChannelCrossed", 10.0, 200.0, 195.0,
                                                    kToneRangeDegenerate},
                                           ToneCase{"Wide", 10.0, 240.0, 0.0, 0}),
                         [](const ::testing::TestParamInfo<ToneCase>& info) { return info.param.name; });

TEST(Tone, FullRangeWithoutShiftsReproducesTheInput) {
    auto maps = RampMaps();
    BuildEqualizationLuts(*maps, 0.7);
    ASSERT_EQ(BuildToneLuts(*maps, maps->lut0, 0.0, 255.0, kZero, kZero, 0.0, 0.0, 0.0, 0.0, AV_BGR, false,
                            0.0, 1.0, 1.0, 1.0),
              0);
    // With levels 0..255 and no shifts the tone stage adds nothing, so each tone table equals its
    // equalization table.
    EXPECT_EQ(0, std::memcmp(maps->toneLut, maps->lut0, sizeof maps->toneLut));
}

TEST(Tone, NeutralCastFactorsGiveTheSameGammaToEveryChannel) {
    // With all factors 1 the cast gamma is 0.15 sqrt(R), which acts like an
    // input shift of that size.
    const double r = 0.64;
    auto maps = RampMaps();
    auto reference = RampMaps();
    ASSERT_EQ(BuildToneLuts(*maps, maps->lut0, 0.0, 255.0, kZero, kZero, 0.0, 0.0, 0.0, 0.0, AV_BGR, false, r,
                            1.0, 1.0, 1.0),
              0);
    ASSERT_EQ(BuildToneLuts(*reference, reference->lut0, 0.0, 255.0, kZero, kZero, 0.15 * std::sqrt(r), 0.0,
                            0.0, 0.0, AV_BGR, false, 0.0, 1.0, 1.0, 1.0),
              0);
    EXPECT_EQ(0, std::memcmp(maps->toneLut, reference->toneLut, sizeof maps->toneLut));
    // A positive shift lifts the mid-tones above their input.
    EXPECT_GT(maps->toneLut[0][128], 128);
}

TEST(Tone, CastFactorsShiftTheirChannels) {
    auto maps = RampMaps();
    ASSERT_EQ(BuildToneLuts(*maps, maps->lut0, 0.0, 255.0, kZero, kZero, 0.0, 0.0, 0.0, 0.0, AV_BGR, false,
                            0.5, 1.3, 1.0, 0.8),
              0);
    EXPECT_GT(maps->toneLut[0][128], maps->toneLut[1][128]);
    EXPECT_LT(maps->toneLut[2][128], maps->toneLut[1][128]);
}

struct OrderCase {
    const char* name;
    int32_t order;
    // True for orders whose colour bytes run blue, green, red, wherever alpha sits.
    bool blueFirst;
};

class CurveOrder : public ::testing::TestWithParam<OrderCase> {};

TEST_P(CurveOrder, CurvesFollowTheWorkingImage) {
    auto maps = RampMaps();
    ASSERT_EQ(BuildToneLuts(*maps, maps->lut0, 5.0, 250.0, kZero, kZero, 0.0, 0.0, 0.0, 0.0, GetParam().order,
                            true, 0.0, 1.0, 1.0, 1.0),
              0);
    // toneLut stays in blue, green, red order, while curves follows the working image order. The
    // alpha position has no effect.
    EXPECT_EQ(maps->curves[0], maps->toneLut[GetParam().blueFirst ? 0 : 2]);
    EXPECT_EQ(maps->curves[1], maps->toneLut[1]);
    EXPECT_EQ(maps->curves[2], maps->toneLut[GetParam().blueFirst ? 2 : 0]);
    const int n = maps->mapWidth * maps->mapHeight;
    // corrected keeps the plane order, so its red plane always goes through toneLut[2], whatever
    // the image order.
    EXPECT_EQ(maps->corrected[2 * n + 7], maps->toneLut[2][maps->planes[2 * n + 7]]);
}

INSTANTIATE_TEST_SUITE_P(Tone, CurveOrder,
                         ::testing::Values(OrderCase{"BGR", AV_BGR, true}, OrderCase{"RGB", AV_RGB, false},
                                           OrderCase{"BGRA", AV_BGRA, true},
                                           OrderCase{"RGBA", AV_RGBA, false},
                                           OrderCase{"ABGR", AV_ABGR, true},
                                           OrderCase{"ARGB", AV_ARGB, false}),
                         [](const ::testing::TestParamInfo<OrderCase>& info) { return info.param.name; });

TEST(Tone, KneeKeepsShiftedValuesInsideTheUnitRange) {
    for (int i = 0; i <= 1000; ++i) {
        const double t = i / 1000.0;
        for (double s : {-1.0, -0.5, 0.5, 1.0}) {
            // For every t in 0..1 in steps of 0.001, a shift of up to ±1 scaled by the knee keeps
            // the value inside [0, 1]. The 1e-12 margin allows for rounding.
            const double v = t + ToneKnee(t) * s;
            EXPECT_GE(v, -1e-12) << t << " " << s;
            EXPECT_LE(v, 1.0 + 1e-12) << t << " " << s;
        }
    }
    // At 0.5 the knee is 0.5 - 0.05 = 0.45, while at 0.2 it returns its input.
    EXPECT_DOUBLE_EQ(ToneKnee(0.5), 0.5 - 0.01 / 0.2);
    EXPECT_DOUBLE_EQ(ToneKnee(0.2), 0.2);
}

struct LevelCase {
    const char* name;
    double brStrength;
    double lightFactor;
    double expectedWhite, expectedBlack;
};

class FirstPassLevels : public ::testing::TestWithParam<LevelCase> {};

// Corrected statistics with channel maxima 200, 210, 230 and minima 30, 20,
// 40: X = 230 and Y = (1 - exp(-20/90)) x 90.
TEST_P(FirstPassLevels, ScaleWithBrightnessStrengthAndLight) {
    const LevelCase& c = GetParam();
    auto maps = std::make_unique<AE_AnalysisMaps>();
    maps->brStrength = c.brStrength;
    const float maxs[3] = {200, 210, 230}, mins[3] = {30, 20, 40};
    std::memcpy(maps->statsCorrected.bgrmaxs, maxs, sizeof maxs);
    std::memcpy(maps->statsCorrected.bgrmins, mins, sizeof mins);
    AE_CurveParameters p;
    p.lightFactor = c.lightFactor;
    ComputeFirstPassLevels(*maps, p);
    EXPECT_NEAR(p.whiteLevel, c.expectedWhite, 1e-9);
    EXPECT_NEAR(p.blackLevel, c.expectedBlack, 1e-9);
}

// About 0.1993 × 90 ≈ 17.94.
const double kY = (1.0 - std::exp(-20.0 / 90.0)) * 90.0;

INSTANTIATE_TEST_SUITE_P(Tone, FirstPassLevels,
                         ::testing::Values(LevelCase{"Default", 0.5, 1.0, 230.0, kY},
                                           LevelCase{"QuarterBrightness", 0.25, 1.0, 242.5, kY / 2},
                                           LevelCase{"HalfLight", 0.5, 0.5, 242.5, kY / 2}),
                         [](const ::testing::TestParamInfo<LevelCase>& info) { return info.param.name; });

struct StrengthCase {
    const char* name;
    int32_t automatic;
    float strength;
    float zmean, zmin, zmax;
    int lightSource;
    double artificial;
    // Expected equalization strength (F) and white stretch (H) written into the parameters.
    double expectedF, expectedH;
    int32_t expectedRange;
    float expectedCurve;
    uint8_t expectedDark;
};

class FirstPassStrengths : public ::testing::TestWithParam<StrengthCase> {};

TEST_P(FirstPassStrengths, FollowTheRules) {
    const StrengthCase& c = GetParam();
    auto maps = std::make_unique<AE_AnalysisMaps>();
    // Only the third component's mean, minimum and maximum vary between cases.
    maps->stats.xyzmeans[2] = c.zmean;
    maps->stats.xyzmins[2] = c.zmin;
    maps->stats.xyzmaxs[2] = c.zmax;
    maps->stats.sectmaxix = 5;
    AE_Image image;
    image.automatic = c.automatic;
    image.analysisStrength = c.strength;
    image.exif.LightSource = static_cast<int16_t>(c.lightSource);
    image.SetArtificialScore(c.artificial);
    AE_CurveParameters p;
    ComputeFirstPassStrengths(*maps, image, p);
    EXPECT_NEAR(p.equalization, c.expectedF, 1e-12);
    EXPECT_NEAR(p.whiteStretch, c.expectedH, 1e-12);
    EXPECT_EQ(maps->rangeClass, c.expectedRange);
    EXPECT_FLOAT_EQ(maps->curveStrength, c.expectedCurve);
    EXPECT_EQ(image.analysis.darkImage, c.expectedDark);
}

INSTANTIATE_TEST_SUITE_P(
    Tone, FirstPassStrengths,
    ::testing::Values(
        StrengthCase{"AutomaticNormal", 1, 1.0f, 120, 10, 240, kAbsentInt16, 0.0, 0.03, 0.0, 0, 1.0f, 0},
        StrengthCase{"ManualStrength", 0, 0.6f, 120, 10, 240, kAbsentInt16, 0.0, 0.03 * 0.6f,
                     (1.0 - 0.6f) * (1.0 - 0.6f), 0, 0.6f, 0},
        StrengthCase{"Dark", 1, 1.0f, 20, 0, 60, kAbsentInt16, 0.0, 0.0, (1.0 - 0.8) * 0.25, 1, 0.5f, 1},
        StrengthCase{"NarrowRange", 1, 1.0f, 120, 100, 130, kAbsentInt16, 0.0, 0.0, 0.0, 1, 1.0f, 0},
        StrengthCase{"BrightAndFlat", 1, 1.0f, 210, 150, 250, kAbsentInt16, 0.0, 0.0, 0.0, 1, 1.0f, 0},
        StrengthCase{"Fluorescent", 1, 1.0f, 120, 10, 240, 2, 0.0, 0.15, 0.0, 0, 1.0f, 0},
        StrengthCase{"Artificial", 1, 1.0f, 120, 10, 240, kAbsentInt16, 0.95, 0.03 * 0.5, 0.0, 0, 1.0f, 0}),
    [](const ::testing::TestParamInfo<StrengthCase>& info) { return info.param.name; });

struct FaceCase {
    const char* name;
    double red, green, blue;
    float expected;
};

class FaceSkinTone : public ::testing::TestWithParam<FaceCase> {};

TEST_P(FaceSkinTone, AmountFromTheClosestFace) {
    const FaceCase& c = GetParam();
    AE_Image image;
    // Two faces are set, so the amount must come from the face nearest the reference.
    image.faceCount = 2;
    // A second face far on the positive side never lowers the minimum.
    image.faces[1].meanRed = 100;
    image.faces[1].meanGreen = 100;
    image.faces[1].meanBlue = 250;
    image.faces[0].meanRed = c.red;
    image.faces[0].meanGreen = c.green;
    image.faces[0].meanBlue = c.blue;
    // The 1e-5 tolerance allows for the rounding of 0.866 in the case data.
    EXPECT_NEAR(FaceSkinToneAmount(image), c.expected, 1e-5f);
}

// Reference point (x, y) = (-41, -38): G - R = -41 / 0.866, B - (R + G)/2 = -38.
INSTANTIATE_TEST_SUITE_P(
    Tone, FaceSkinTone,
    ::testing::Values(FaceCase{"AtTheReference", 200.0, 200.0 - 41.0 / 0.866,
                               (200.0 + 200.0 - 41.0 / 0.866) / 2 - 38.0, 0.0f},
                      FaceCase{"FarNegative", 250.0, 80.0, 0.0, 1.0f},
                      FaceCase{"Halfway", 200.0, 200.0 - 41.0 / 0.866,
                               (200.0 + 200.0 - 41.0 / 0.866) / 2 - 38.0 - 24.0 / 0.783698478, 0.5f}),
    [](const ::testing::TestParamInfo<FaceCase>& info) { return info.param.name; });

TEST(Tone, NoFacesNoSkinToneAmount) {
    AE_Image image;
    // A default image has no faces, and the amount is then 0.
    EXPECT_EQ(FaceSkinToneAmount(image), 0.0f);
}

}  // namespace
