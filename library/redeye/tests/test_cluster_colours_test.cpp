#include "redeye/test_cluster_colours.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "red_eye_test_support.h"
#include "redeye/red_eye_allocation.h"
#include "redeye/red_eye_exceptions.h"
#include "synthetic_eye.h"

namespace {

// A work record for a cluster of box `side` x `side` centred at (row, col).
void SetCluster(AE_RedEyeCandidate& w, int32_t row, int32_t col, int32_t side) {
    w = AE_RedEyeCandidate();
    w.minRow = row - side / 2, w.maxRow = w.minRow + side - 1;
    w.minCol = col - side / 2, w.maxCol = w.minCol + side - 1;
    w.centreRow = row, w.centreCol = col;
    w.boxHeight = w.boxWidth = side;
}

struct EyePicture {
    SyntheticEye eye;
    AE_Image image;
    std::vector<uint8_t> pixels;
    EyePicture(int32_t order, int32_t interleave) {
        PaintTestImage(image, pixels, 200, 200, order, interleave,
                       [&](int32_t y, int32_t x) { return eye.At(y, x); });
    }
    std::unique_ptr<CAE_RedEyeRemoval> Object(int32_t instanceOrder, int32_t pass) const {
        auto rer = PrepareCandidatePass(image, instanceOrder, pass,
                                        [&](int32_t y, int32_t x) { return eye.InPupil(y, x); });
        SetCluster(rer->work, 100, 100, 15);
        return rer;
    }
};

TEST(TestClusterColours, RedPupilInADarkIrisPasses) {
    const EyePicture pic(AV_RGB, AV_PixelInt);
    auto rer = pic.Object(AV_RGB, 1);
    EXPECT_EQ(TestClusterColours(*rer, pic.image, 0, 1), 0u);
    const AE_RedEyeCandidate& w = rer->work;
    EXPECT_EQ(rer->windowRow, 85);
    EXPECT_EQ(rer->windowCol, 85);
    EXPECT_EQ(w.size, 31);
    EXPECT_EQ(w.pass, 1);
    // The pupil (200, 40, 40): x = -138.6, y = -80, chroma 160.
    EXPECT_NEAR(w.insideChroma, std::hypot(0.866f * 160.0f, 80.0f), 1e-3);
    EXPECT_NEAR(w.insideX, -138.56f, 1e-2);
    EXPECT_NEAR(w.insideBrightness, 280.0f / 3.0f, 1e-3);
    EXPECT_EQ(w.insideSaturatedFraction, 0.0f);
    EXPECT_LT(w.outsideChroma, w.insideChroma * 0.6f);
    EXPECT_GT(w.contrast, 3.6f);
    EXPECT_EQ(w.borderGreenFraction, 0.0f);
    EXPECT_EQ(w.ringGreenFraction, 0.0f);
    EXPECT_EQ(rer->clusterPlane.width, 31);
    EXPECT_EQ(CountPixels(rer->clusterPlane), 149);
}

// The measures depend on the colours only, not on the layout they come in.
TEST(TestClusterColours, AlphaFirstImageMeasuresAsThreeByteImage) {
    const EyePicture plain(AV_BGR, AV_PixelInt), alpha(AV_ABGR, AV_PixelInt);
    auto a = plain.Object(AV_BGR, 0), b = alpha.Object(AV_BGR, 0);
    EXPECT_EQ(TestClusterColours(*a, plain.image, 0, 0), TestClusterColours(*b, alpha.image, 0, 0));
    EXPECT_EQ(std::memcmp(&a->work.borderClass0Fraction, &b->work.borderClass0Fraction,
                          offsetof(AE_RedEyeCandidate, pointAsymmetry) -
                              offsetof(AE_RedEyeCandidate, borderClass0Fraction)),
              0);
}

// Ten dilations at most: a single pixel grows into a 21 x 21 block.
TEST(TestClusterColours, DilationCountIsLimitedToTen) {
    const EyePicture pic(AV_RGB, AV_PixelInt);
    auto rer = pic.Object(AV_RGB, 0);
    ClearBitPlane(rer->planeA);
    rer->planeA.Set(100, 100);
    SetCluster(rer->work, 100, 100, 25);
    TestClusterColours(*rer, pic.image, 25, 0);
    ASSERT_NE(rer->clusterPlane.bits, nullptr);
    EXPECT_EQ(CountPixels(rer->clusterPlane), 21 * 21);
    EXPECT_TRUE(rer->clusterPlane.Get(15, 15));  // window corner 75, 75: the pixel is at 25, 25
    EXPECT_FALSE(rer->clusterPlane.Get(14, 15));
}

// A mask covering the whole zone between big / 2 and big leaves no outside
// pixel; one that misses the inner disc leaves no inside pixel.
struct EmptyZoneCase {
    const char* name;
    std::function<bool(int32_t, int32_t)> red;
};

class TestClusterColoursEmptyZoneTest : public ::testing::TestWithParam<EmptyZoneCase> {};

TEST_P(TestClusterColoursEmptyZoneTest, FailsWithBit2AndReleasesTheWindow) {
    const EyePicture pic(AV_RGB, AV_PixelInt);
    auto rer = PrepareCandidatePass(pic.image, AV_RGB, 0, GetParam().red);
    SetCluster(rer->work, 100, 100, 15);
    EXPECT_EQ(TestClusterColours(*rer, pic.image, 0, 0), kColourNoInsideOrOutside);
    EXPECT_EQ(rer->winColour.data, nullptr);
    EXPECT_EQ(rer->clusterPlane.bits, nullptr);
}

INSTANTIATE_TEST_SUITE_P(
    RedEye, TestClusterColoursEmptyZoneTest,
    ::testing::Values(EmptyZoneCase{"NoOutsidePixel",
                                    [](int32_t y, int32_t x) { return std::hypot(y - 100, x - 100) <= 16; }},
                      EmptyZoneCase{"NoInsidePixel",
                                    [](int32_t y, int32_t x) {
                                        const double d = std::hypot(y - 100, x - 100);
                                        return d > 8 && d <= 10;
                                    }}),
    [](const ::testing::TestParamInfo<EmptyZoneCase>& info) { return std::string(info.param.name); });

TEST(TestClusterColours, WindowOutsideTheImageGives77) {
    const EyePicture pic(AV_RGB, AV_PixelInt);
    auto rer = pic.Object(AV_RGB, 0);
    SetCluster(rer->work, 5, 100, 15);
    EXPECT_EQ(TestClusterColours(*rer, pic.image, 0, 0), kColourWindowOutside);
    EXPECT_STREQ(rer->errorText, "Img.-window outside image boundary (row -10-20, col 85-115)");
    EXPECT_EQ(rer->winColour.data, nullptr);
    EXPECT_EQ(rer->clusterPlane.bits, nullptr);
}

// A window on the image's last row: the outer ring is cut there and its
// bottom line read on that row.
TEST(TestClusterColours, OuterRingIsCutAtTheImageBorder) {
    SyntheticEye eye;
    eye.row = 184;
    AE_Image image;
    std::vector<uint8_t> pixels;
    PaintTestImage(image, pixels, 200, 200, AV_RGB, AV_PixelInt, [&](int32_t y, int32_t x) {
        return y == 199 ? Rgb{10, 10, 10} : eye.At(y, x);  // a dark last row
    });
    auto rer =
        PrepareCandidatePass(image, AV_RGB, 0, [&](int32_t y, int32_t x) { return eye.InPupil(y, x); });
    SetCluster(rer->work, 184, 100, 15);
    TestClusterColours(*rer, image, 0, 0);
    // Ring rows 154 and 199 from column 70 to 130, columns 70 and 130 between:
    // 61 + 61 + 2 x 44 pixels, of which the 61 of the last row are dark.
    EXPECT_FLOAT_EQ(rer->work.ringDarkFraction, 61.0f / 210.0f);
}

TEST(TestClusterColours, MissingLineBufferThrowsAndReleasesTheWindow) {
    const EyePicture pic(AV_RGB, AV_PixelInt);
    auto rer = pic.Object(AV_RGB, 0);
    ScopedRedEyeAllocationFailure fail(2);  // window, cluster plane, then the line buffer
    try {
        TestClusterColours(*rer, pic.image, 0, 0);
        FAIL() << "no exception";
    } catch (const CAE_RERMemoryException& e) {
        EXPECT_STREQ(e.Message(),
                     "CAE_RERMemoryException: out of memory allocating unsigned int buffer of dimension 183");
    }
    EXPECT_EQ(rer->winColour.data, nullptr);
    EXPECT_EQ(rer->clusterPlane.bits, nullptr);
}

}  // namespace
