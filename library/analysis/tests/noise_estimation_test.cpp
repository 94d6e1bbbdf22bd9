// Noise-strength estimation: the block grid, the block measure, the
// histogram features, the strength rule and the estimation as a whole on
// synthetic images with and without added noise.
#include "analysis/noise_estimation.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <functional>
#include <memory>
#include <random>

#include "analysis/noise_reduction.h"
#include "pipeline/engine_image.h"
#include "pipeline/image_buffers.h"
#include "pipeline/image_view.h"
#include "pipeline/step_masks.h"

namespace {

// A pixel-interleaved RGB engine image with its own buffer.
struct Picture {
    // The pixels are allocated with AllocateImagePixels and released in the destructor. Gradient
    // returns a Picture by value, which depends on C++17 guaranteed elision: the user-declared
    // destructor suppresses an implicit move, and the unique_ptr member blocks copying.
    std::unique_ptr<AE_Image> img{new AE_Image()};
    // f(x, y, c) gives channel c in R, G, B order. Each result is clamped to 0..255 and stored at
    // y * bytesPerLine + x * 3 + c.
    Picture(int w, int h, const std::function<int(int, int, int)>& f) {
        EXPECT_EQ(AllocateImagePixels(*img, w, h, AV_RGB, AV_PixelInt, false), 0);
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x)
                for (int c = 0; c < 3; ++c) {
                    const int v = f(x, y, c);
                    img->data[y * img->bytesPerLine + x * 3 + c] = uint8_t(v < 0 ? 0 : (v > 255 ? 255 : v));
                }
        img->monochrome = 0;
    }
    ~Picture() { FreeImagePixels(*img); }
};

// A smooth colour gradient, optionally with Gaussian noise of the given
// deviation added to each sample.
Picture Gradient(int w, int h, double sigma, uint32_t seed = 1) {
    // The fixed seed makes the noise repeatable: two gradients with the same seed differ only in
    // sigma. One generator is shared by every sample in fill order.
    std::mt19937 rng(seed);
    std::normal_distribution<double> noise(0.0, sigma);
    return Picture(w, h, [&](int x, int y, int c) {
        // Without noise, values run from 60 up to below 60 + 30 + 20 + 30 = 140, so no sample
        // clips. Noise is drawn only when sigma > 0.
        const double base = 60.0 + 30.0 * x / w + 20.0 * y / h + 15.0 * c;
        return int(std::lround(base + (sigma > 0.0 ? noise(rng) : 0.0)));
    });
}

struct GridRow {
    const char* name;
    int width, height;
    int32_t gridBlocks;
};

class NoiseGridTest : public ::testing::TestWithParam<GridRow> {};

// Sigma 2 leaves every block usable, so usableBlocks must equal gridBlocks.
TEST_P(NoiseGridTest, BlockSizeAndGrid) {
    const GridRow& row = GetParam();
    Picture p = Gradient(row.width, row.height, 2.0);
    CAE_NoiseReduction noise;
    ComputeNoiseStatistics(noise, *p.img);
    EXPECT_EQ(noise.gridBlocks, row.gridBlocks);
    EXPECT_EQ(noise.usableBlocks, row.gridBlocks);
}

// A 639x640 image has 408,960 pixels, below the limit, so it uses 32-pixel blocks: 19 whole blocks
// across by 20 down, with partial blocks dropped. A 100x70 image gives 3 x 2 = 6 blocks of 32.
INSTANTIATE_TEST_SUITE_P(NoiseEstimation, NoiseGridTest,
                         ::testing::Values(
                             // 409,600 pixels is not below the limit: 64-pixel blocks.
                             GridRow{"Square640Uses64", 640, 640, 100},
                             GridRow{"Narrower639Uses32", 639, 640, 19 * 20},
                             GridRow{"Small100x70", 100, 70, 6}),
                         [](const ::testing::TestParamInfo<GridRow>& info) { return info.param.name; });

struct EmptyRow {
    const char* name;
    int width, height;
    int value;  // -1: gradient
};

class NoiseNoUsableBlock : public ::testing::TestWithParam<EmptyRow> {};

