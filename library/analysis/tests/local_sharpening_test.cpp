/*
 * Runs CAE_Sharpening::ProcessLocal on whole SharpeningTestImage pictures and checks the visible
 * rules. Images are sharpened only from 480 x 480 up or after a resize, and the pending bit is
 * cleared either way. Very dark areas become their rounded 3x3 means, areas between the two limits
 * stay, and edges gain contrast with grey kept grey. Exif sharpness 2 halves the strength. The
 * bytes do not depend on thread count, plane layout or kernel path, and a fourth alpha byte is
 * kept.
 */
#include <gtest/gtest.h>
#include <opencv2/core/utility.hpp>

#include <memory>
#include <random>
#include <vector>

#include "analysis/sharpening.h"
#include "analysis/tests/sharpening_test_image.h"
#include "pipeline/step_masks.h"

namespace {

// Textured mid-grey image: every inner pixel is bright enough to sharpen.
void FillTexture(SharpeningTestImage& t, uint32_t seed) {
    std::mt19937 rng(seed);
    for (int32_t y = 0; y < int32_t(t.img.height); ++y)
        for (int32_t x = 0; x < int32_t(t.img.width); ++x) {
            // Channels of base + 20, base and base - 10 keep every byte between 90 and 179.
            const int base = 100 + int(rng() % 60);
            t.Set(x, y, uint8_t(base + 20), uint8_t(base), uint8_t(base - 10));
        }
}

struct SizeCase {
    const char* name;
    int32_t width;
    int32_t height;
    uint32_t doneMask;
    // Whether the call should alter the pixels and set the done bit.
    bool changes;
};

class LocalSharpeningSize : public ::testing::TestWithParam<SizeCase> {};

// Images below 480 x 480 are sharpened only after a resize.
TEST_P(LocalSharpeningSize, SizeRule) {
    const SizeCase& p = GetParam();
    auto s = std::make_unique<CAE_Sharpening>(1, 0);
    SharpeningTestImage t(p.width, p.height);
    FillTexture(t, 7);
    t.img.doneMask = p.doneMask;
    // The pending bit is set first, so its clearing is seen even when the image is skipped.
    t.img.pendingSteps = kPendingLocalSharpening;
    const std::vector<uint8_t> before = t.pixels;
    ASSERT_EQ(s->ProcessLocal(t.img), 0);
    EXPECT_EQ(t.pixels != before, p.changes);
    EXPECT_EQ(t.img.pendingSteps & kPendingLocalSharpening, 0);
    EXPECT_EQ((t.img.doneMask & kDoneLocalSharpening) != 0, p.changes);
}

// 640 x 400 and 479 x 640 each have one side below 480, so they are skipped unless already
// resized.
INSTANTIATE_TEST_SUITE_P(Rows, LocalSharpeningSize,
                         ::testing::Values(SizeCase{"Wide640x400", 640, 400, 0, false},
                                           SizeCase{"Square480", 480, 480, 0, true},
                                           SizeCase{"Wide640x400Resized", 640, 400, kDoneResized, true},
                                           SizeCase{"Narrow479x640", 479, 640, 0, false}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(LocalSharpening, DarkAreasBecomeTheirMeansAndUniformAreasStay) {
    auto s = std::make_unique<CAE_Sharpening>(1, 0);
    SharpeningTestImage t(480, 480);
    t.Fill(150, 140, 130);
    std::mt19937 rng(3);
    // A dark noisy patch (channel sums far below 36 x 3 ... 36) and a
    // mid-dark one between the two limits.
    for (int32_t y = 10; y < 40; ++y)
        for (int32_t x = 10; x < 40; ++x) {
            // v stays within 0..11, so every channel sum stays far below the lower limit.
            const uint8_t v = uint8_t(rng() % 12);
            t.Set(x, y, v, uint8_t(v / 2), uint8_t(v / 3));
        }
    for (int32_t y = 100; y < 130; ++y)
        for (int32_t x = 100; x < 130; ++x) t.Set(x, y, uint8_t(25 + rng() % 10), 30, 35);
    const std::vector<uint8_t> before = t.pixels;
    ASSERT_EQ(s->ProcessLocal(t.img), 0);
    auto in = [&](int32_t x, int32_t y, int n) {
        return int(before[(size_t(y) * 480 + size_t(x)) * 3 + size_t(n)]);
    };
    // Only pixels whose whole 3x3 window lies inside the 10..39 patch are checked.
    for (int32_t y = 12; y < 38; ++y)
        for (int32_t x = 12; x < 38; ++x)
            for (int n = 0; n < 3; ++n) {
                int sum = 0;
                for (int dy = -1; dy <= 1; ++dy)
                    for (int dx = -1; dx <= 1; ++dx) sum += in(x + dx, y + dy, n);
                // (sum * 2 + 9) / 18 is sum / 9 rounded half up; for example, a sum of 50 gives
                // 109 / 18 = 6.
                ASSERT_EQ(t.At(x, y)[n], (sum * 2 + 9) / 18) << x << "," << y;
            }
    for (int32_t y = 102; y < 128; ++y)
        for (int32_t x = 102; x < 128; ++x)
            for (int n = 0; n < 3; ++n) ASSERT_EQ(t.At(x, y)[n], in(x, y, n)) << "between the limits";
    // No neighbour differs, so the background keeps its value.
    for (int32_t y = 200; y < 300; ++y)
        for (int32_t x = 200; x < 300; ++x) ASSERT_EQ(t.At(x, y)[0], 150) << "uniform";
}

TEST(LocalSharpening, EdgeGetsMoreContrastWithHueKept) {
    auto s = std::make_unique<CAE_Sharpening>(1, 0);
    SharpeningTestImage t(480, 480);
    for (int32_t y = 0; y < 480; ++y)
        for (int32_t x = 0; x < 480; ++x) {
            // A vertical step of 12 lies between columns 239 and 240.
            const uint8_t v = x < 240 ? 120 : 132;
            t.Set(x, y, v, v, v);
        }
    ASSERT_EQ(s->ProcessLocal(t.img), 0);
    EXPECT_LT(t.At(239, 200)[0], 120);
    EXPECT_GT(t.At(240, 200)[0], 132);
    // Equal channels stay equal on both sides of the edge.
    EXPECT_EQ(t.At(239, 200)[0], t.At(239, 200)[1]);
    EXPECT_EQ(t.At(240, 200)[2], t.At(240, 200)[1]);
    EXPECT_EQ(t.At(0, 200)[0], 120);  // first column is not written
}

TEST(LocalSharpening, ExifSharpnessHalvesTheStrength) {
    auto s = std::make_unique<CAE_Sharpening>(1, 0);
    SharpeningTestImage t(480, 480);
    FillTexture(t, 9);
    // Exif sharpness 2 is recorded on the image as a factor of 0.5 and builds the tables at
    // strength 0.5.
    t.img.exif.Sharpness = 2;
    ASSERT_EQ(s->ProcessLocal(t.img), 0);
    EXPECT_DOUBLE_EQ(t.img.sharpeningFactor, 0.5);
    EXPECT_FLOAT_EQ(s->builtStrength, 0.5f);
}

// Bands of lines run in parallel; the bytes do not depend on their number,
// and the plane-interleaved layout gives the same picture.
TEST(LocalSharpening, ThreadCountAndLayoutDoNotChangeTheResult) {
    // The thread count is saved and restored after the runs, so later tests keep the global
    // setting.
    const int threads = cv::getNumThreads();
    SharpeningTestImage one(500, 490), many(500, 490);
    FillTexture(one, 5);
    FillTexture(many, 5);
    std::vector<uint8_t> planes(one.pixels.size());
    const size_t plane = 500 * 490;
    // The planar copy holds channel n in plane n and is taken before any processing, so after
    // processing it must match the interleaved result byte for byte.
    for (size_t i = 0; i < plane; ++i)
        for (size_t n = 0; n < 3; ++n) planes[n * plane + i] = one.pixels[i * 3 + n];
    AE_Image planar;
    planar.width = 500;
    planar.height = 490;
    planar.bytesPerLine = 500;
    planar.interleave = AV_PlaneInt;
    planar.data = planes.data();

    auto s = std::make_unique<CAE_Sharpening>(1, 0);
    cv::setNumThreads(1);
    ASSERT_EQ(s->ProcessLocal(one.img), 0);
    cv::setNumThreads(4);
    ASSERT_EQ(s->ProcessLocal(many.img), 0);
    // The planar image also runs on four threads.
    ASSERT_EQ(s->ProcessLocal(planar), 0);
    cv::setNumThreads(threads);
    EXPECT_EQ(one.pixels, many.pixels);
    for (size_t i = 0; i < plane; ++i)
        for (size_t n = 0; n < 3; ++n) ASSERT_EQ(planes[n * plane + i], one.pixels[i * 3 + n]) << i;
    planar.data = nullptr;
}

}  // namespace

namespace {

struct AlphaCase {
    const char* name;
    int32_t colorOrder;  // red first, alpha last or first
    // Index of the alpha byte within the four-byte pixel.
    int32_t alphaByte;
    KernelPath path;
};

class LocalSharpeningAlpha : public ::testing::TestWithParam<AlphaCase> {};

// Four-byte pixels get the colour bytes of the three-byte image and keep
// their alpha bytes, on either kernel path.
TEST_P(LocalSharpeningAlpha, ColoursAsThreeBytePixelsAlphaKept) {
    const AlphaCase& p = GetParam();
    const int32_t w = 499, h = 487;
    SharpeningTestImage three(w, h);
    FillTexture(three, 13);
    std::vector<uint8_t> four(size_t(w) * h * 4);
    // Colour bytes start one byte in when alpha comes first.
    const int32_t colour = p.alphaByte == 0 ? 1 : 0;
    for (size_t i = 0; i < size_t(w) * h; ++i) {
        // A varying alpha pattern shows any overwrite.
        four[i * 4 + size_t(p.alphaByte)] = uint8_t(i * 7);
        for (int n = 0; n < 3; ++n) four[i * 4 + size_t(colour + n)] = three.pixels[i * 3 + size_t(n)];
    }
    const std::vector<uint8_t> before = four;
    AE_Image img;
    img.width = uint64_t(w);
    img.height = uint64_t(h);
    img.bytesPerLine = uint64_t(w) * 4;
    img.colorOrder = p.colorOrder;
    img.interleave = AV_PixelInt;
    img.data = four.data();
    auto s = std::make_unique<CAE_Sharpening>(1, 0);
    // The three-byte image, processed on the same path, gives the expected colour bytes.
    ASSERT_EQ(s->ProcessLocal(three.img, p.path), 0);
    ASSERT_EQ(s->ProcessLocal(img, p.path), 0);
    img.data = nullptr;
    // This guards against a call that leaves the pixels untouched and would let the comparisons
    // pass trivially.
    EXPECT_NE(four, before);
    for (size_t i = 0; i < size_t(w) * h; ++i) {
        ASSERT_EQ(four[i * 4 + size_t(p.alphaByte)], before[i * 4 + size_t(p.alphaByte)]) << i;
        for (int n = 0; n < 3; ++n)
            ASSERT_EQ(four[i * 4 + size_t(colour + n)], three.pixels[i * 3 + size_t(n)]) << i << " " << n;
    }
}

INSTANTIATE_TEST_SUITE_P(Rows, LocalSharpeningAlpha,
                         ::testing::Values(AlphaCase{"AlphaLastScalar", AV_RGBA, 3, KernelPath::Scalar},
                                           AlphaCase{"AlphaLastWide", AV_RGBA, 3, KernelPath::Wide},
                                           AlphaCase{"AlphaFirstScalar", AV_ARGB, 0, KernelPath::Scalar},
                                           AlphaCase{"AlphaFirstWide", AV_ARGB, 0, KernelPath::Wide}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
