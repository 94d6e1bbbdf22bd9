#include "redeye/measure_cluster_ring.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "red_eye_test_support.h"
#include "redeye/test_cluster_colours.h"
#include "synthetic_eye.h"

namespace {

// The band of the eye's pupil (two dilations around a disc of radius 7) lies
// in the iris ring, which reaches radius 10; a second red cluster in the
// window is dropped from clusterPlane.
TEST(MeasureClusterRing, BandAroundThePupilHasTheIrisColour) {
    const SyntheticEye eye;
    AE_Image image;
    std::vector<uint8_t> pixels;
    PaintTestImage(image, pixels, 200, 200, AV_RGB, AV_PixelInt,
                   [&](int32_t y, int32_t x) { return eye.At(y, x); });
    const auto red = [&](int32_t y, int32_t x) {
        return eye.InPupil(y, x) || (y == 88 && x >= 88 && x < 92);
    };
    auto rer = PrepareCandidatePass(image, AV_RGB, 0, red);
    AE_RedEyeCandidate& w = rer->work;
    w.minRow = 93, w.maxRow = 107, w.minCol = 93, w.maxCol = 107, w.centreRow = 100, w.centreCol = 100;
    w.boxHeight = w.boxWidth = 15;
    w.seedRow = 93, w.seedWord = 100 >> 5, w.seedBit = 100 & 31;
    ASSERT_EQ(TestClusterColours(*rer, image, 0, 0), 0u);
    EXPECT_EQ(CountPixels(rer->clusterPlane), 149 + 4);
    MeasureClusterRing(*rer);
    EXPECT_EQ(CountPixels(rer->clusterPlane), 149);
    const Rgb iris = eye.iris;
    EXPECT_FLOAT_EQ(w.bandX, 0.866f * (iris.g - iris.r));
    EXPECT_FLOAT_EQ(w.bandY, iris.b - 0.5f * (iris.g + iris.r));
    EXPECT_FLOAT_EQ(w.bandBrightness, (iris.b + iris.g + iris.r) / 3.0f);
    EXPECT_EQ(w.bandClass4Fraction, 0.0f);  // the dark iris is below class 4's brightness
}

// A seed that is not in the cluster plane grows nothing: the band is empty.
TEST(MeasureClusterRing, EmptyBandIsNotANumber) {
    const SyntheticEye eye;
    AE_Image image;
    std::vector<uint8_t> pixels;
    auto rer = PaintEyeForPass(eye, image, pixels, 0);
    AE_RedEyeCandidate& w = rer->work;
    w.minRow = 93, w.maxRow = 107, w.minCol = 93, w.maxCol = 107, w.centreRow = 100, w.centreCol = 100;
    w.boxHeight = w.boxWidth = 15;
    w.seedRow = 86, w.seedWord = 2, w.seedBit = 22;  // column 86
    ASSERT_EQ(TestClusterColours(*rer, image, 0, 0), 0u);
    MeasureClusterRing(*rer);
    EXPECT_EQ(CountPixels(rer->clusterPlane), 0);
    EXPECT_TRUE(std::isnan(w.bandX));
    EXPECT_TRUE(std::isnan(w.bandBrightness));
    EXPECT_EQ(w.bandClass4Fraction, 0.0f);
}

}  // namespace
