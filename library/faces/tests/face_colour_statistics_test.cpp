// Skin test, skin-tone weighting, luminance and the colour statistics of a
// face from an aligned face built here.
#include "faces/face_colour_statistics.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "pipeline/engine_image.h"

namespace {

struct SkinRow {
    const char* name;
    float r, g, b;
    bool skin;
};

class SkinPixel : public ::testing::TestWithParam<SkinRow> {};

TEST_P(SkinPixel, Classified) {
    EXPECT_EQ(IsSkinPixel(GetParam().r, GetParam().g, GetParam().b), GetParam().skin);
}

INSTANTIATE_TEST_SUITE_P(FaceColourStatistics, SkinPixel,
                         ::testing::Values(SkinRow{"TypicalSkin", 200, 150, 120, true},
                                           SkinRow{"BlueIsh", 120, 150, 200, false},
                                           SkinRow{"Grey", 128, 128, 128, false},
                                           SkinRow{"PureRedTooSaturated", 250, 30, 30, false},
                                           SkinRow{"DarkSkin", 120, 80, 60, true}),
                         [](const auto& info) { return std::string(info.param.name); });

struct ToneRow {
    const char* name;
    double r, g, b;
    double factor;
};

class SkinTone : public ::testing::TestWithParam<ToneRow> {};

TEST_P(SkinTone, Factor) {
    EXPECT_NEAR(SkinToneFactor(GetParam().r, GetParam().g, GetParam().b), GetParam().factor, 1e-3);
}

INSTANTIATE_TEST_SUITE_P(FaceColourStatistics, SkinTone,
                         ::testing::Values(ToneRow{"SkinKeepsScore", 200, 150, 120, 1.0},
                                           ToneRow{"BlueZeroesScore", 120, 150, 200, 0.0},
                                           // across 8.53, along 55.25: (64 - 55.25) / 16
                                           ToneRow{"BlackPartly", 0, 0, 0, 0.5469}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(FaceColourStatistics, Luminance) {
    EXPECT_NEAR(RelativeLuminance(255, 255, 255), 1.0, 1e-12);
    EXPECT_EQ(RelativeLuminance(0, 0, 0), 0.0);
    EXPECT_NEAR(RelativeLuminance(255, 0, 0), 0.2126, 1e-12);
    EXPECT_NEAR(RelativeLuminance(0, 128, 0), 0.7152 * 0.2158605, 1e-6);
}

// An aligned face of 20 x 10 pixels: left half skin (200, 150, 120), right
// half blue-ish (120, 150, 200), a dark column (20, 20, 20) at x = 0.
cv::Mat AlignedFace() {
    cv::Mat face(10, 20, CV_8UC3, cv::Scalar(200, 150, 120));
    face(cv::Rect(10, 0, 10, 10)).setTo(cv::Scalar(120, 150, 200));
    face.col(0).setTo(cv::Scalar(20, 20, 20));
    return face;
}

// Landmark values at the given (x, y) points, scaled by 2 in the test.
std::vector<float> Points(const std::vector<std::pair<float, float>>& points) {
    std::vector<float> values;
    for (auto [x, y] : points) values.insert(values.end(), {x / 2.0f, y / 2.0f, 0.5f});
    return values;
}

struct StatsRow {
    const char* name;
    int16_t monochrome;
    double monochromeIndex;
    std::vector<std::pair<float, float>> points;
    double meanRed, meanBlue, deviationRed, score;
};

class ColourStatistics : public ::testing::TestWithParam<StatsRow> {};

TEST_P(ColourStatistics, FromLandmarkPixels) {
    const StatsRow& row = GetParam();
    auto image = std::make_unique<AE_Image>();
    image->monochrome = row.monochrome;
    image->SetMonochromeIndex(row.monochromeIndex);
    AE_FaceRecord record;
    record.score = 0.8;
    const std::vector<float> values = Points(row.points);
    ComputeFaceColourStatistics(*image, record, values.data(), int32_t(values.size()), 2.0f, 2.0f,
                                AlignedFace());
    EXPECT_NEAR(record.meanRed, row.meanRed, 1e-9);
    EXPECT_NEAR(record.meanBlue, row.meanBlue, 1e-9);
    EXPECT_NEAR(record.deviationRed, row.deviationRed, 1e-9);
    EXPECT_EQ(record.secondMeanRed, record.meanRed);
    EXPECT_EQ(record.secondMeanGreen, record.meanGreen);
    EXPECT_NEAR(record.score, row.score, 1e-3);
    // Without a single skin pixel the skin is not measured.
    const bool skinSeen = record.meanRed + record.meanGreen + record.meanBlue > 0.0;
    EXPECT_NEAR(record.luminance,
                skinSeen ? RelativeLuminance(record.meanRed, record.meanGreen, record.meanBlue)
                         : kUnmeasuredLuminance,
                1e-12);
}

INSTANTIATE_TEST_SUITE_P(
    FaceColourStatistics, ColourStatistics,
    ::testing::Values(
        // Only the skin pixels count; the dark pixel never does.
        StatsRow{"SkinOnly", 0, 0.0, {{2, 2}, {5, 5}, {15, 5}, {0, 3}}, 200, 120, 0, 0.8},
        // Monochrome: every pixel of medium brightness counts; the weighting
        // is skipped for a monochrome index of 0.1 or more.
        StatsRow{"MonochromeAcceptsAll", 1, 0.5, {{2, 2}, {15, 5}, {0, 3}}, 160, 160, 40, 0.8},
        // No skin pixel, monochrome index 0.5: zeros, score unchanged.
        StatsRow{"NoSkinMonochromeIndex", 0, 0.5, {{15, 5}, {0, 0}}, 0, 0, 0, 0.8},
        // No skin pixel, colour image: the factor of black lowers the score.
        StatsRow{"NoSkinColour", 0, 0.0, {{15, 5}}, 0, 0, 0, 0.8 * 0.5469},
        // Points outside the aligned face are skipped.
        StatsRow{"OutsidePointsSkipped", 0, 0.0, {{-4, 2}, {40, 2}, {2, 30}, {4, 4}}, 200, 120, 0, 0.8}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