// With no usable block, the estimate carries weight 0 and both the estimate and the probability
// fall back to 0.5.
TEST_P(NoiseNoUsableBlock, WeightZeroAndProbabilityOneHalf) {
    const EmptyRow& row = GetParam();
    const int v = row.value;
    // A value of -1 gives a horizontal ramp of 80 + x. A width of 31 fits no 32-pixel block, and
    // blocks that are all 0 or all 255 are not usable.
    Picture p(row.width, row.height, [v](int x, int, int) { return v >= 0 ? v : 80 + x; });
    CAE_NoiseReduction noise;
    ComputeNoiseStatistics(noise, *p.img);
    EXPECT_EQ(noise.usableBlocks, 0);
    EXPECT_EQ(noise.estimateWeight, 0.0);
    EXPECT_EQ(noise.noiseEstimate, 0.5);
    EXPECT_EQ(noise.noiseProbability, 0.5);
}

INSTANTIATE_TEST_SUITE_P(NoiseEstimation, NoiseNoUsableBlock,
                         ::testing::Values(EmptyRow{"Narrow31", 31, 100, -1}, EmptyRow{"AllBlack", 64, 64, 0},
                                           EmptyRow{"AllWhite", 64, 64, 255}),
                         [](const ::testing::TestParamInfo<EmptyRow>& info) { return info.param.name; });

// The luma minimum starts at 1000, so the first measurement in a band becomes its minimum. Counts
// start at 0 so a test can tell which band got the block.
void ResetBands(CAE_NoiseReduction& noise) {
    for (int k = 0; k < 16; ++k) {
        noise.bandLumaMinimum[k] = 1000.0;
        noise.bandChromaMinimum[k] = 0.0;
        noise.bandCount[k] = 0;
    }
}

TEST(MeasureNoiseBlock, AlternatingGreyHasLumaVariance25InBand6) {
    Picture p(32, 32, [](int x, int y, int) { return (x + y) % 2 == 0 ? 100 : 110; });
    CAE_NoiseReduction noise;
    ResetBands(noise);
    // The block spans 0..31 inclusive on both axes. The checkerboard of 100 and 110 has mean 105,
    // and every pixel is 5 away from it, giving luma variance 25. Grey pixels give chroma 0.
    MeasureNoiseBlock(noise, *p.img, 0, 31, 0, 31, 16, 64, 100.0);
    EXPECT_EQ(noise.bandCount[6], 1u);
    EXPECT_NEAR(noise.bandLumaMinimum[6], 25.0, 1e-3);
    EXPECT_NEAR(noise.bandChromaMinimum[6], 0.0, 1e-3);
}

struct ClipRow {
    const char* name;
    int clipped;
    uint32_t counted;
};

class MeasureNoiseClipping : public ::testing::TestWithParam<ClipRow> {};

TEST_P(MeasureNoiseClipping, AtMostSixteenClippedPixelsInA32Block) {
    const int clipped = GetParam().clipped;
    // The first `clipped` pixels in raster order get green 255. Sixteen of them still let the
    // block count once; seventeen reject it.
    Picture p(32, 32, [clipped](int x, int y, int c) { return y * 32 + x < clipped && c == 1 ? 255 : 120; });
    CAE_NoiseReduction noise;
    ResetBands(noise);
    MeasureNoiseBlock(noise, *p.img, 0, 31, 0, 31, 16, 64, 100.0);
    uint32_t counted = 0;
    for (int k = 0; k < 16; ++k) counted += noise.bandCount[k];
    EXPECT_EQ(counted, GetParam().counted);
}

INSTANTIATE_TEST_SUITE_P(NoiseEstimation, MeasureNoiseClipping,
                         ::testing::Values(ClipRow{"Sixteen", 16, 1}, ClipRow{"Seventeen", 17, 0}),
                         [](const ::testing::TestParamInfo<ClipRow>& info) { return info.param.name; });

struct HistogramRow {
    const char* name;
    std::vector<int32_t> counts;  // bins from 0
    int32_t median, peak;
};

class NoiseHistogramTest : public ::testing::TestWithParam<HistogramRow> {};

