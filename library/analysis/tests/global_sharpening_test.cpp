/*
 * Tests CAE_Sharpening::ProcessGlobal on in-memory test images. A soft vertical edge must gain
 * contrast, with the dark side moving more and flat areas untouched. A flat image and zero
 * strength must leave every byte unchanged. The smoothing kernel size must follow the megapixel
 * count and resize factor. Thread count and kernel path must not change the output. A sharpening
 * factor of 0 must halve the strength, and RGB, BGR and four-byte layouts must produce matching
 * pixels.
 */
#include <gtest/gtest.h>

#include <opencv2/core/utility.hpp>

#include <memory>
#include <random>
#include <vector>

#include "analysis/sharpening.h"
#include "analysis/tests/kernel_test_data.h"
#include "analysis/tests/sharpening_test_image.h"

namespace {

std::unique_ptr<CAE_Sharpening> Sharpening(float global, int32_t redFirst = 1) {
    // Only the second strength varies between tests; redFirst is 0 only for the BGR image.
    auto s = std::make_unique<CAE_Sharpening>(redFirst, 0);
    s->SetStrengths(0.5f, global);
    return s;
}

// A soft vertical edge from 100 to 140 with one column of 120 between.
void FillSoftEdge(SharpeningTestImage& t) {
    for (int32_t y = 0; y < int32_t(t.img.height); ++y)
        for (int32_t x = 0; x < int32_t(t.img.width); ++x) {
            // Columns below 30 are 100, column 30 is 120, and columns above 30 are 140.
            const int v = x < 30 ? 100 : (x > 30 ? 140 : 120);
            t.Set(x, y, uint8_t(v), uint8_t(v), uint8_t(v));
        }
}

TEST(GlobalSharpening, SoftEdgeGainsContrastDarkSideMore) {
    auto s = Sharpening(0.5f);
    SharpeningTestImage t(64, 40);
    FillSoftEdge(t);
    ASSERT_EQ(s->ProcessGlobal(t.img), 0);
    // Strength 0.5 x 12 = 6: the folded table gives +23 for a difference of
    // +20 and -39 for -20.
    EXPECT_EQ(s->scaledKey, 6144);
    // The curve is indexed by the difference plus 128, so entry 148 holds the output for +20.
    EXPECT_EQ(s->scaledCurve[128 + 20], 128 + 23);
    EXPECT_EQ(s->scaledCurve[128 - 20], 128 - 39);
    int low = 255, high = 0;
    for (int32_t x = 0; x < 64; ++x) {
        low = std::min<int>(low, t.At(x, 20)[0]);
        high = std::max<int>(high, t.At(x, 20)[0]);
    }
    EXPECT_LT(low, 100);
    EXPECT_GT(high, 140);
    EXPECT_GT(100 - low, high - 140);  // darkening answers 819 / 491 stronger
    EXPECT_EQ(t.At(5, 20)[0], 100);    // far from the edge nothing changes
    EXPECT_EQ(t.At(60, 20)[0], 140);
    // The input is grey, so the red and blue bytes of the edge pixel must match.
    EXPECT_EQ(t.At(31, 20)[0], t.At(31, 20)[2]);  // all channels move together
}

struct NeutralCase {
    const char* name;
    float global;
    bool flat;
};

class GlobalSharpeningNeutral : public ::testing::TestWithParam<NeutralCase> {};

TEST_P(GlobalSharpeningNeutral, ImageUnchanged) {
    auto s = Sharpening(GetParam().global);
    SharpeningTestImage t(50, 30);
    if (GetParam().flat)
        t.Fill(90, 120, 200);
    else
        FillSoftEdge(t);
    const std::vector<uint8_t> before = t.pixels;
    EXPECT_EQ(s->ProcessGlobal(t.img), 0);
    EXPECT_EQ(t.pixels, before);
}

INSTANTIATE_TEST_SUITE_P(Rows, GlobalSharpeningNeutral,
                         ::testing::Values(NeutralCase{"FlatImage", 1.0f, true},
                                           NeutralCase{"StrengthZero", 0.0f, false}),
                         [](const auto& info) { return std::string(info.param.name); });

struct BlurCase {
    const char* name;
    double megapixels;
    double scale;
    int32_t taps;
};

class GlobalSharpeningBlur : public ::testing::TestWithParam<BlurCase> {};

TEST_P(GlobalSharpeningBlur, KernelSizeFollowsSizeAndScale) {
    const BlurCase& p = GetParam();
    auto s = Sharpening(0.5f);
    SharpeningTestImage t(40, 40);
    t.img.inputMegapixels = p.megapixels;
    t.img.resizeFactorX = t.img.resizeFactorY = p.scale;
    FillSoftEdge(t);
    ASSERT_EQ(s->ProcessGlobal(t.img), 0);
    // With no resize information (-1) the kernel has 5 taps, 1 to 12 megapixels give 9, and 100
    // megapixels give 25.
    EXPECT_EQ(s->kernelTaps, p.taps);
    int sum = 0;
    for (int i = 0; i < kSmoothingTaps; ++i) sum += s->smoothingKernel[i];
    // The weights sum to 256, so the fixed-point kernel has a gain of exactly one and does not
    // shift flat areas.
    EXPECT_EQ(sum, 256);
}

INSTANTIATE_TEST_SUITE_P(Rows, GlobalSharpeningBlur,
                         ::testing::Values(BlurCase{"NoResizeInformation", -1.0, -1.0, 5},
                                           BlurCase{"OneMegapixel", 1.0, 1.0, 9},
                                           BlurCase{"TwelveMegapixels", 12.0, 1.0, 9},
                                           BlurCase{"HundredMegapixels", 100.0, 1.0, 25}),
                         [](const auto& info) { return std::string(info.param.name); });

// Bands cut where the ring of each blur size reaches across them: one band
// and several give the same bytes, on every vector form and the scalar
// reference.
TEST_P(GlobalSharpeningBlur, ThreadCountAndPathDoNotChangeTheResult) {
    const BlurCase& p = GetParam();
    // The global thread count is saved here and restored after the loop.
    const int threads = cv::getNumThreads();
    // Seeding with the tap count gives each row its own image, with values from 80 to 175.
    std::mt19937 rng(p.taps);
    SharpeningTestImage one(70, 150);
    for (auto& v : one.pixels) v = uint8_t(rng() % 96 + 80);
    one.img.inputMegapixels = p.megapixels;
    one.img.resizeFactorX = one.img.resizeFactorY = p.scale;
    // The reference output is the scalar path on a single thread.
    cv::setNumThreads(1);
    ASSERT_EQ(Sharpening(0.8f)->ProcessGlobal(one.img, KernelPath::Scalar), 0);
    std::vector<NamedKernelPath> forms = VectorKernelPaths();
    forms.push_back({"scalar", KernelPath::Scalar});
    for (const NamedKernelPath& form : forms) {
        SharpeningTestImage many(70, 150);
        // The same seed reproduces exactly the pixels of the reference image.
        std::mt19937 same(p.taps);
        for (auto& v : many.pixels) v = uint8_t(same() % 96 + 80);
        many.img.inputMegapixels = p.megapixels;
        many.img.resizeFactorX = many.img.resizeFactorY = p.scale;
        // Four threads split the image into bands, so any error at a band border shows up as a
        // byte difference.
        cv::setNumThreads(4);
        auto s = Sharpening(0.8f);
        ASSERT_EQ(s->ProcessGlobal(many.img, form.path), 0);
        EXPECT_EQ(s->kernelTaps, p.taps);
        EXPECT_EQ(many.pixels, one.pixels) << form.name;
    }
    cv::setNumThreads(threads);
}

TEST(GlobalSharpening, WeakenedSharpeningFactorHalvesTheStrength) {
    auto s = Sharpening(0.5f);
    SharpeningTestImage t(40, 40);
    FillSoftEdge(t);
    // A sharpening factor of 0 halves the key, from 6144 to 3072.
    t.img.sharpeningFactor = 0.0;
    ASSERT_EQ(s->ProcessGlobal(t.img), 0);
    EXPECT_EQ(s->scaledKey, 3072);
}

// Colour orders 0 and 1 with the same colours, with and without an alpha
// byte in front or behind, and the scalar and vector paths give one picture.
TEST(GlobalSharpening, LayoutsAndPathsAgree) {
    std::mt19937 rng(11);
    // Format 8 holds four bytes per pixel, filled below with a constant 77 first, then red, green
    // and blue.
    SharpeningTestImage rgb(70, 33, AV_RGB), bgr(70, 33, AV_BGR), argb(70, 33, 8), scalar(70, 33, AV_RGB);
    for (int32_t y = 0; y < 33; ++y)
        for (int32_t x = 0; x < 70; ++x) {
            const uint8_t r = uint8_t(rng()), g = uint8_t(rng()), b = uint8_t(rng());
            rgb.Set(x, y, r, g, b);
            scalar.Set(x, y, r, g, b);
            bgr.Set(x, y, b, g, r);
            uint8_t* p = argb.At(x, y);
            p[0] = 77;
            p[1] = r;
            p[2] = g;
            p[3] = b;
        }
    ASSERT_EQ(Sharpening(0.7f, 1)->ProcessGlobal(rgb.img), 0);
    ASSERT_EQ(Sharpening(0.7f, 1)->ProcessGlobal(scalar.img, KernelPath::Scalar), 0);
    // The BGR image needs redFirst 0 so that its channels are read in their own order.
    ASSERT_EQ(Sharpening(0.7f, 0)->ProcessGlobal(bgr.img), 0);
    ASSERT_EQ(Sharpening(0.7f, 1)->ProcessGlobal(argb.img), 0);
    EXPECT_EQ(rgb.pixels, scalar.pixels);
    for (int32_t y = 0; y < 33; ++y)
        for (int32_t x = 0; x < 70; ++x) {
            ASSERT_EQ(rgb.At(x, y)[0], bgr.At(x, y)[2]);
            ASSERT_EQ(rgb.At(x, y)[2], bgr.At(x, y)[0]);
            // The leading byte must come through untouched, and the colour bytes after it must
            // equal the RGB result.
            ASSERT_EQ(argb.At(x, y)[0], 77);
            ASSERT_EQ(argb.At(x, y)[1], rgb.At(x, y)[0]);
            ASSERT_EQ(argb.At(x, y)[3], rgb.At(x, y)[2]);
        }
}

}  // namespace
