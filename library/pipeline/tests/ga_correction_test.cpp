/*
 * Checks CAE_GaCorrection's grain tables and GaStep, which adds grain from three 128 x 128 byte
 * tables to an image whose pendingSteps has the grain bit. SetStrengths sets the amplitude to 10 x
 * strength and rebuilds the tables only when the strength changes. GaStep clears the pending bit,
 * sets the done bit and offsets each colour byte by its table entry minus 128, repeating every 128
 * pixels. Further tests keep the result equal across thread counts, layouts, kernel paths and byte
 * orders, and keep monochrome images grey.
 */
#include "pipeline/ga_correction.h"

#include <gtest/gtest.h>

#include <opencv2/core/utility.hpp>

#include <algorithm>
#include <array>
#include <cstring>
#include <memory>
#include <vector>

#include "analysis/grain_tables.h"
#include "analysis/noise_tile.h"
#include "pipeline/correction_steps.h"
#include "pipeline/engine_image.h"
#include "pipeline/image_buffers.h"
#include "pipeline/image_view.h"
#include "pipeline/step_masks.h"

namespace {

TEST(GaCorrection, GrainTablesFollowTheStrength) {
    for (int redFirst : {0, 1}) {
        auto ga = std::make_unique<CAE_GaCorrection>(redFirst, 0);
        ASSERT_NE(ga->GrainTable(0), nullptr);
        // Table 0 is 16-byte aligned, and a new object's tables match amplitude 2.5.
        EXPECT_EQ(reinterpret_cast<uintptr_t>(ga->GrainTable(0)) % 16, 0u);
        std::vector<uint8_t> expected(kGrainTableBytes);
        BuildGrainTables(expected.data(), redFirst, 2.5, 2.5, GrainScaling::ProductFirst);
        EXPECT_EQ(std::memcmp(ga->GrainTable(0), expected.data(), kGrainTableBytes), 0);

        ga->SetStrengths(0.8);
        EXPECT_EQ(ga->lumaAmplitude, 8.0);
        BuildGrainTables(expected.data(), redFirst, 8.0, 8.0, GrainScaling::ProductFirst);
        EXPECT_EQ(std::memcmp(ga->GrainTable(0), expected.data(), kGrainTableBytes), 0);

        ga->SetStrengths(0.0);
        // At strength 0 every entry is 128, which adds nothing to a pixel.
        for (int k = 0; k < 3; ++k)
            for (int i = 0; i < 128 * 128; ++i) ASSERT_EQ(ga->GrainTable(k)[i], 128);
    }
}

// Grain entries straight from the rule, multiplying the tile deviation by
// the amplitude before dividing by 25: at 0.725 this differs from scaling
// the amplitude first in a few entries.
TEST(GaCorrection, GrainEntriesMultiplyBeforeDividing) {
    // Reference: three deviations read from the noise tile at offsets 0, 5461 and 10922 are scaled
    // as Y, U and V and turned into R, G and B bytes.
    auto ga = std::make_unique<CAE_GaCorrection>(1, 0);
    ga->SetStrengths(0.725);
    const double a = 10.0 * 0.725;
    auto pixel = [](double y, double u, double v) {
        // int(value + 0.5) truncates toward zero, so 3.6 gives 4 but -3.6 gives -3; then 128 is
        // added and the result clamped to 0..255.
        auto byte = [](double value) { return std::clamp(int(value + 0.5) + 128, 0, 255); };
        // The JPEG YCbCr-to-RGB coefficients.
        return std::array<int, 3>{byte(y + 1.402 * v), byte(y - 0.344136 * u - 0.714136 * v),
                                  byte(y + 1.772 * u)};
    };
    int scaledFirstDiffers = 0;
    for (int b = 0; b < kNoiseTileBytes; ++b) {
        const int dy = kNoiseTile[b] - 128;
        const int du = kNoiseTile[(b + 5461) % kNoiseTileBytes] - 128;
        const int dv = kNoiseTile[(b + 10922) % kNoiseTileBytes] - 128;
        // dy * a / 25 multiplies first: (dy x 7.25) / 25.
        const auto expected = pixel(dy * a / 25, du * a / 25, dv * a / 25);
        for (int k = 0; k < 3; ++k) ASSERT_EQ(ga->GrainTable(k)[b], expected[size_t(k)]) << b << " " << k;
        const double s = a / 25;
        scaledFirstDiffers += pixel(dy * s, du * s, dv * s) != expected;
    }
    // The strength is one where the two orders round apart.
    EXPECT_GT(scaledFirstDiffers, 0);
}

TEST(GaCorrection, SameStrengthRebuildsNothing) {
    auto ga = std::make_unique<CAE_GaCorrection>(1, 0);
    ga->SetStrengths(0.3);
    // tableBuilds counts rebuilds, so an equal strength, or one 0.00005 away, must not add one.
    const int builds = ga->tableBuilds;
    ga->SetStrengths(0.3);
    ga->SetStrengths(0.30005);
    EXPECT_EQ(ga->tableBuilds, builds);
    ga->SetStrengths(0.4);
    EXPECT_EQ(ga->tableBuilds, builds + 1);
}

// An image in the caller's layout with grain pending.
struct GrainImage {
    std::unique_ptr<AE_Image> img{new AE_Image()};
    // Grey 128 everywhere, grain pending and monochrome 0 so each channel gets its own grain; no
    // alpha plane.
    GrainImage(int w, int h, int32_t order = AV_RGB, int32_t interleave = AV_PixelInt) {
        EXPECT_EQ(AllocateImagePixels(*img, w, h, order, interleave, false), 0);
        std::memset(img->data, 128, size_t(img->dataSize));
        img->pendingSteps = kPendingGrain;
        img->monochrome = 0;
    }
    ~GrainImage() { FreeImagePixels(*img); }
    // In pixel-interleaved layouts c counts bytes after a leading alpha byte when AlphaPlacement
    // is 2, so c = 3 or -1 reaches a trailing or leading alpha byte; other layouts read channel
    // c's line.
    uint8_t At(int x, int y, int c) const {
        const ImageView v = PixelsOf(*img);
        const int first = AE_Image::AlphaPlacement(img->colorOrder) == 2 ? 1 : 0;
        if (img->interleave == AV_PixelInt) return v.Row(y, 0)[int64_t(x) * v.Step() + first + c];
        return v.Row(y, c)[x];
    }
    std::vector<uint8_t> Bytes() const { return {img->data, img->data + img->dataSize}; }
};

TEST(GaStep, FlatGreyVariesWithTheTilePeriod) {
    CAE_GaCorrection ga(1, AV_PixelInt);
    ga.SetStrengths(0.5);
    GrainImage im(300, 260);
    ASSERT_EQ(GaStep(ga, *im.img), 0);
    EXPECT_EQ(im.img->pendingSteps & kPendingGrain, 0);
    EXPECT_NE(im.img->doneMask & kDoneGrain, 0u);
    int changed = 0;
    // The region is the largest where x + 128 < 300 and y + 128 < 260, so each value can be
    // compared one period right and down.
    for (int y = 0; y < 132; ++y)
        for (int x = 0; x < 172; ++x)
            for (int c = 0; c < 3; ++c) {
                const uint8_t v = im.At(x, y, c);
                changed += v != 128;
                ASSERT_EQ(im.At(x + 128, y, c), v);
                ASSERT_EQ(im.At(x, y + 128, c), v);
                ASSERT_EQ(int(v),
                          std::clamp(128 + ga.GrainTable(c)[(y % 128) * 128 + x % 128] - 128, 0, 255));
            }
    // More than 132 x 172 of the 3 x 132 x 172 samples, that is over a third, must move off 128.
    EXPECT_GT(changed, 132 * 172);
}

// Bands of rows run in parallel: one thread and four give the same bytes,
// with the work lines of pixel-interleaved rows and in place for planes.
TEST(GaStep, ThreadCountDoesNotChangeTheResult) {
    const int threads = cv::getNumThreads();
    for (int32_t interleave : {AV_PixelInt, AV_PlaneInt}) {
        // Pixel-interleaved runs use four-byte BGRA so each pixel holds an alpha byte; planar runs
        // use BGR.
        const int32_t order = interleave == AV_PixelInt ? AV_BGRA : AV_BGR;
        GrainImage one(150, 200, order, interleave), many(150, 200, order, interleave);
        for (int64_t i = 0; i < one.img->dataSize; ++i)
            one.img->data[i] = many.img->data[i] = uint8_t(i * 7 % 251);
        const std::vector<uint8_t> before = one.Bytes();
        CAE_GaCorrection ga(0, interleave);
        ga.SetStrengths(1.0);
        cv::setNumThreads(1);
        ASSERT_EQ(GaStep(ga, *one.img), 0);
        cv::setNumThreads(4);
        ASSERT_EQ(GaStep(ga, *many.img), 0);
        cv::setNumThreads(threads);
        EXPECT_NE(one.Bytes(), before);
        EXPECT_EQ(one.Bytes(), many.Bytes()) << "interleave " << interleave;
    }
}

TEST(GaStep, MonochromeImageStaysGrey) {
    CAE_GaCorrection ga(0, AV_PixelInt);
    GrainImage im(64, 40, AV_BGR);
    // monochrome 1 must give equal grain on all three channels.
    im.img->monochrome = 1;
    ASSERT_EQ(GaStep(ga, *im.img), 0);
    for (int y = 0; y < 40; ++y)
        for (int x = 0; x < 64; ++x) {
            ASSERT_EQ(im.At(x, y, 0), im.At(x, y, 1));
            ASSERT_EQ(im.At(x, y, 2), im.At(x, y, 1));
        }
}

TEST(GaStep, ZeroStrengthAndShortImagesStayUnchanged) {
    CAE_GaCorrection ga(1, AV_PixelInt);
    ga.SetStrengths(0.0);
    GrainImage flat(64, 40);
    ASSERT_EQ(GaStep(ga, *flat.img), 0);
    EXPECT_EQ(flat.Bytes(), std::vector<uint8_t>(flat.Bytes().size(), 128));
    ga.SetStrengths(1.0);
    GrainImage shortImage(64, 24);
    // Height 24 stays unchanged: the pending bit is still cleared, but the done bit stays unset.
    ASSERT_EQ(GaStep(ga, *shortImage.img), 0);
    EXPECT_EQ(shortImage.Bytes(), std::vector<uint8_t>(shortImage.Bytes().size(), 128));
    EXPECT_EQ(shortImage.img->pendingSteps & kPendingGrain, 0);
    EXPECT_EQ(shortImage.img->doneMask & kDoneGrain, 0u);
}

// Every layout receives the same grain per colour; an alpha byte stays; the
// scalar reference gives the same bytes as the vector form.
struct GrainLayoutCase {
    const char* name;
    int32_t order;
    int32_t interleave;
    KernelPath path;
};

class GaStepLayouts : public ::testing::TestWithParam<GrainLayoutCase> {};

TEST_P(GaStepLayouts, MatchPixelInterleavedRgb) {
    const GrainLayoutCase& c = GetParam();
    CAE_GaCorrection reference(1, AV_PixelInt);
    reference.SetStrengths(0.9);
    GrainImage expected(150, 30);
    ASSERT_EQ(GaStep(reference, *expected.img), 0);
    // BGR orders take red-first 0 and read their channels reversed below, so grain follows colour
    // rather than byte position.
    const bool bgr = c.order == AV_BGR || c.order == AV_BGRA || c.order == AV_ABGR;
    CAE_GaCorrection ga(bgr ? 0 : 1, c.interleave);
    ga.SetStrengths(0.9);
    ga.kernelPath = c.path;
    GrainImage im(150, 30, c.order, c.interleave);
    ASSERT_EQ(GaStep(ga, *im.img), 0);
    const int alpha = AE_Image::AlphaPlacement(c.order);
    for (int y = 0; y < 30; ++y)
        for (int x = 0; x < 150; ++x) {
            for (int ch = 0; ch < 3; ++ch) ASSERT_EQ(im.At(x, y, bgr ? 2 - ch : ch), expected.At(x, y, ch));
            if (alpha != 0) {
                // Alpha bytes keep the 128 fill.
                ASSERT_EQ(im.At(x, y, alpha == 1 ? 3 : -1), 128);
            }
        }
}

INSTANTIATE_TEST_SUITE_P(
    Layouts, GaStepLayouts,
    ::testing::Values(GrainLayoutCase{"RgbScalar", AV_RGB, AV_PixelInt, KernelPath::Scalar},
                      GrainLayoutCase{"RgbVector128", AV_RGB, AV_PixelInt, KernelPath::Vector},
                      GrainLayoutCase{"Bgr", AV_BGR, AV_PixelInt, KernelPath::Wide},
                      GrainLayoutCase{"RgbLines", AV_RGB, AV_LineInt, KernelPath::Wide},
                      GrainLayoutCase{"RgbPlanes", AV_RGB, AV_PlaneInt, KernelPath::Wide},
                      GrainLayoutCase{"Rgba", AV_RGBA, AV_PixelInt, KernelPath::Wide},
                      GrainLayoutCase{"Abgr", AV_ABGR, AV_PixelInt, KernelPath::Wide}),
    [](const ::testing::TestParamInfo<GrainLayoutCase>& info) { return info.param.name; });

}  // namespace