// Each function both returns its bin and stores it in the record. An empty histogram gives median
// -1 and peak 0. For {0, 5, 3} (8 blocks), the median and the first peak are both bin 1.
TEST_P(NoiseHistogramTest, MedianAndFirstPeak) {
    std::vector<int32_t> h(256, 0);
    std::copy(GetParam().counts.begin(), GetParam().counts.end(), h.begin());
    AE_NoiseFeatures record;
    EXPECT_EQ(HistogramMedianBin(record, h.data()), GetParam().median);
    EXPECT_EQ(HistogramFirstPeakBin(record, h.data()), GetParam().peak);
    EXPECT_EQ(record.ratioMedian, GetParam().median);
    EXPECT_EQ(record.lumaPeak, GetParam().peak);
}

INSTANTIATE_TEST_SUITE_P(NoiseEstimation, NoiseHistogramTest,
                         ::testing::Values(HistogramRow{"SmallPeak", {0, 5, 3}, 1, 1},
                                           HistogramRow{"Empty", {}, -1, 0},
                                           HistogramRow{"OnlyBinZero", {7}, 0, 0},
                                           // 10 blocks in bin 2, 30 in bin 50.
                                           HistogramRow{"TwoBands", {0, 0, 10}, 2, 2}),
                         [](const ::testing::TestParamInfo<HistogramRow>& info) { return info.param.name; });

struct StrengthRow {
    const char* name;
    double probability, strength;
    double effective, factor;
};

class NoiseStrengthRule : public ::testing::TestWithParam<StrengthRow> {};

// The rows fit the square root of probability + strength - 1; for example sqrt(0.6 + 0.5 - 1) =
// 0.3162, and a sum of exactly 1 gives 0. The effective strength then damps a full sharpening
// factor of 1.
TEST_P(NoiseStrengthRule, EffectiveStrengthAndSharpening) {
    const StrengthRow& row = GetParam();
    const double s = NoiseStrengthFromProbability(row.probability, row.strength);
    EXPECT_NEAR(s, row.effective, 1e-4);
    EXPECT_NEAR(DampedSharpeningFactor(1.0, s), row.factor, 1e-4);
}

INSTANTIATE_TEST_SUITE_P(NoiseEstimation, NoiseStrengthRule,
                         ::testing::Values(StrengthRow{"SumOne", 0.5, 0.5, 0.0, 1.0},
                                           StrengthRow{"Moderate", 0.6, 0.5, 0.3162, 0.2973},
                                           StrengthRow{"Strong", 0.9, 0.6, 0.7071, 0.0}),
                         [](const ::testing::TestParamInfo<StrengthRow>& info) { return info.param.name; });

// In mode 2 the set strength 0.5 is used directly and the probability stays 0.5. The image's own
// probability stays -1 while its done mask still gets the noise-estimated flag.
TEST(EstimateNoiseStrength, WithoutAutomaticModeTheSetStrengthApplies) {
    Picture p = Gradient(64, 64, 3.0);
    CAE_NoiseReduction noise;
    noise.SetStrengths(0.5, 0.2, 2);
    ASSERT_EQ(EstimateNoiseStrength(noise, *p.img), 0);
    EXPECT_EQ(noise.noiseProbability, 0.5);
    EXPECT_EQ(noise.effectiveStrength, 0.5);
    EXPECT_EQ(p.img->sharpeningFactor, 0.0);
    EXPECT_EQ(p.img->noise.noiseProbability, -1.0);
    EXPECT_NE(p.img->doneMask & kDoneNoiseEstimated, 0u);
}

struct ClassRow {
    const char* name;
    int16_t zclass;
    float brightness;
    double factor;
};

class NoiseSharpeningByClass : public ::testing::TestWithParam<ClassRow> {};

// Strengths of 0 make the effective strength 0, so the factor depends only on zclass and
// meanBrightness.
TEST_P(NoiseSharpeningByClass, DarkClassesLoseTheSharpening) {
    Picture p = Gradient(64, 64, 0.0);
    p.img->zclass = GetParam().zclass;
    p.img->meanBrightness = GetParam().brightness;
    CAE_NoiseReduction noise;
    noise.SetStrengths(0.0, 0.0, 2);  // effective strength 0
    ASSERT_EQ(EstimateNoiseStrength(noise, *p.img), 0);
    EXPECT_EQ(p.img->sharpeningFactor, GetParam().factor);
}

