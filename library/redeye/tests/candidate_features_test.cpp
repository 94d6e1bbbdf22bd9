/*
 * Tests the candidate features. ColourToHue is checked on the three primaries and a grey.
 * MeasureGlint is checked on 21 x 21 dark red windows with or without a bright square.
 * EvaluateCandidateFeatures is checked for how it treats candidates too small or too large to
 * measure.
 */
#include "redeye/candidate_features.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "red_eye_test_support.h"
#include "redeye/red_eye_removal.h"

namespace {

struct HueRow {
    const char* name;
    double r, g, b;
    double hue;
};

class ColourToHueTable : public testing::TestWithParam<HueRow> {};

TEST_P(ColourToHueTable, HueOfPrimaries) {
    const HueRow& row = GetParam();
    // The hues must be within 0.1 of 210, 330, 90, and of 0 for grey.
    EXPECT_NEAR(ColourToHue(row.r, row.g, row.b).hue, row.hue, 0.1);
}

INSTANTIATE_TEST_SUITE_P(Colours, ColourToHueTable,
                         testing::Values(HueRow{"Red", 255, 0, 0, 210.0}, HueRow{"Green", 0, 255, 0, 330.0},
                                         HueRow{"Blue", 0, 0, 255, 90.0}, HueRow{"Grey", 90, 90, 90, 0.0}),
                         [](const testing::TestParamInfo<HueRow>& info) {
                             return std::string(info.param.name);
                         });

// A 21 x 21 B, G, R window of dark red with an optional bright spot.
struct GlintWindow {
    AE_Image image;
    std::vector<uint8_t> pixels;
    // Pixels are stored B, G, R. The background is 40, 40, 160, dark red, and the spot is 250 in
    // every channel.
    GlintWindow(int32_t spotX, int32_t spotY, int32_t spotSide) : pixels(21 * 21 * 3) {
        for (int32_t y = 0; y < 21; ++y)
            for (int32_t x = 0; x < 21; ++x) {
                uint8_t* p = &pixels[(size_t(y) * 21 + x) * 3];
                const bool spot = x >= spotX && x < spotX + spotSide && y >= spotY && y < spotY + spotSide;
                p[0] = spot ? 250 : 40;
                p[1] = spot ? 250 : 40;
                p[2] = spot ? 250 : 160;
            }
        image.width = image.height = 21;
        image.bytesPerLine = 63;
        image.data = pixels.data();
        image.colorOrder = AV_BGR;
    }
};

struct GlintRow {
    const char* name;
    int32_t x, y, side;
    double low, high;
};

class MeasureGlintTable : public testing::TestWithParam<GlintRow> {};

TEST_P(MeasureGlintTable, QualityOfTheCatchLight) {
    const GlintRow& row = GetParam();
    auto rer = std::make_unique<CAE_RedEyeRemoval>();
    ASSERT_EQ(rer->Init(AV_BGR, AV_PixelInt), 0);
    AE_RedEyeCandidate c;
    // The only candidate field set before MeasureGlint is profileMaxB, at 255.
    c.profileMaxB = 255.0f;
    GlintWindow w(row.x, row.y, row.side);
    const double G = MeasureGlint(*rer, w.image, c);
    EXPECT_GE(G, row.low);
    EXPECT_LE(G, row.high);
}

INSTANTIATE_TEST_SUITE_P(
    Windows, MeasureGlintTable,
    testing::Values(GlintRow{"NoGlint", 30, 30, 0, 0.0, 0.0},       // quality 0 always costs a point
                    GlintRow{"CentredSmall", 9, 9, 3, 0.99, 1.0},   // 9 pixels, 2 % of the window
                    GlintRow{"CentredLarge", 5, 5, 11, 0.3, 0.4}),  // 27 % of the window: 0.1 / F
    [](const testing::TestParamInfo<GlintRow>& info) { return std::string(info.param.name); });

TEST(EvaluateCandidateFeatures, SmallAndHugeCandidatesAreNotMeasured) {
    auto rer = std::make_unique<CAE_RedEyeRemoval>();
    ASSERT_EQ(rer->Init(AV_BGR, AV_PixelInt), 0);
    AE_Image image;
    std::vector<uint8_t> pixels;
    PaintTestImage(image, pixels, 400, 400, AV_BGR, AV_PixelInt, [](int32_t, int32_t) {
        return Rgb{120, 120, 120};
    });
    // lastCandidate 1 makes candidates 0 and 1 the ones evaluated, on a 400 x 400 object matching
    // the painted image.
    rer->width = rer->height = 400;
    rer->lastCandidate = 1;
    AE_RedEyeCandidate& small = rer->candidates[0];
    small.size = 16;
    small.weight = 1.0;
    AE_RedEyeCandidate& huge = rer->candidates[1];
    huge.size = 300;
    huge.weight = 1.0;
    huge.ringClass0Fraction = 0.25f;  // weight x (2 x 0.25 x 0.4 + 0.6) = 0.8
    huge.profileAsymmetry = 1.0f;
    huge.profileMeanA = huge.profileMeanB = 1.0f;
    EvaluateCandidateFeatures(*rer, image);
    // Both candidates receive feature score 2. The small one keeps its flags and weight, and the
    // huge one has its weight scaled as in the calculation above.
    EXPECT_EQ(small.featureScore, 2);
    EXPECT_EQ(small.flags, 0u);
    EXPECT_DOUBLE_EQ(small.weight, 1.0);
    EXPECT_EQ(huge.featureScore, 2);
    EXPECT_NEAR(huge.weight, 0.8, 1e-6);
}

}  // namespace
