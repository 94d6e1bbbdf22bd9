/*
 * Tests the analysis constants and the statistics kernels: the sRGB linearisation tables, ellipse
 * and slope constants, RGB to HSV conversion, table-based linearisation, a centre-weighted mean
 * and the median and peak searches on histograms. The kernels read three-plane AE_Image objects
 * whose planes each take height rows of bytesPerLine bytes. Each case writes known input, runs one
 * kernel and compares exact or near results.
 */
#include "analysis/statistics_kernels.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "analysis/analysis_constants.h"
#include "pipeline/engine_image.h"

namespace {

using namespace analysis_constants;

TEST(AnalysisConstants, LinearisationTables) {
    // Spot entries of the 8-bit linearisation table; 128 maps to 55, which the linearisation test
    // below relies on.
    const int32_t* t = SrgbToLinear8();
    const int expected[][2] = {{0, 0},    {1, 0},    {10, 1},    {50, 8},
                               {100, 32}, {128, 55}, {200, 147}, {255, 255}};
    for (const auto& e : expected) EXPECT_EQ(t[e[0]], e[1]) << "entry " << e[0];
    EXPECT_EQ(SrgbToLinear()[0], 0.0);
    EXPECT_EQ(SrgbToLinear()[255], 1.0);
    EXPECT_NEAR(SrgbToLinear()[128], 0.2158605, 1e-6);
}

TEST(AnalysisConstants, EllipseAndSlopes) {
    EXPECT_FLOAT_EQ(kEllipseAngle, 1.0471973f);
    EXPECT_FLOAT_EQ(kEllipseCos, 0.50000018f);
    EXPECT_FLOAT_EQ(kEllipseSin, 0.86602533f);
    // Compared with exact equality and then with a strict greater-than, so the constant must not
    // round to 2.5.
    EXPECT_EQ(kSatFall[0], 2.50000024f);
    EXPECT_GT(kSatFall[0], 2.5f);
    EXPECT_EQ(kHueRise[4], 1.0f / 165);
    EXPECT_EQ(kValueRise[6], 4.0f);
}

// A three-plane image holding one sample (r, g, b).
struct Pixel {
    // Input sample.
    uint8_t r, g, b;
    // Expected output, with hue on a 0..255 scale.
    uint8_t h, s, v;
};

class HsvCase : public ::testing::TestWithParam<Pixel> {};

TEST_P(HsvCase, Converts) {
    const Pixel& p = GetParam();
    // Each plane is one row here, so g and b sit one and two bytesPerLine past r.
    AE_Image src(1, 1, AV_RGB), dst(1, 1, AV_RGB);
    src.data[0] = p.r;
    src.data[src.bytesPerLine] = p.g;
    src.data[2 * src.bytesPerLine] = p.b;
    ASSERT_TRUE(ConvertRgbToHsv(&src, &dst));
    EXPECT_EQ(dst.data[0], p.h);
    EXPECT_EQ(dst.data[dst.bytesPerLine], p.s);
    EXPECT_EQ(dst.data[2 * dst.bytesPerLine], p.v);
}

// Hue runs through 0..255 for a full turn: green is 85, blue 170, yellow 42 and magenta 212; grey
// and black have saturation 0 and hue 0.
INSTANTIATE_TEST_SUITE_P(StatisticsKernels, HsvCase,
                         ::testing::Values(Pixel{255, 0, 0, 0, 255, 255}, Pixel{0, 255, 0, 85, 255, 255},
                                           Pixel{0, 0, 255, 170, 255, 255}, Pixel{0, 0, 0, 0, 0, 0},
                                           Pixel{128, 128, 128, 0, 0, 128}, Pixel{255, 0, 255, 212, 255, 255},
                                           Pixel{255, 255, 0, 42, 255, 255}));

TEST(StatisticsKernels, LinearizeUsesTheTable) {
    AE_Image src(4, 2, AV_RGB), dst(4, 2, AV_RGB);
    // Three planes of two rows each, all 128, which the table turns into 55.
    std::memset(src.data, 128, src.bytesPerLine * 6);
    ASSERT_TRUE(LinearizeSrgb8(&src, &dst));
    for (int p = 0; p < 3; ++p)
        for (int y = 0; y < 2; ++y)
            for (int x = 0; x < 4; ++x) EXPECT_EQ(dst.data[(p * 2 + y) * dst.bytesPerLine + x], 55);
    AE_Image other(3, 2, AV_RGB);
    // Source and destination of different width are refused.
    EXPECT_FALSE(LinearizeSrgb8(&src, &other));
}

TEST(StatisticsKernels, CentreWeightedMean) {
    // Null gives -1, and an image only two pixels wide gives 0.
    EXPECT_EQ(CentreWeightedMean(nullptr), -1.0f);
    AE_Image small(2, 5, AV_Gray);
    EXPECT_EQ(CentreWeightedMean(&small), 0.0f);

    // 3 x 3: border weight -3.375, centre 6.75.
    AE_Image map(3, 3, AV_Gray);
    // The weight is min(ramp(x), ramp(y)); for n = 3 the middle index gives 1 × 20.25 / 2 - 3.375
    // = 6.75 and an edge gives -3.375, so a lone 255 at the centre yields 6.75 / 9.
    map.data[map.bytesPerLine + 1] = 255;
    EXPECT_FLOAT_EQ(CentreWeightedMean(&map), 6.75f / 9.0f);
    map.data[0] = 255;  // a corner lowers it
    EXPECT_FLOAT_EQ(CentreWeightedMean(&map), (6.75f - 3.375f) / 9.0f);

    // All 255: the mean of the weights min(w_x, w_y), clamped to 0..1.
    AE_Image full(64, 48, AV_Gray);
    for (int y = 0; y < 48; ++y) std::memset(full.data + y * full.bytesPerLine, 255, 64);
    // Weight rises linearly from -3.375 at each edge to about 6.75 at the centre, mirrored about
    // the middle.
    auto ramp = [](int i, int n) {
        const int j = i <= (n - 1) / 2 ? i : n - 1 - i;
        return static_cast<float>(j) * 20.25f / static_cast<float>(n - 1) - 3.375f;
    };
    double meanWeight = 0.0;
    for (int y = 0; y < 48; ++y)
        for (int x = 0; x < 64; ++x) meanWeight += std::min(ramp(x, 64), ramp(y, 48));
    meanWeight /= 64.0 * 48.0;
    // The kernel's mean is clamped to 0..1, so the reference is clamped the same way.
    EXPECT_NEAR(CentreWeightedMean(&full), std::min(std::max(meanWeight, 0.0), 1.0), 1e-5);
}

struct HistogramCase {
    const char* name;
    std::vector<int32_t> bins;
    int first, last;
    int median, peak;
};

class HistogramSearch : public ::testing::TestWithParam<HistogramCase> {};

TEST_P(HistogramSearch, MedianAndPeak) {
    const HistogramCase& c = GetParam();
    const int n = static_cast<int>(c.bins.size());
    EXPECT_EQ(FindHistogramMedian(c.bins.data(), n), c.median);
    // The peak search looks only between first and last and needs a minimum share of 0.01 of the
    // total.
    EXPECT_EQ(FindHistogramPeak(c.bins.data(), n, c.first, c.last, 0.01), c.peak);
}

// An all-zero histogram has median -1; equal neighbours and end bins give no peak (0); in
// below_share bin 2 holds 1 of 2001 counts, about 0.0005, under the 0.01 share.
INSTANTIATE_TEST_SUITE_P(StatisticsKernels, HistogramSearch,
                         ::testing::Values(HistogramCase{"single", {1}, 1, 255, 0, -1},
                                           HistogramCase{"zeros", {0, 0, 0, 0}, 1, 3, -1, 0},
                                           HistogramCase{"peak", {0, 5, 9, 2, 0}, 1, 255, 2, 2},
                                           HistogramCase{"plateau", {0, 9, 9, 2, 0}, 1, 255, 2, 0},
                                           HistogramCase{"edge_bins_never", {9, 1, 1, 1, 9}, 1, 255, 2, 0},
                                           HistogramCase{"one_bin_range", {1, 5, 1}, 1, 1, 1, 0},
                                           HistogramCase{"below_share", {1000, 0, 1, 0, 1000}, 1, 255, 2, 0}),
                         [](const ::testing::TestParamInfo<HistogramCase>& info) {
                             // Uses each case's name as the test's name.
                             return std::string(info.param.name);
                         });

}  // namespace
