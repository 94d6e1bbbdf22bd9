// The resize object on engine images: the choice between copy, crop and
// resampling, the methods' bytes against their formulas, the companion
// buffers and the refusals.
#include "pipeline/resize.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <random>
#include <vector>

#include "analysis/resampling_kernels.h"
#include "pipeline/engine_image.h"
#include "pipeline/image_buffers.h"
#include "pipeline/image_view.h"
#include "pipeline/resample_refinement.h"
#include "pipeline/step_masks.h"

namespace {

// An engine image with its own buffers, colour management set up.
struct Image {
    std::unique_ptr<AE_Image> img{new AE_Image()};
    Image(int w, int h, int32_t order = AV_RGB, int32_t interleave = AV_PixelInt, bool alpha = false) {
        EXPECT_EQ(AllocateImagePixels(*img, w, h, order, interleave, alpha), 0);
        std::memset(img->data, 0, size_t(img->dataSize));
        // Marks colour management as done. The refusal test clears this bit to show that resizing
        // depends on it.
        img->doneMask = kDoneProfiles;
    }
    ~Image() { FreeImagePixels(*img); }
    // Returns a pointer to one sample. Pixel-interleaved data uses row 0 plus a byte offset, while
    // line- and plane-interleaved data pick the channel's row. In both cases x is scaled by
    // Step().
    uint8_t* At(int x, int y, int channel = 0) const {
        return PixelsOf(*img).Row(y, img->interleave == AV_PixelInt ? 0 : channel) +
               int64_t(x) * PixelsOf(*img).Step() + (img->interleave == AV_PixelInt ? channel : 0);
    }
    int Channels() const {
        // Only pixel interleave can carry four-byte orders or one-byte grey. Line and plane
        // layouts always count three channels.
        return img->interleave == AV_PixelInt ? int(InterleavedPixelBytes(img->colorOrder)) : 3;
    }
    // Fills every sample with f(x, y, channel).
    template <class F>
    void Fill(F f) {
        for (int y = 0; y < int(img->height); ++y)
            for (int x = 0; x < int(img->width); ++x)
                for (int c = 0; c < Channels(); ++c) *At(x, y, c) = uint8_t(f(x, y, c));
    }
    // Collects samples channel by channel, then row by row, so images of different interleave
    // produce comparable vectors.
    std::vector<uint8_t> Samples() const {
        std::vector<uint8_t> v;
        for (int c = 0; c < Channels(); ++c)
            for (int y = 0; y < int(img->height); ++y)
                for (int x = 0; x < int(img->width); ++x) v.push_back(*At(x, y, c));
        return v;
    }
};

// The geometry InitResizeInfo writes for a crop and a destination size.
void Geometry(CAE_Resize& r, const Image& src, const Image& dst, int32_t mode, int top, int left, int bottom,
              int right) {
    r.mode = mode;
    r.cropTop = top;
    r.cropLeft = left;
    r.cropBottom = bottom;
    r.cropRight = right;
    const int cw = right - left + 1, ch = bottom - top + 1;
    // A crop is needed when the rectangle differs from the source size, and scaling when it
    // differs from the destination size. For example, rows 4..12 and columns 7..18 give 12 × 9.
    // Against a 30 × 20 source and a 12 × 9 destination, that means crop but no scale.
    r.cropNeeded = cw != int(src.img->width) || ch != int(src.img->height);
    r.scaleNeeded = cw != int(dst.img->width) || ch != int(dst.img->height);
    // Factors are destination size over crop size, so values below 1 shrink the picture.
    r.scaleX = double(dst.img->width) / cw;
    r.scaleY = double(dst.img->height) / ch;
}

void WholeSource(CAE_Resize& r, const Image& src, const Image& dst, int32_t mode) {
    // The rectangle is the whole source, so cropNeeded is 0 and only differing sizes require
    // scaling.
    Geometry(r, src, dst, mode, 0, 0, int(src.img->height) - 1, int(src.img->width) - 1);
}

int Clamp(int v) { return v < 0 ? 0 : (v > 255 ? 255 : v); }

TEST(ResizeProcess, PlainCopyOfEqualSizesSetsNoResizedBit) {
    Image s(20, 10), d(20, 10);
    s.Fill([](int x, int y, int c) { return x * 7 + y * 3 + c; });
    s.img->pendingSteps = kPendingResize;
    CAE_Resize r;
    WholeSource(r, s, d, 0);
    ASSERT_EQ(r.Process(*s.img, *d.img), 0);
    EXPECT_EQ(d.Samples(), s.Samples());
    // A plain copy clears the pending bit but sets no resized bit. The crop test below shows that
    // a crop does set it.
    EXPECT_EQ(s.img->doneMask & kDoneResized, 0u);
    EXPECT_EQ(s.img->pendingSteps & kPendingResize, 0);
    EXPECT_EQ(d.img->resizeRole, 1);
    EXPECT_EQ(s.img->resizeRole, 0);
}

TEST(ResizeProcess, GreyImagesAreCopiedOneBytePerPixel) {
    Image s(19, 6, AV_Gray), d(19, 6, AV_Gray);
    s.Fill([](int x, int y, int) { return 11 * x + y; });
    CAE_Resize r;
    WholeSource(r, s, d, 0);
    ASSERT_EQ(r.Process(*s.img, *d.img), 0);
    EXPECT_EQ(d.Samples(), s.Samples());
}

TEST(ResizeProcess, SourceWithoutColourManagementIsRefused) {
    Image s(20, 10), d(40, 20);
    // Without the colour-management bit the source is refused even though the geometry is valid.
    s.img->doneMask = 0;
    CAE_Resize r;
    WholeSource(r, s, d, 1);
    EXPECT_EQ(r.Process(*s.img, *d.img), -1);
    EXPECT_EQ(d.img->resizeRole, 1);
    // Role and factor are written before the refusal.
    EXPECT_EQ(d.img->resizeFactorX, 2.0);
}

TEST(ResizeProcess, CropOfTheDestinationSizeCopiesTheRectangle) {
    Image s(30, 20, AV_RGB, AV_PixelInt, true), d(12, 9, AV_RGB, AV_PixelInt, true);
    s.Fill([](int x, int y, int c) { return x * 5 + y * 11 + c * 50; });
    // The alpha plane holds one byte per pixel, indexed y × width + x, with values chosen so that
    // each position is distinct modulo 256 within a row.
    for (int i = 0; i < 30 * 20; ++i) s.img->alphaData[i] = uint8_t(i * 13);
    CAE_Resize r;
    // Rows 4..12 and columns 7..18 match the 12 × 9 destination exactly, so pixels and alpha are
    // copied without resampling.
    Geometry(r, s, d, 0, 4, 7, 12, 18);
    ASSERT_EQ(r.Process(*s.img, *d.img), 0);
    for (int y = 0; y < 9; ++y)
        for (int x = 0; x < 12; ++x) {
            for (int c = 0; c < 3; ++c) ASSERT_EQ(*d.At(x, y, c), *s.At(x + 7, y + 4, c));
            ASSERT_EQ(d.img->alphaData[y * 12 + x], s.img->alphaData[(y + 4) * 30 + x + 7]);
        }
    EXPECT_NE(d.img->doneMask & kDoneResized, 0u);
    EXPECT_EQ(d.img->resized, 1);
}

// Nearest neighbour takes the source pixel at left + (x + 0.5) / scale,
// accumulated step by step.
TEST(ResizeProcess, NearestNeighbourPicksTheFormulaPixels) {
    for (int32_t interleave : {AV_PixelInt, AV_LineInt, AV_PlaneInt}) {
        Image s(40, 30, AV_BGR, interleave), d(45, 13, AV_BGR, interleave);
        s.Fill([](int x, int y, int c) { return x * 6 + y + c * 17; });
        CAE_Resize r;
        // Rows 3..28 (26) and columns 5..34 (30) into 45 × 13 give scaleX 1.5 and scaleY 0.5.
        // Columns therefore start at 5 + 1/3 and advance by 2/3, and rows start at 4 and advance
        // by 2.
        Geometry(r, s, d, kResizeNearest, 3, 5, 28, 34);
        ASSERT_EQ(r.Process(*s.img, *d.img), 0);
        // The position is accumulated in double steps, as the resize does, rather than recomputed
        // per pixel. This keeps rounding at the truncation points the same.
        double row = 3 + 0.5 / r.scaleY;
        for (int y = 0; y < 13; ++y, row += 1.0 / r.scaleY) {
            double column = 5 + 0.5 / r.scaleX;
            for (int x = 0; x < 45; ++x, column += 1.0 / r.scaleX)
                for (int c = 0; c < 3; ++c)
                    ASSERT_EQ(*d.At(x, y, c), *s.At(int(column), int(row), c))
                        << "interleave " << interleave << " at " << x << "," << y;
        }
    }
}

// Half size with the cubic kernel: weights -4, 36, 36, -4 on source
// columns 2i - 1 .. 2i + 2, the edge repeated; a ramp along x stays
// unchanged by the vertical pass.
TEST(ResizeProcess, BicubicHalfSizeFollowsTheFormula) {
    Image s(64, 8), d(32, 4);
    // A ramp of 3 per column plus a spike of 20 every fifth column, identical on every row.
    // Mismatched weights or column offsets therefore change the result.
    s.Fill([](int x, int, int c) { return 10 + 3 * x + 5 * c + (x % 5 == 0 ? 20 : 0); });
    CAE_Resize r;
    WholeSource(r, s, d, kResizeBicubic);
    ASSERT_EQ(r.Process(*s.img, *d.img), 0);
    for (int y = 0; y < 4; ++y)
        for (int i = 0; i < 32; ++i)
            for (int c = 0; c < 3; ++c) {
                const int a = *s.At(std::max(2 * i - 1, 0), 0, c), b = *s.At(2 * i, 0, c);
                const int e = *s.At(2 * i + 1, 0, c), f = *s.At(std::min(2 * i + 2, 63), 0, c);
                // Weights sum to 64, and adding 32 before >> 6 rounds to nearest. For i = 0,
                // channel 0: a = b = 30, e = 13, f = 16, giving (-120 + 1080 + 468 - 64 + 32) >> 6
                // = 21.
                ASSERT_EQ(*d.At(i, y, c), Clamp((-4 * a + 36 * b + 36 * e - 4 * f + 32) >> 6)) << i;
            }
}

struct LayoutRow {
    const char* name;
    int32_t mode;
    int sw, sh, dw, dh;
};

class ResizeLayouts : public ::testing::TestWithParam<LayoutRow> {};

// The same picture gives the same samples in every interleave and through
// the scalar and the vector vertical pass.
TEST_P(ResizeLayouts, EveryLayoutAndPathGivesTheSameSamples) {
    const LayoutRow& row = GetParam();
    std::vector<uint8_t> reference;
    for (int32_t interleave : {AV_PixelInt, AV_LineInt, AV_PlaneInt}) {
        // Six runs per row: three interleaves, each through the scalar and the vector vertical
        // pass. The first run provides the reference.
        for (KernelPath path : {KernelPath::Scalar, KernelPath::Vector}) {
            Image s(row.sw, row.sh, AV_RGB, interleave), d(row.dw, row.dh, AV_RGB, interleave);
            // Reseeded on each run, so every run resizes the same picture.
            std::mt19937 rng(3);
            // A channel term of c × 60 keeps the channels apart, so swapped channels would show.
            s.Fill([&](int x, int y, int c) { return (x * 9 + y * 4 + c * 60 + int(rng() % 40)) & 255; });
            CAE_Resize r;
            r.path = path;
            WholeSource(r, s, d, row.mode);
            ASSERT_EQ(r.Process(*s.img, *d.img), 0);
            if (reference.empty()) {
                reference = d.Samples();
            } else {
                ASSERT_EQ(d.Samples(), reference) << "interleave " << interleave;
            }
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Resize, ResizeLayouts,
                         ::testing::Values(LayoutRow{"DefaultReduction", 0, 97, 61, 30, 20},
                                           LayoutRow{"DefaultEnlargementRefined", 0, 13, 9, 60, 40},
                                           LayoutRow{"DefaultSharperCubic", 0, 20, 10, 60, 30},
                                           LayoutRow{"Bicubic", 1, 40, 33, 57, 18},
                                           LayoutRow{"Biquadratic", 2, 31, 20, 45, 41},
                                           LayoutRow{"Bilinear", 3, 50, 10, 17, 35}),
                         [](const ::testing::TestParamInfo<LayoutRow>& info) { return info.param.name; });

struct AxisRow {
    const char* name;
    int sw, sh, dw, dh;
};

class ResizeDefaultPerAxis : public ::testing::TestWithParam<AxisRow> {};

// One axis shrinking while the other keeps or grows its size: each axis
// gets the kernel of its own factor, and the resize succeeds.
TEST_P(ResizeDefaultPerAxis, MixedAxesAreResampled) {
    const AxisRow& row = GetParam();
    Image s(row.sw, row.sh), d(row.dw, row.dh);
    // A constant colour survives any kernel whose weights sum to one, so only success and full
    // coverage are checked here, not the kernel shape.
    s.Fill([](int, int, int c) { return 100 + c; });
    CAE_Resize r;
    WholeSource(r, s, d, kResizeDefault);
    ASSERT_EQ(r.Process(*s.img, *d.img), 0);
    for (int y = 0; y < row.dh; ++y)
        for (int x = 0; x < row.dw; ++x) ASSERT_EQ(*d.At(x, y, 2), 102);
}

INSTANTIATE_TEST_SUITE_P(Resize, ResizeDefaultPerAxis,
                         ::testing::Values(AxisRow{"ShrinkWidthKeepHeight", 100, 40, 40, 40},
                                           AxisRow{"ShrinkHeightGrowWidth", 30, 90, 45, 20},
                                           AxisRow{"GrowOneAxisFourfold", 10, 10, 50, 10},
                                           AxisRow{"GrowBothFourfold", 10, 8, 40, 40}),
                         [](const ::testing::TestParamInfo<AxisRow>& info) { return info.param.name; });

struct MeanRow {
    const char* name;
    int sw, sh, dw, dh;
    int32_t kernel;  // the kernel the mean factor selects for both axes
    bool refined;    // bilinear followed by the enlargement refinement
};

class ResizeDefaultMean : public ::testing::TestWithParam<MeanRow> {};

// Where the kernel of the mean factor can serve both axes, the default mode
// gives the bytes of that kernel on both axes, even when the factors of the
// two axes alone would select different kernels.
TEST_P(ResizeDefaultMean, BothAxesTakeTheKernelOfTheMeanFactor) {
    const MeanRow& row = GetParam();
    Image s(row.sw, row.sh), d(row.dw, row.dh), e(row.dw, row.dh);
    std::mt19937 rng(11);
    s.Fill([&](int x, int y, int c) { return (x * 13 + y * 5 + c * 70 + int(rng() % 90)) & 255; });
    CAE_Resize r;
    WholeSource(r, s, d, kResizeDefault);
    ASSERT_EQ(r.Process(*s.img, *d.img), 0);

    // The kernel follows the mean of the two factors. For 100 × 80 → 399 × 319 the mean is (3.99 +
    // 3.9875) / 2 = 3.98875.
    const double mean = (double(row.dw) / row.sw + double(row.dh) / row.sh) / 2.0;
    // Read from the object after Process, so the expected parameter starts from the value the
    // default mode used.
    double parameter = r.cubicParameter;
    if (row.kernel == kKernelCubic && mean >= 2.5)
        parameter += (0.8 - r.cubicParameter) * (mean - 2.5) / (3.99 - 2.5);
    CAE_Resize explicitKernel;
    // A fresh object resamples with the explicit kernel and parameter, producing the bytes the
    // default mode must equal.
    ASSERT_EQ(explicitKernel.Resample(*s.img, *e.img, row.kernel, parameter), 0);
    if (row.refined) {
        // Refinement runs on the explicit result only for rows where the mean selects bilinear
        // with refinement.
        ASSERT_EQ(RefineUpscaledImage(PixelsOf(*s.img), PixelsOf(*e.img)), 0);
    }
    EXPECT_EQ(d.Samples(), e.Samples());
}

INSTANTIATE_TEST_SUITE_P(
    Resize, ResizeDefaultMean,
    ::testing::Values(
        // x 3.99 alone would be bilinear and refined, y 3.9875 the sharper cubic.
        MeanRow{"SharperCubicWhereOneAxisReachesTheRefinement", 100, 80, 399, 319, kKernelCubic, false},
        // y 0.75 alone would be cubic.
        MeanRow{"WindowedSineWhenBothShrink", 100, 80, 30, 60, kKernelWindowedSine, false},
        // x 5 alone would be bilinear, y 1 cubic.
        MeanRow{"SharperCubicForOneFivefoldAxis", 20, 20, 100, 20, kKernelCubic, false},
        // x 0.4 alone would be the windowed sine.
        MeanRow{"CubicForAShrinkingAndAGrowingAxis", 100, 40, 40, 60, kKernelCubic, false},
        MeanRow{"RefinedBilinearWhenBothGrow", 10, 8, 45, 30, kKernelLinear, true}),
    [](const ::testing::TestParamInfo<MeanRow>& info) { return info.param.name; });

TEST(ResizeProcess, ModeOutsideTheRangeActsAsTheDefault) {
    Image s(50, 40), a(20, 15), b(20, 15);
    s.Fill([](int x, int y, int c) { return (x * x + y * 7 + c) & 255; });
    CAE_Resize r;
    // The same object is reused. WholeSource rewrites the mode and geometry before each run.
    WholeSource(r, s, a, kResizeDefault);
    ASSERT_EQ(r.Process(*s.img, *a.img), 0);
    // Mode 9 lies outside the defined modes.
    WholeSource(r, s, b, 9);
    ASSERT_EQ(r.Process(*s.img, *b.img), 0);
    EXPECT_EQ(a.Samples(), b.Samples());
}

struct EmptyRow {
    const char* name;
    int32_t mode;
    int32_t result;
};

class ResizeEmptyDestination : public ::testing::TestWithParam<EmptyRow> {};

TEST_P(ResizeEmptyDestination, SeparableMethodsFailNearestWritesNothing) {
    Image s(20, 10);
    AE_Image d;
    ASSERT_EQ(AllocateImagePixels(d, 16, 10, AV_RGB, AV_PixelInt, false), 0);
    // The buffer is allocated for 16 pixels, then the width is set to 0, so the destination has
    // storage but no pixels to fill.
    d.width = 0;
    CAE_Resize r;
    // The fields are set by hand rather than through Geometry, so scaleX can be 0, which Geometry
    // would never produce for a nonzero width.
    r.mode = GetParam().mode;
    r.cropBottom = 9;
    r.cropRight = 19;
    r.scaleNeeded = 1;
    r.scaleX = 0.0;
    r.scaleY = 1.0;
    // Separable methods fail with -1. Nearest neighbour returns 0 after writing nothing.
    EXPECT_EQ(r.Process(*s.img, d), GetParam().result);
    FreeImagePixels(d);
}

INSTANTIATE_TEST_SUITE_P(Resize, ResizeEmptyDestination,
                         ::testing::Values(EmptyRow{"Default", kResizeDefault, -1},
                                           EmptyRow{"Bicubic", kResizeBicubic, -1},
                                           EmptyRow{"Bilinear", kResizeBilinear, -1},
                                           EmptyRow{"Nearest", kResizeNearest, 0}),
                         [](const ::testing::TestParamInfo<EmptyRow>& info) { return info.param.name; });

// The alpha plane is resampled bilinearly whatever the mode; the alpha byte
// of four-byte pixels is a channel only with alpha state 1.
TEST(ResizeProcess, AlphaPlaneIsResampledBilinearly) {
    Image s(16, 4, AV_RGB, AV_PixelInt, true), d(32, 8, AV_RGB, AV_PixelInt, true);
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 16; ++x) s.img->alphaData[y * 16 + x] = uint8_t(10 * x + 5);
    CAE_Resize r;
    WholeSource(r, s, d, kResizeBicubic);
    // Bicubic is requested for the colour channels, yet the alpha plane is expected in bilinear
    // weights.
    ASSERT_EQ(r.Process(*s.img, *d.img), 0);
    // The destination's alpha state becomes 2 after resizing.
    EXPECT_EQ(d.img->alphaMode, 2);
    for (int x = 0; x < 32; ++x) {
        // Twice the size: weights 16, 48 from columns k - 1, k for even x,
        // 48, 16 from k, k + 1 for odd x (k = x / 2), edges repeated.
        const int k = x / 2;
        const int a = s.img->alphaData[x % 2 == 0 ? std::max(k - 1, 0) : k];
        const int b = s.img->alphaData[x % 2 == 0 ? k : std::min(k + 1, 15)];
        const int expected = x % 2 == 0 ? (16 * a + 48 * b + 32) >> 6 : (48 * a + 16 * b + 32) >> 6;
        // All source rows are equal, so checking row 5 suffices. For x = 1: a = 5, b = 15, so (240
        // + 240 + 32) >> 6 = 8.
        ASSERT_EQ(d.img->alphaData[5 * 32 + x], expected) << x;
    }
}

struct AlphaByteRow {
    const char* name;
    int32_t order;
    int32_t alphaMode;
    int alphaOffset;
    uint8_t expected;  // alpha byte of the destination
};

class ResizeAlphaBytes : public ::testing::TestWithParam<AlphaByteRow> {};

TEST_P(ResizeAlphaBytes, AlphaByteResampledOnlyWithAlphaState1) {
    const AlphaByteRow& row = GetParam();
    for (int32_t mode : {kResizeDefault, kResizeBicubic, kResizeNearest}) {
        Image s(12, 10, row.order), d(30, 7, row.order);
        s.img->alphaMode = row.alphaMode;
        // The alpha byte is 200 everywhere, while the colour bytes ramp along x.
        s.Fill([&](int x, int, int c) { return c == row.alphaOffset ? 200 : 40 + 9 * x; });
        // The destination is pre-filled with 7, so an alpha byte the resize never writes stays 7.
        d.Fill([](int, int, int) { return 7; });
        CAE_Resize r;
        WholeSource(r, s, d, mode);
        ASSERT_EQ(r.Process(*s.img, *d.img), 0);
        for (int y = 0; y < 7; ++y)
            for (int x = 0; x < 30; ++x) {
                // Nearest neighbour copies whole pixels, alpha byte included.
                const uint8_t expected = mode == kResizeNearest ? 200 : row.expected;
                ASSERT_EQ(*d.At(x, y, row.alphaOffset), expected) << mode;
            }
        // A colour byte must differ from 7, which proves the pixel was written even when its alpha
        // byte was kept.
        EXPECT_NE(*d.At(3, 3, row.alphaOffset == 0 ? 1 : 0), 7);
    }
}

INSTANTIATE_TEST_SUITE_P(Resize, ResizeAlphaBytes,
                         ::testing::Values(AlphaByteRow{"RgbaKeptWithoutAlphaState", AV_RGBA, 0, 3, 7},
                                           AlphaByteRow{"ArgbKeptWithoutAlphaState", AV_ARGB, 0, 0, 7},
                                           AlphaByteRow{"RgbaResampledWithAlphaState1", AV_RGBA, 1, 3, 200},
                                           AlphaByteRow{"AbgrResampledWithAlphaState1", AV_ABGR, 1, 0, 200}),
                         [](const ::testing::TestParamInfo<AlphaByteRow>& info) { return info.param.name; });

// The residual of colour management follows the pixels: it is cropped and
// resampled into a buffer of the destination's geometry, and the source's
// is freed.
TEST(ResizeProcess, ResidualFollowsThePixels) {
    Image s(40, 30), d(20, 12);
    s.Fill([](int x, int, int c) { return 30 + 4 * x + c; });
    // EnsureAlignedBuffer gives the source a work line with its own bytes per line.
    ASSERT_EQ(EnsureAlignedBuffer(*s.img, AV_RGB), 0);
    for (int y = 0; y < 30; ++y)
        for (int x = 0; x < 120; ++x) s.img->workLine[y * s.img->workBytesPerLine + x] = uint8_t(128 + x % 3);
    CAE_Resize r;
    // Rows 3..26 (24) and columns 2..31 (30) into 20 × 12 give factors 2/3 and 1/2.
    Geometry(r, s, d, kResizeBilinear, 3, 2, 26, 31);
    ASSERT_EQ(r.Process(*s.img, *d.img), 0);
    EXPECT_EQ(s.img->workLine, nullptr);
    ASSERT_NE(d.img->workLine, nullptr);
    // The destination's residual shares its pixel data's alignment modulo 16.
    EXPECT_EQ(reinterpret_cast<uintptr_t>(d.img->workLine) % 16,
              reinterpret_cast<uintptr_t>(d.img->data) % 16);
    for (int y = 0; y < 12; ++y)
        for (int x = 0; x < 60; ++x) ASSERT_EQ(d.img->workLine[y * d.img->workBytesPerLine + x], 128 + x % 3);
}

TEST(ResizeRefinement, FlatAreasKeepTheBilinearResult) {
    Image s(8, 6), d(40, 30);
    s.Fill([](int x, int y, int c) { return 100 + x + y + c; });  // spread below 20 everywhere
    CAE_Resize r;
    WholeSource(r, s, d, kResizeBilinear);
    ASSERT_EQ(r.Process(*s.img, *d.img), 0);
    const std::vector<uint8_t> bilinear = d.Samples();
    ASSERT_EQ(RefineUpscaledImage(PixelsOf(*s.img), PixelsOf(*d.img)), 0);
    // Refinement must leave a low-contrast picture byte for byte as bilinear left it.
    EXPECT_EQ(d.Samples(), bilinear);
}

TEST(ResizeRefinement, EdgesAreRedrawnAndOnePixelSourcesClamp) {
    Image s(6, 1), d(30, 5);
    // A single-row source stepping from 20 to 230 between columns 2 and 3. The row above and below
    // fall outside the picture and must be clamped to the one row there is.
    s.Fill([](int x, int, int) { return x < 3 ? 20 : 230; });
    CAE_Resize r;
    WholeSource(r, s, d, kResizeBilinear);
    ASSERT_EQ(r.Process(*s.img, *d.img), 0);
    const std::vector<uint8_t> bilinear = d.Samples();
    ASSERT_EQ(RefineUpscaledImage(PixelsOf(*s.img), PixelsOf(*d.img)), 0);
    // The edge must be redrawn, so at least one byte changes.
    EXPECT_NE(d.Samples(), bilinear);
    // Far from the edge the surfaces reproduce the flat levels.
    EXPECT_EQ(*d.At(0, 2), 20);
    EXPECT_EQ(*d.At(29, 2), 230);
}

struct RefusalRow {
    const char* name;
    int sw, sh, dw, dh;
    int32_t order;
};

class ResizeRefinementRefusal : public ::testing::TestWithParam<RefusalRow> {};

TEST_P(ResizeRefinementRefusal, RefusesPairsItCannotRefine) {
    const RefusalRow& row = GetParam();
    Image s(row.sw, row.sh, row.order), d(row.dw, row.dh, row.order);
    // A destination no wider than the source, one with a smaller height, or a grey order is
    // refused with -1. Refinement is only defined for enlargement of colour images.
    EXPECT_EQ(RefineUpscaledImage(PixelsOf(*s.img), PixelsOf(*d.img)), -1);
}

INSTANTIATE_TEST_SUITE_P(Resize, ResizeRefinementRefusal,
                         ::testing::Values(RefusalRow{"SameWidth", 10, 10, 10, 40, AV_RGB},
                                           RefusalRow{"SmallerHeight", 10, 10, 40, 9, AV_RGB},
                                           RefusalRow{"Grey", 10, 10, 40, 40, AV_Gray}),
                         [](const ::testing::TestParamInfo<RefusalRow>& info) { return info.param.name; });

}  // namespace
