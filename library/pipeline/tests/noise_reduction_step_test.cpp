/*
 * Checks the noise-reduction step on 8-bit images from a caller's side. The Image helper builds
 * noisy grey or hard-edged pictures in several channel layouts. A CAE_NoiseReduction object is
 * then set up in one of two ways: SetStrengths followed by EstimateNoiseStep, or by writing
 * noiseProbability and effectiveStrength directly. After NoiseReductionStep runs, the tests judge
 * the result by pixel statistics, exact bytes, the pendingSteps and doneMask bits, and the
 * object's line buffers. Each image starts zeroed with only the noise-reduction bit pending, so
 * the step's own effect on those bits shows on its own.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <memory>
#include <random>
#include <vector>

#include "analysis/noise_estimation.h"
#include "analysis/noise_reduction.h"
#include "analysis/tests/kernel_test_data.h"
#include "pipeline/correction_steps.h"
#include "pipeline/engine_image.h"
#include "pipeline/image_buffers.h"
#include "pipeline/image_view.h"
#include "pipeline/step_masks.h"

namespace {

// A caller-layout image with its own pixels and noise reduction pending.
struct Image {
    // The destructor body runs before this member is destroyed, so FreeImagePixels releases the
    // pixels while the record still exists.
    std::unique_ptr<AE_Image> img{new AE_Image()};
    Image(int w, int h, int32_t order = AV_RGB, int32_t interleave = AV_PixelInt) {
        EXPECT_EQ(AllocateImagePixels(*img, w, h, order, interleave, false), 0);
        // Zeroing makes any byte that a test does not fill read 0, including a fourth byte in
        // four-byte orders.
        std::memset(img->data, 0, size_t(img->dataSize));
        img->pendingSteps = kPendingNoiseReduction;
        img->monochrome = 0;
    }
    ~Image() { FreeImagePixels(*img); }
    int Width() const { return int(img->width); }
    int Height() const { return int(img->height); }
    // Returns a reference into the image's own buffer, so tests both read and write samples
    // through it. `channel` counts colour channels only.
    uint8_t& At(int x, int y, int channel) const {
        const ImageView v = PixelsOf(*img);
        const int first =
            img->interleave == AV_PixelInt && AE_Image::AlphaPlacement(img->colorOrder) == 2 ? 1 : 0;
        // Pixel-interleaved data keeps all channels in row 0 of the view, Step() bytes per pixel
        // apart.
        if (img->interleave == AV_PixelInt) return v.Row(y, 0)[int64_t(x) * v.Step() + first + channel];
        // Line- and plane-interleaved data give each channel its own row, one byte per pixel.
        return v.Row(y, channel)[x];
    }
    template <class F>
    void Fill(F f) {
        for (int y = 0; y < Height(); ++y)
            for (int x = 0; x < Width(); ++x)
                for (int c = 0; c < 3; ++c) At(x, y, c) = f(x, y, c);
    }
    // Copies the whole allocation, padding included, so comparisons catch writes anywhere in the
    // buffer.
    std::vector<uint8_t> Bytes() const { return {img->data, img->data + img->dataSize}; }
    // Standard deviation of channel `c` over the pixels at least `margin`
    // from every edge.
    double Deviation(int c, int margin) const {
        double s = 0, q = 0, n = 0;
        for (int y = margin; y < Height() - margin; ++y)
            for (int x = margin; x < Width() - margin; ++x) {
                const double v = At(x, y, c);
                s += v;
                q += v * v;
                n += 1;
            }
        // Population deviation from the sums of values and squares. If the margin leaves no
        // pixels, n stays 0 and the result is NaN.
        return std::sqrt(q / n - (s / n) * (s / n));
    }
};

// Values are clamped before rounding, so lround never sees values outside 0..255.
uint8_t Clamp(double v) { return uint8_t(v < 0 ? 0 : (v > 255 ? 255 : std::lround(v))); }

// Grey 128 with Gaussian noise of deviation 8, the same in all channels when
// `grey` is set.
void FillNoisyGrey(Image& im, bool grey, unsigned seed = 5) {
    std::mt19937 rng(seed);
    // The fixed seed makes every run draw the same noise, so the deviation limits in the tests are
    // reproducible.
    std::normal_distribution<double> noise(0.0, 8.0);
    for (int y = 0; y < im.Height(); ++y)
        for (int x = 0; x < im.Width(); ++x) {
            const double n = noise(rng);
            // When `grey` is false, each channel draws its own value. The per-pixel draw `n` is
            // still taken, so the stream advances by four values per pixel either way.
            for (int c = 0; c < 3; ++c) im.At(x, y, c) = Clamp(128 + (grey ? n : noise(rng)));
        }
}

// The object for a fixed strength (NoiseRedMode 2), estimated on the image.
std::unique_ptr<CAE_NoiseReduction> FixedStrength(const Image& im, double strength) {
    // The first constructor argument is 0 for AV_BGR and 1 for other orders. The interleave is
    // passed through unchanged.
    auto noise =
        std::make_unique<CAE_NoiseReduction>(im.img->colorOrder == AV_BGR ? 0 : 1, im.img->interleave);
    // Estimation runs after the strengths are set, because it fills fields such as
    // effectiveStrength that the step later reads.
    noise->SetStrengths(strength, strength, 2);
    EstimateNoiseStep(*noise, *im.img);
    return noise;
}

TEST(NoiseReductionStep, FixedStrengthHalvesGaussianNoise) {
    Image im(160, 120);
    FillNoisyGrey(im, false);
    auto noise = FixedStrength(im, 1.0);
    // In mode 2 the estimated image does not change the requested strength.
    EXPECT_DOUBLE_EQ(noise->effectiveStrength, 1.0);
    double before[3];
    // Margin 0 measures every pixel, so edge pixels must be smoothed as well for the check to
    // pass.
    for (int c = 0; c < 3; ++c) before[c] = im.Deviation(c, 0);
    ASSERT_EQ(NoiseReductionStep(*noise, *im.img), 0);
    EXPECT_EQ(im.img->pendingSteps & kPendingNoiseReduction, 0);
    EXPECT_NE(im.img->doneMask & kDoneNoiseReduction, 0u);
    // With independent noise of deviation 8 per channel, each channel must drop below half its
    // measured starting deviation, about 4.
    for (int c = 0; c < 3; ++c) EXPECT_LT(im.Deviation(c, 0), before[c] / 2) << "channel " << c;
}

TEST(NoiseReductionStep, HardEdgeKeepsItsContrast) {
    Image im(160, 120);
    // A vertical step from 50 to 200 between columns 79 and 80, identical on every row and channel
    // and free of noise.
    im.Fill([](int x, int, int) { return uint8_t(x < 80 ? 50 : 200); });
    auto noise = FixedStrength(im, 1.0);
    ASSERT_EQ(NoiseReductionStep(*noise, *im.img), 0);
    for (int y = 0; y < im.Height(); ++y)
        for (int c = 0; c < 3; ++c) {
            // The pixels beside the edge keep their values exactly; the
            // 20-pixel means on either side keep the contrast (only the
            // fine grain is added).
            EXPECT_EQ(im.At(79, y, c), 50) << y;
            EXPECT_EQ(im.At(80, y, c), 200) << y;
            double left = 0, right = 0;
            for (int x = 0; x < 20; ++x) {
                left += im.At(60 + x, y, c) / 20.0;
                right += im.At(80 + x, y, c) / 20.0;
            }
            // The original contrast is 150. The step may lose at most 5 of it on average over the
            // 20 columns on each side.
            EXPECT_GE(right - left, 145.0) << y;
        }
}

TEST(NoiseReductionStep, MonochromeImageStaysGrey) {
    Image im(96, 64);
    FillNoisyGrey(im, true);
    // Set after filling and before estimation, so both EstimateNoiseStep and NoiseReductionStep
    // see the flag.
    im.img->monochrome = 1;
    auto noise = FixedStrength(im, 1.0);
    ASSERT_EQ(NoiseReductionStep(*noise, *im.img), 0);
    for (int y = 0; y < im.Height(); ++y)
        for (int x = 0; x < im.Width(); ++x) {
            // The input channels are equal pixel for pixel, so any difference afterwards comes
            // from the step treating channels separately despite the flag.
            ASSERT_EQ(im.At(x, y, 0), im.At(x, y, 1)) << x << "," << y;
            ASSERT_EQ(im.At(x, y, 2), im.At(x, y, 1)) << x << "," << y;
        }
}

TEST(NoiseReductionStep, ScalarReferenceGivesTheSameBytes) {
    // Runs the same data through each vector kernel path and through the scalar path, then
    // compares the bytes.
    for (const NamedKernelPath& form : VectorKernelPaths()) {
        Image vector(100, 60), scalar(100, 60);
        std::mt19937 rng(21);
        for (int64_t i = 0; i < vector.img->dataSize; ++i)
            vector.img->data[i] = uint8_t(rng() % 64 + (i / 900) * 8);
        std::memcpy(scalar.img->data, vector.img->data, size_t(vector.img->dataSize));
        // Each level reprocesses the output of the previous one in both images, so a difference at
        // any level carries forward and is caught.
        for (int level = 0; level < 4; ++level) {
            CAE_NoiseReduction a(1, AV_PixelInt), b(1, AV_PixelInt);
            a.kernelPath = form.path;
            b.kernelPath = KernelPath::Scalar;
            // Gives noiseProbability 0.45, 0.65, 0.85 and 1.05. The last level goes past 1.
            a.noiseProbability = b.noiseProbability = 0.45 + 0.2 * level;
            a.effectiveStrength = b.effectiveStrength = 0.9;
            ASSERT_EQ(NoiseReductionStep(a, *vector.img), 0);
            ASSERT_EQ(NoiseReductionStep(b, *scalar.img), 0);
            ASSERT_EQ(vector.Bytes(), scalar.Bytes()) << form.name << " level " << level;
        }
    }
}

// The result does not depend on how the caller's record lays out its
// channels; an alpha byte passes unchanged.
struct LayoutCase {
    const char* name;
    int32_t order;
    int32_t interleave;
};

class NoiseReductionLayouts : public ::testing::TestWithParam<LayoutCase> {};

TEST_P(NoiseReductionLayouts, MatchPixelInterleavedRgb) {
    Image reference(64, 40);
    FillNoisyGrey(reference, false, 9);
    // The reference is pixel-interleaved RGB with the same fixed probability and strength as the
    // layout under test. No estimation runs, so both objects get identical settings.
    CAE_NoiseReduction referenceNoise(1, AV_PixelInt);
    referenceNoise.noiseProbability = 0.6;
    referenceNoise.effectiveStrength = 0.8;
    const LayoutCase& c = GetParam();
    Image im(64, 40, c.order, c.interleave);
    // These orders store blue first, so channel `ch` of the tested image holds reference channel 2
    // - ch.
    const bool bgr = c.order == AV_BGR || c.order == AV_BGRA || c.order == AV_ABGR;
    im.Fill([&](int x, int y, int ch) { return reference.At(x, y, bgr ? 2 - ch : ch); });
    const int alpha = AE_Image::AlphaPlacement(c.order);
    if (alpha != 0) {
        for (int y = 0; y < im.Height(); ++y)
            for (int x = 0; x < im.Width(); ++x) im.At(x, y, alpha == 2 ? -1 : 3) = uint8_t(x * 3 + y);
    }
    // Same settings as the reference, but with the image's own order flag and interleave.
    CAE_NoiseReduction noise(bgr ? 0 : 1, c.interleave);
    noise.noiseProbability = 0.6;
    noise.effectiveStrength = 0.8;
    ASSERT_EQ(NoiseReductionStep(referenceNoise, *reference.img), 0);
    ASSERT_EQ(NoiseReductionStep(noise, *im.img), 0);
    for (int y = 0; y < im.Height(); ++y)
        for (int x = 0; x < im.Width(); ++x) {
            for (int ch = 0; ch < 3; ++ch) ASSERT_EQ(im.At(x, y, ch), reference.At(x, y, bgr ? 2 - ch : ch));
            if (alpha != 0) {
                // The alpha byte must come out exactly as written, so the step treats it as
                // neither a colour channel nor scratch space.
                ASSERT_EQ(im.At(x, y, alpha == 2 ? -1 : 3), uint8_t(x * 3 + y));
            }
        }
}

INSTANTIATE_TEST_SUITE_P(Layouts, NoiseReductionLayouts,
                         ::testing::Values(LayoutCase{"Bgr", AV_BGR, AV_PixelInt},
                                           LayoutCase{"RgbLines", AV_RGB, AV_LineInt},
                                           LayoutCase{"RgbPlanes", AV_RGB, AV_PlaneInt},
                                           LayoutCase{"Bgra", AV_BGRA, AV_PixelInt},
                                           LayoutCase{"Argb", AV_ARGB, AV_PixelInt}),
                         [](const ::testing::TestParamInfo<LayoutCase>& info) { return info.param.name; });

// Images the step leaves alone: it clears its pending bit, sets no done bit
// and returns 0.
struct SkipCase {
    const char* name;
    int width;
    int height;
    int32_t order;
    double strength;
};

class NoiseReductionSkips : public ::testing::TestWithParam<SkipCase> {};

TEST_P(NoiseReductionSkips, LeaveTheImageUnchanged) {
    const SkipCase& c = GetParam();
    Image im(c.width, c.height, c.order);
    std::mt19937 rng(3);
    // Random bytes in every position, padding included, so any write by the step changes the
    // comparison below.
    for (int64_t i = 0; i < im.img->dataSize; ++i) im.img->data[i] = uint8_t(rng());
    const std::vector<uint8_t> before = im.Bytes();
    CAE_NoiseReduction noise(1, AV_PixelInt);
    noise.effectiveStrength = c.strength;
    // Fixed so that each skip depends only on the case's size, order or strength.
    noise.noiseProbability = 0.5;
    EXPECT_EQ(NoiseReductionStep(noise, *im.img), 0);
    // Compared as whole buffers: a skipped step must not touch a single byte.
    EXPECT_EQ(im.Bytes(), before);
    EXPECT_EQ(im.img->pendingSteps & kPendingNoiseReduction, 0);
    EXPECT_EQ(im.img->doneMask & kDoneNoiseReduction, 0u);
}

INSTANTIATE_TEST_SUITE_P(Edges, NoiseReductionSkips,
                         ::testing::Values(SkipCase{"NoStrength", 64, 64, AV_RGB, 0.0009},
                                           SkipCase{"TwentyFourLines", 64, 24, AV_RGB, 1.0},
                                           SkipCase{"NarrowLines", 28, 64, AV_RGB, 1.0},
                                           SkipCase{"Grey", 64, 64, AV_Gray, 1.0},
                                           SkipCase{"Cmyk", 64, 64, AV_CMYK, 1.0}),
                         [](const ::testing::TestParamInfo<SkipCase>& info) { return info.param.name; });

TEST(NoiseReductionStep, WorkStorageFollowsThePaddedWidth) {
    Image a(40, 30), b(45, 30), c(50, 30);
    // One object is reused for three images to observe how its buffers follow the image width.
    CAE_NoiseReduction noise(1, AV_PixelInt);
    noise.effectiveStrength = 0.5;
    noise.noiseProbability = 0.5;
    ASSERT_EQ(NoiseReductionStep(noise, *a.img), 0);
    // Kept to show whether the 45-pixel image reuses the same storage.
    const uint8_t* first = noise.buffers.RingLine(0, 0);
    // 40 pixels give a line width of 48.
    EXPECT_EQ(noise.buffers.LineWidth(), 48);
    ASSERT_EQ(NoiseReductionStep(noise, *b.img), 0);
    // The same ring-line address means the 45-pixel run reuses the storage made for 40 pixels.
    EXPECT_EQ(noise.buffers.RingLine(0, 0), first);
    ASSERT_EQ(NoiseReductionStep(noise, *c.img), 0);
    // 50 pixels need 64. The expected widths 48, 48 and 64 match rounding the width up to a
    // multiple of 16.
    EXPECT_EQ(noise.buffers.LineWidth(), 64);
}

}  // namespace
