#include "redeye/refine_boundary.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <vector>

#include "red_eye_test_support.h"
#include "redeye/crack_chain.h"
#include "redeye/red_eye_exceptions.h"

namespace {

// A square cluster of 5 x 5 red pixels at rows and columns 20..24 of a 48 x 48
// image; its margin box is rows and columns 19..25.
struct Scene {
    AE_Image image;
    std::vector<uint8_t> pixels;
    AE_BitPlane red;
    AE_ClusterContour cluster;

    explicit Scene(const std::function<Rgb(int32_t, int32_t)>& colour,
                   const std::function<bool(int32_t, int32_t)>& extraRed = nullptr) {
        PaintTestImage(image, pixels, 48, 48, AV_RGB, AV_PixelInt, colour);
        DrawPlane(red, 48, 48, [&](int32_t y, int32_t x) {
            return (y >= 20 && y < 25 && x >= 20 && x < 25) || (extraRed && extraRed(y, x));
        });
        cluster.startCol = 1;  // margin-box co-ordinates of the first pixel
        cluster.startRow = 1;
        cluster.chain = {1, 1, 1, 1, 1, 0, 0, 0, 0, 0, 3, 3, 3, 3, 3, 2, 2, 2, 2, 2};
        cluster.maxRedCol = 3;  // the centre pixel (22, 22)
        cluster.maxRedRow = 3;
    }

    int Refine() { return RefineBoundary(image, red, 19, 25, 19, 25, cluster, AV_PixelInt, 0); }

    // The refined outline painted into a plane of the image's size.
    void Paint(AE_BitPlane& out) {
        AllocBitPlane(out, 48, 48);
        ClearBitPlane(out);
        PaintChain(out, cluster.chain, 0, 0, cluster.startCol, cluster.startRow, 48);
    }
};

constexpr Rgb kGrey = {128, 128, 128};

TEST(RefineBoundary, ClusterWithoutRedPixelsIsALogicError) {
    // The record claims a peak redness that no pixel of the grey picture has.
    Scene s([](int32_t, int32_t) { return kGrey; });
    s.cluster.maxRedness = 50;
    try {
        s.Refine();
        FAIL() << "no exception";
    } catch (const CAE_RERProgramLogicException& e) {
        EXPECT_STREQ(e.Message(),
                     "CAE_RERProgramLogicException: RefineBoundary: cluster has zero redness pixels");
    }
}

// Outward growth takes a pixel of 0.85 of the mean redness next to the seed
// (distance term a near 0) but not far out, where the threshold exceeds it.
TEST(RefineBoundary, ThresholdRisesWithTheDistanceFromTheSeed) {
    auto colour = [](int32_t y, int32_t x) {
        if (y >= 20 && y < 25 && x >= 20 && x < 25) return Rgb{200, 0, 0};  // redness 200
        if (x >= 17 && x < 28 && y == 22) return Rgb{170, 0, 0};            // 0.85 of the mean
        return kGrey;
    };
    Scene s(colour);
    s.cluster.maxRedness = 200;
    ASSERT_EQ(s.Refine(), 0);
    ASSERT_FALSE(s.cluster.chain.empty());
    AE_BitPlane out;
    s.Paint(out);
    // The work window is 22 pixels square.
    EXPECT_TRUE(out.Get(22, 25));  // a = 2 x 3 / 22: threshold 0.84 of the mean
    EXPECT_TRUE(out.Get(22, 19));
    EXPECT_FALSE(out.Get(22, 26));  // a = 2 x 4 / 22 > 0.35: threshold 0.87
    EXPECT_FALSE(out.Get(22, 18));
}

// A second cluster one pixel away: the growth never enters its neighbourhood.
TEST(RefineBoundary, GrowthStopsBeforeAnotherCluster) {
    auto other = [](int32_t y, int32_t x) { return y >= 20 && y < 25 && x == 27; };
    Scene s(
        [](int32_t y, int32_t x) {
            if (y >= 18 && y < 27 && x >= 18 && x < 30) return Rgb{200, 0, 0};
            return kGrey;
        },
        other);
    s.cluster.maxRedness = 200;
    ASSERT_EQ(s.Refine(), 0);
    ASSERT_FALSE(s.cluster.chain.empty());
    AE_BitPlane out;
    s.Paint(out);
    for (int32_t y = 19; y <= 25; ++y) {
        EXPECT_FALSE(out.Get(y, 26)) << y;
        EXPECT_FALSE(out.Get(y, 27)) << y;
    }
    for (int32_t y = 20; y < 25; ++y)
        for (int32_t x = 20; x < 25; ++x) EXPECT_TRUE(out.Get(y, x));
}

}  // namespace