// Class 1 gives 0 even when bright. Class 2 gives 1 at brightness 30 but 0 at 0.3. Class 5 gives 1
// even at 0.3.
INSTANTIATE_TEST_SUITE_P(NoiseEstimation, NoiseSharpeningByClass,
                         ::testing::Values(ClassRow{"Class1", 1, 120.0f, 0.0},
                                           // The brightness is compared with 0.55, not 55.
                                           ClassRow{"Class2Below055", 2, 0.3f, 0.0},
                                           ClassRow{"Class2At30", 2, 30.0f, 1.0},
                                           ClassRow{"Class5", 5, 0.3f, 1.0}),
                         [](const ::testing::TestParamInfo<ClassRow>& info) { return info.param.name; });

// In mode 1, a monochrome image takes its initial probability as the final one. The effective
// strength then follows the rule with the second strength, 0.9.
TEST(EstimateNoiseStrength, MonochromeImageUsesItsStrengthAndTheInitialProbability) {
    Picture p = Gradient(128, 96, 3.0);
    p.img->monochrome = 1;
    CAE_NoiseReduction noise;
    noise.SetStrengths(0.1, 0.9, 1);
    ASSERT_EQ(EstimateNoiseStrength(noise, *p.img), 0);
    EXPECT_EQ(p.img->noise.noiseProbability, p.img->noise.initialProbability);
    EXPECT_DOUBLE_EQ(noise.effectiveStrength, NoiseStrengthFromProbability(noise.noiseProbability, 0.9));
}

// Added Gaussian noise raises the measured noise and the probability of
// the block statistics; the effective strength follows the rule from the
// final probability in both cases.
TEST(EstimateNoiseStrength, AddedNoiseRaisesFeaturesAndProbability) {
    // Both images use seed 7. At 256x192 = 49,152 pixels they use 32-pixel blocks, so the grid is
    // 8 x 6 = 48 blocks.
    Picture clean = Gradient(256, 192, 0.0, 7), noisy = Gradient(256, 192, 4.0, 7);
    AE_NoiseAnalysis results[2];
    double effective[2], probability[2];
    Picture* pictures[2] = {&clean, &noisy};
    for (int k = 0; k < 2; ++k) {
        AE_Image& img = *pictures[k]->img;
        img.zclass = 5;
        img.meanBrightness = 120.0f;
        CAE_NoiseReduction noise;
        noise.SetStrengths(0.6, 0.6, 1);
        ASSERT_EQ(EstimateNoiseStrength(noise, img), 0);
        results[k] = img.noise;
        effective[k] = noise.effectiveStrength;
        probability[k] = noise.noiseProbability;
        EXPECT_EQ(img.noise.noiseProbability, noise.noiseProbability);
        EXPECT_DOUBLE_EQ(effective[k], NoiseStrengthFromProbability(probability[k], 0.6));
        EXPECT_EQ(img.noise.gridBlocks, 48);
    }
    EXPECT_GT(results[1].meanLumaNoise, results[0].meanLumaNoise);
    EXPECT_GT(results[1].meanChromaNoise, results[0].meanChromaNoise);
    EXPECT_GT(results[1].noiseEstimate, results[0].noiseEstimate);
    EXPECT_GT(results[1].initialProbability, results[0].initialProbability);
    EXPECT_GE(results[1].lumaPeak, results[0].lumaPeak);
}

// The same picture in every colour order and layout the step reads: the
// block statistics, and so the whole estimate, do not depend on where the
// channels lie. An alpha byte of 255 would count as clipped if it were read
// as a colour, one of 0 as dark.
struct EstimateLayoutCase {
    const char* name;
    int32_t order;
    int32_t interleave;
    uint8_t alpha;
};

class NoiseEstimateLayouts : public ::testing::TestWithParam<EstimateLayoutCase> {};

TEST_P(NoiseEstimateLayouts, MatchPixelInterleavedRgb) {
    const EstimateLayoutCase& c = GetParam();
    Picture reference = Gradient(320, 256, 3.0, 5);
    // Byte (or line, or plane) of red, green, blue and alpha for the order.
    const bool redFirst = c.order == AV_RGB || c.order == AV_RGBA || c.order == AV_ARGB;
    // A placement of 2 means alpha is byte 0 (ABGR, ARGB), so colour starts at byte 1. Otherwise
    // alpha, when present, is byte 3.
    const int first = AE_Image::AlphaPlacement(c.order) == 2 ? 1 : 0;
    const int alphaAt = AE_Image::AlphaPlacement(c.order) == 2 ? 0 : 3;
    // at[k] is the byte offset, or the line or plane index, of reference channel k. For BGR
    // orders, red is at 2 and blue at 0.
    const int at[3] = {first + (redFirst ? 0 : 2), first + 1, first + (redFirst ? 2 : 0)};
    AE_Image img;
    ASSERT_EQ(AllocateImagePixels(img, 320, 256, c.order, c.interleave, false), 0);
    const ImageView view = PixelsOf(img);
    for (int y = 0; y < 256; ++y)
        for (int x = 0; x < 320; ++x) {
            const uint8_t* rgb = reference.img->data + y * reference.img->bytesPerLine + x * 3;
            for (int k = 0; k < 3; ++k) {
                // Pixel-interleaved rows hold Step bytes per pixel. For line and plane layouts,
                // Row(y, at[k]) is that channel's own row, indexed by x.
                if (c.interleave == AV_PixelInt)
                    view.Row(y, 0)[x * view.Step() + at[k]] = rgb[k];
                else
                    view.Row(y, at[k])[x] = rgb[k];
            }
            // Only four-byte layouts have an alpha byte; its value tests that the estimate never
            // reads it as a colour.
            if (view.Step() == 4) view.Row(y, 0)[x * 4 + alphaAt] = c.alpha;
        }
    img.monochrome = 0;

    // The first constructor argument is 1 for red-first orders and 0 otherwise, and the second is
    // the layout, so each estimator reads its own image correctly.
    CAE_NoiseReduction expected(1, AV_PixelInt), noise(redFirst ? 1 : 0, c.interleave);
    for (auto* n : {&expected, &noise}) n->SetStrengths(0.6, 0.6, 1);
    for (AE_Image* i : {reference.img.get(), &img}) {
        i->zclass = 5;
        i->meanBrightness = 120.0f;
    }
    ASSERT_EQ(EstimateNoiseStrength(expected, *reference.img), 0);
    ASSERT_EQ(EstimateNoiseStrength(noise, img), 0);
    EXPECT_GT(expected.usableBlocks, 0);
    // Exact equality is required because only the layout differs. A positive usableBlocks in the
    // reference keeps two empty results from matching trivially.
    EXPECT_EQ(noise.usableBlocks, expected.usableBlocks);
    EXPECT_EQ(noise.meanLumaNoise, expected.meanLumaNoise);
    EXPECT_EQ(noise.meanChromaNoise, expected.meanChromaNoise);
    EXPECT_EQ(noise.chromaRatio, expected.chromaRatio);
    EXPECT_EQ(noise.noiseEstimate, expected.noiseEstimate);
    EXPECT_EQ(noise.noiseProbability, expected.noiseProbability);
    EXPECT_EQ(noise.effectiveStrength, expected.effectiveStrength);
    FreeImagePixels(img);
}

INSTANTIATE_TEST_SUITE_P(Layouts, NoiseEstimateLayouts,
                         ::testing::Values(EstimateLayoutCase{"Bgr", AV_BGR, AV_PixelInt, 0},
                                           EstimateLayoutCase{"BgraOpaque", AV_BGRA, AV_PixelInt, 255},
                                           EstimateLayoutCase{"BgraClear", AV_BGRA, AV_PixelInt, 0},
                                           EstimateLayoutCase{"RgbaOpaque", AV_RGBA, AV_PixelInt, 255},
                                           EstimateLayoutCase{"AbgrOpaque", AV_ABGR, AV_PixelInt, 255},
                                           EstimateLayoutCase{"ArgbClear", AV_ARGB, AV_PixelInt, 0},
                                           EstimateLayoutCase{"RgbLines", AV_RGB, AV_LineInt, 0},
                                           EstimateLayoutCase{"BgrLines", AV_BGR, AV_LineInt, 0},
                                           EstimateLayoutCase{"RgbPlanes", AV_RGB, AV_PlaneInt, 0},
                                           EstimateLayoutCase{"BgrPlanes", AV_BGR, AV_PlaneInt, 0}),
                         [](const ::testing::TestParamInfo<EstimateLayoutCase>& info) {
                             return info.param.name;
                         });

}  // namespace
