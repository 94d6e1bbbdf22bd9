/*
 * Checks the streamed line filter against a per-pixel evaluation written out here. That evaluation
 * applies curves to each channel and a separable box blur of radius g. It then takes a local range
 * from five blurred samples at cross distance f and blends input and blur by that range. A
 * trilinear table lookup follows, then a final table indexed by the brightest looked-up channel,
 * with the detail added back. Tables owns every table and hands addresses to an AE_LineFilter
 * through Attach, after InitAnalysisBuffers; Image builds padded test pixels in three layouts.
 * Further tests cover the radii, buffer setup, refusals, the line kernels' scalar and vector
 * paths, and banded threads.
 */
#include "pipeline/line_filter.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include <opencv2/core.hpp>

#include "pipeline/lut_apply_kernels.h"
#include "zarada_64.h"

namespace {

// Points per axis of the lookup table. With points 4 apart, index i of the identity holds min(4i,
// 255).
constexpr int kGrid = 65;

// Table of 65³ points of four bytes each, first axis slowest, fourth byte left 0. Bytes 0, 1 and 2
// of point (i, j, k) follow i, j and k, so interpolating between points returns the input. For
// example, value 6 lies half way between point 1 (4) and point 2 (8) and gives 6.
std::vector<uint8_t> IdentityLut() {
    std::vector<uint8_t> t(static_cast<size_t>(kGrid) * kGrid * kGrid * 4);
    for (int i = 0; i < kGrid; ++i)
        for (int j = 0; j < kGrid; ++j)
            for (int k = 0; k < kGrid; ++k) {
                uint8_t* p = t.data() + ((i * kGrid + j) * kGrid + k) * 4;
                p[0] = static_cast<uint8_t>(std::min(4 * i, 255));
                p[1] = static_cast<uint8_t>(std::min(4 * j, 255));
                p[2] = static_cast<uint8_t>(std::min(4 * k, 255));
                p[3] = 0;
            }
    return t;
}

// Tables of one filter run, owned by the test.
struct Tables {
    // Starts with identity curves, table and final table; only the blend tables depend on the
    // range.
    Tables() : lut(IdentityLut()) {
        for (int c = 0; c < 3; ++c)
            for (int i = 0; i < 256; ++i) curves[c][i] = static_cast<uint8_t>(i);
        for (int r = 0; r < 256; ++r) {
            // Blend weight for local range r: r = 0 gives 0, so the blend is all blur, and from r
            // = 84 on (84 × 0.6 / 50 > 1) it is all input.
            const double w = std::min(r * 0.6 / 50.0, 1.0);
            for (int v = 0; v < 256; ++v) {
                // first[r][v] is w·v and second[r][v] is (1 − w)·v, each truncated. The tiny
                // addend keeps products meant to land on an integer from truncating one below.
                // Since both parts are truncated, first plus second never exceeds the larger of
                // its two inputs, so the byte sum cannot wrap.
                first[r][v] = static_cast<uint8_t>(w * v + 0.0000001);
                second[r][v] = static_cast<uint8_t>((1.0 - w) * v + 0.0000001);
                final[r][v] = static_cast<uint8_t>(v);
            }
        }
    }
    // Curves, table and final table that change every value.
    void MakeNonIdentity(std::mt19937& rng) {
        for (int c = 0; c < 3; ++c)
            for (int i = 0; i < 256; ++i)
                curves[c][i] = static_cast<uint8_t>(std::min(255, 10 + i * (7 + c) / 8));
        std::uniform_int_distribution<int> jitter(-12, 12);
        // Jitters the three colour bytes of each point by up to ±12, clamped, leaving the fourth
        // byte at 0. The draws come from the caller's generator, so tests seeded alike get the
        // same table.
        for (size_t i = 0; i < lut.size(); ++i)
            if (i % 4 != 3) lut[i] = static_cast<uint8_t>(std::clamp(lut[i] + jitter(rng), 0, 255));
        for (int r = 0; r < 256; ++r)
            for (int v = 0; v < 256; ++v)
                final[r][v] = static_cast<uint8_t>(std::min(255, v + (255 - r) * v / 2048));
    }
    // Hands the filter the addresses of this object's arrays, so the Tables must outlive every run
    // that uses them.
    void Attach(AE_LineFilter& filter) const {
        for (int c = 0; c < 3; ++c) filter.curves[c] = curves[c];
        filter.lut = lut.data();
        filter.finalTable = final;
        filter.blendFirst = first;
        filter.blendSecond = second;
    }
    // Per-channel curves applied to each input byte before anything else.
    uint8_t curves[3][256];
    std::vector<uint8_t> lut;
    // Indexed [range][value] for the two blend tables and [top channel][value] for the final
    // table.
    uint8_t first[256][256], second[256][256], final[256][256];
};

// Pixels of one image in one layout: channel c of pixel (x, y) at At(x, y, c).
struct Image {
    Image(int64_t w, int64_t h, int32_t layout, int32_t alphaMode, std::mt19937& rng)
        : width(w), height(h), layout(layout), alphaMode(alphaMode) {
        // Bytes from one pixel to the next: 3 for interleaved pixels, 4 with an alpha byte, and 1
        // in the line and plane layouts, which keep one channel per row.
        step = layout == AV_PixelInt ? (alphaMode != 0 ? 4 : 3) : 1;
        // Each row gets 7 spare bytes past its pixels; 203 pixels of 3 bytes give 616.
        bpl = (layout == AV_PixelInt ? w * step : w) + 7;  // padded lines
        // Line and plane layouts hold three rows of bpl bytes for each image line.
        pixels.resize(static_cast<size_t>(bpl * h * (layout == AV_PixelInt ? 1 : 3)));
        // Smooth shapes with noise and sharp edges, so every branch of the
        // blend is reached.
        std::uniform_int_distribution<int> noise(-20, 20);
        // Fills every byte, padding and alpha included, with random values first, so later checks
        // can tell whether those bytes were kept.
        for (auto& b : pixels) b = static_cast<uint8_t>(rng());
        for (int64_t y = 0; y < h; ++y)
            for (int64_t x = 0; x < w; ++x)
                for (int c = 0; c < 3; ++c) {
                    // Blocks of 9 × 7 pixels alternate dark and light, giving sharp edges, with a
                    // ramp and noise inside. Pixel (10, 0), channel 0, is 180 + 10 + noise.
                    const int v = ((x / 9 + y / 7) % 2 ? 180 : 60) +
                                  static_cast<int>((x * (c + 1) + y) % 40) + noise(rng);
                    At(x, y, c) = static_cast<uint8_t>(std::clamp(v, 0, 255));
                }
    }
    // In AV_LineInt, image line y holds rows 3y, 3y + 1 and 3y + 2, one per channel. In
    // AV_PlaneInt, channel c is a whole plane of height rows. Otherwise channels are interleaved,
    // shifted one byte when alphaMode is 2 so that alpha comes first.
    uint8_t& At(int64_t x, int64_t y, int c) {
        if (layout == AV_LineInt) return pixels[(3 * y + c) * bpl + x];
        if (layout == AV_PlaneInt) return pixels[(c * height + y) * bpl + x];
        return pixels[y * bpl + x * step + (alphaMode == 2 ? 1 : 0) + c];
    }
    int64_t width, height;
    int32_t layout, alphaMode;
    int64_t step = 3, bpl = 0;
    std::vector<uint8_t> pixels;
};

// Direct evaluation of the filter's result for every pixel.
std::vector<uint8_t> ReferenceFilter(Image& img, const Tables& t, int32_t g, int32_t f) {
    const int64_t w = img.width, h = img.height;
    // Box width d and rounded division: g = 1 gives d = 3, and a sum of 5 gives (5 + 1) / 3 = 2.
    const int d = 2 * g + 1;
    auto div = [d](int s) { return (s + d / 2) / d; };
    // Curved input with coordinates clamped to the image, so blur windows repeat the edge pixels.
    auto in = [&](int64_t x, int64_t y, int c) {
        x = std::clamp<int64_t>(x, 0, w - 1);
        y = std::clamp<int64_t>(y, 0, h - 1);
        return static_cast<int>(t.curves[c][img.At(x, y, c)]);
    };
    // The range samples f lines below a centre that is never above line f, so blurred lines run to
    // max(h − 1, f) + f. For h = 4 and f = 14 that gives 29 lines, all blurred from clamped input.
    const int64_t lines = std::max<int64_t>(h - 1, f) + f + 1;  // blurred lines reach below the image
    std::vector<uint8_t> blur(static_cast<size_t>(3 * lines * w));
    std::vector<int> colMean(static_cast<size_t>(w));
    // Each column sum is rounded to a mean before the row of means is summed and rounded again, so
    // the result is two rounded passes, not one division by d².
    for (int c = 0; c < 3; ++c)
        for (int64_t y = 0; y < lines; ++y) {
            for (int64_t x = 0; x < w; ++x) {
                int s = 0;
                for (int k = -g; k <= g; ++k) s += in(x, y + k, c);
                colMean[x] = div(s);
            }
            for (int64_t x = 0; x < w; ++x) {
                int s = 0;
                for (int k = -g; k <= g; ++k) s += colMean[std::clamp<int64_t>(x + k, 0, w - 1)];
                blur[(c * lines + y) * w + x] = static_cast<uint8_t>(div(s));
            }
        }
    auto b = [&](int64_t x, int64_t y, int c) { return static_cast<int>(blur[(c * lines + y) * w + x]); };
    // Largest spread, over the three channels, among the blurred centre and its four neighbours f
    // away. The centre moves down to line f, and into columns f..w − f − 1 when the image is at
    // least 2f + 1 wide. Narrower images keep the centre and clamp the side samples. For f = 2 and
    // w = 203, x = 0 uses centre 2 with sides 0 and 4.
    auto range = [&](int64_t x, int64_t y) {
        const int64_t yy = std::max<int64_t>(y, f);
        int64_t xx = x, left, right;
        if (w >= 2 * f + 1) {
            xx = std::clamp<int64_t>(x, f, w - f - 1);
            left = xx - f;
            right = xx + f;
        } else {
            left = std::max<int64_t>(x - f, 0);
            right = std::min<int64_t>(x + f, w - 1);
        }
        int best = 0;
        for (int c = 0; c < 3; ++c) {
            const int v[5] = {b(xx, yy, c), b(left, yy, c), b(right, yy, c), b(xx, yy - f, c),
                              b(xx, yy + f, c)};
            best = std::max(best, *std::max_element(v, v + 5) - *std::min_element(v, v + 5));
        }
        return best;
    };
    Image result = img;
    for (int64_t y = 0; y < h; ++y)
        for (int64_t x = 0; x < w; ++x) {
            // The range picks the blend row; base mixes the curved input with its blur.
            const int r = range(x, y);
            uint8_t base[3], o[3];
            for (int c = 0; c < 3; ++c)
                base[c] = static_cast<uint8_t>(t.first[r][in(x, y, c)] + t.second[r][b(x, y, c)]);
            // One-pixel rows, so LookupLutRow evaluates the table at base on the scalar path.
            const uint8_t* const baseRows[3] = {&base[0], &base[1], &base[2]};
            uint8_t* const lookedRows[3] = {&o[0], &o[1], &o[2]};
            LookupLutRow(t.lut.data(), baseRows, lookedRows, 1, 1, KernelPath::Scalar);
            // The brightest looked-up channel selects the final table's row.
            const uint8_t top = std::max({o[0], o[1], o[2]});
            for (int c = 0; c < 3; ++c)
                result.At(x, y, c) = t.final[top][std::clamp(o[c] + in(x, y, c) - base[c], 0, 255)];
        }
    // Bytes outside the pixels keep the source image's values.
    return result.pixels;
}

// Expected blur and cross radii for one image size.
struct RadiusCase {
    const char* name;
    int64_t width, height;
    int32_t blur, cross;
};

class LineFilterRadiiTest : public ::testing::TestWithParam<RadiusCase> {};

TEST_P(LineFilterRadiiTest, FollowTheSmallerSide) {
    const RadiusCase& c = GetParam();
    int32_t g = 0, f = 0;
    // The expectations track the smaller side: 700 gives 21 and 14, 500 gives 15 and 10, 100 gives
    // 3 and 2. A 3 × 3 image still gets 1, and 12000 × 9000 is held at 64. At 50 the expected
    // cross distance is 2, the smallest that keeps 2f above g = 2.
    LineFilterRadii(c.width, c.height, 3.0f, 2.0f, &g, &f);
    EXPECT_EQ(g, c.blur);
    EXPECT_EQ(f, c.cross);
    EXPECT_GT(2 * f, g);
}

INSTANTIATE_TEST_SUITE_P(LineFilter, LineFilterRadiiTest,
                         ::testing::Values(RadiusCase{"Landscape1000x700", 1000, 700, 21, 14},
                                           RadiusCase{"Square500", 500, 500, 15, 10},
                                           RadiusCase{"Square100", 100, 100, 3, 2},
                                           RadiusCase{"Square50CrossRaised", 50, 50, 2, 2},
                                           RadiusCase{"Tiny", 3, 3, 1, 1},
                                           RadiusCase{"HugeCapped", 12000, 9000, 64, 64}),
                         [](const ::testing::TestParamInfo<RadiusCase>& info) { return info.param.name; });

TEST(LineFilter, PrimingCountAndRowStride) {
    AE_LineFilter filter;
    // A 1000 × 700 image with 3000 bytes a line is expected to need 50 primed lines and a row
    // stride of 1008.
    EXPECT_EQ(InitAnalysisBuffers(filter, 1000, 700, 3000, AV_PixelInt), 50);
    EXPECT_EQ(filter.rowStride, 1008);
    FreeAnalysisBuffers(filter);
    // After freeing, the buffer pointer reads as empty.
    EXPECT_FALSE(filter.buffer);
    // 1000 and 1001 both become 1008, while 1024 and 2048, already multiples of 16, still gain 16
    // bytes.
    EXPECT_EQ(LineFilterRowStride(2048), 2064);
    EXPECT_EQ(LineFilterRowStride(1024), 1040);
    EXPECT_EQ(LineFilterRowStride(1001), 1008);
}

TEST(LineFilter, RefusesUnusableSizesAndMissingTables) {
    AE_LineFilter filter;
    // Zero width is refused with -1 and no buffer is allocated.
    EXPECT_EQ(InitAnalysisBuffers(filter, 0, 10, 30, AV_PixelInt), -1);
    EXPECT_FALSE(filter.buffer);
    uint8_t pixels[3 * 16 * 16] = {};
    // Both filtering with no buffer and, below, with a buffer but no attached tables return -1.
    EXPECT_EQ(FilterImageLines(filter, pixels, pixels, 0), -1) << "no buffer";
    ASSERT_GT(InitAnalysisBuffers(filter, 16, 16, 48, AV_PixelInt), 0);
    EXPECT_EQ(FilterImageLines(filter, pixels, pixels, 0), -1) << "no tables";
}

// Line width n and radius r for the kernel tests.
struct KernelCase {
    const char* name;
    int32_t n;
    int32_t r;
};

class WindowSumKernelTest : public ::testing::TestWithParam<KernelCase> {};

// Scalar and vector paths give identical bytes, and both equal the box mean
// written out directly.
TEST_P(WindowSumKernelTest, PathsAgreeWithTheBoxMean) {
    const KernelCase& c = GetParam();
    std::mt19937 rng(c.n * 131 + c.r);
    const int d = 2 * c.r + 1;
    // Entry s is s / d rounded. For r = 1 there are 768 entries and entry 5 is (5 + 1) / 3 = 2.
    // The 256·d entries cover any sum up to 255·d.
    std::vector<uint8_t> table(static_cast<size_t>(512 * c.r + 256));
    for (size_t s = 0; s < table.size(); ++s) table[s] = static_cast<uint8_t>((s + d / 2) / d);
    std::vector<uint8_t> add(c.n + 16), remove(c.n + 16);
    std::vector<uint16_t> sumsIn(c.n + 16);
    for (int32_t x = 0; x < c.n; ++x) {
        add[x] = static_cast<uint8_t>(rng());
        // remove never exceeds add, and sumsIn never falls below remove. So the new column sum
        // sumsIn + add − remove stays non-negative and below 255·d, inside the table.
        remove[x] = static_cast<uint8_t>(rng() % (add[x] + 1));
        sumsIn[x] = static_cast<uint16_t>(rng() % (255 * (d - 1)) + remove[x]);
    }
    std::vector<uint16_t> sumsScalar(c.n + 16), sumsVector(c.n + 16), scratch(c.n + 16);
    std::vector<uint8_t> outScalar(c.n + 16), outVector(c.n + 16);
    WindowSumKernel(add.data(), remove.data(), sumsScalar.data(), sumsIn.data(), outScalar.data(),
                    table.data(), scratch.data(), c.r, c.n, KernelPath::Scalar);
    WindowSumKernel(add.data(), remove.data(), sumsVector.data(), sumsIn.data(), outVector.data(),
                    table.data(), scratch.data(), c.r, c.n, KernelPath::Vector);
    EXPECT_EQ(sumsScalar, sumsVector);
    EXPECT_EQ(outScalar, outVector);
    for (int32_t x = 0; x < c.n; ++x) {
        // Column sums move by add − remove. Each output is the rounded mean of the rounded column
        // means in a window clamped to the row, so widths shorter than the window repeat the edge
        // columns.
        ASSERT_EQ(sumsScalar[x], sumsIn[x] + add[x] - remove[x]);
        int s = 0;
        for (int k = -c.r; k <= c.r; ++k) s += table[sumsScalar[std::clamp(x + k, 0, c.n - 1)]];
        ASSERT_EQ(outScalar[x], table[s]) << x;
    }
}

// Widths below, at and far above the window size 2r + 1, including a single column.
INSTANTIATE_TEST_SUITE_P(LineFilter, WindowSumKernelTest,
                         ::testing::Values(KernelCase{"Exact", 3, 1}, KernelCase{"Odd37", 37, 5},
                                           KernelCase{"Odd1001", 1001, 21}, KernelCase{"Wide129", 129, 64},
                                           KernelCase{"Short", 5, 4}, KernelCase{"One", 1, 3},
                                           KernelCase{"Eight", 8, 1}, KernelCase{"Seventeen", 17, 8},
                                           KernelCase{"Wide4000", 4000, 64}),
                         [](const ::testing::TestParamInfo<KernelCase>& info) { return info.param.name; });

// Every column sum a window can hold, for every radius, through both paths:
// the vector form's computed quotients are the table's, and lines whose
// sums sit at the top of the range keep their means.
TEST(WindowSumKernel, VectorQuotientsMatchTheTableForEverySumAndRadius) {
    // Every radius 1..64. With nothing added or removed, n = 255d + 1 columns and sumsIn[x] = x
    // give each possible column sum 0..255d once.
    for (int32_t r = 1; r <= 64; ++r) {
        const int32_t d = 2 * r + 1, n = 255 * d + 1;
        std::vector<uint8_t> table(static_cast<size_t>(256 * d));
        // (s + r) / d equals (s + d/2) / d, since d / 2 = r.
        for (size_t s = 0; s < table.size(); ++s) table[s] = static_cast<uint8_t>((s + r) / d);
        std::vector<uint8_t> none(n, 0), outScalar(n), outVector(n);
        std::vector<uint16_t> sumsIn(n), sumsScalar(n), sumsVector(n), scratch(n);
        for (int32_t x = 0; x < n; ++x) sumsIn[x] = static_cast<uint16_t>(x);
        WindowSumKernel(none.data(), none.data(), sumsScalar.data(), sumsIn.data(), outScalar.data(),
                        table.data(), scratch.data(), r, n, KernelPath::Scalar);
        WindowSumKernel(none.data(), none.data(), sumsVector.data(), sumsIn.data(), outVector.data(),
                        table.data(), scratch.data(), r, n, KernelPath::Vector);
        ASSERT_EQ(outScalar, outVector) << "radius " << r;
        // All columns at the top sum 255·d, so each column mean and each window mean must be
        // exactly 255. The largest sum, 255 × 129 = 32895, still fits 16 bits.
        std::fill(sumsIn.begin(), sumsIn.end(), static_cast<uint16_t>(255 * d));
        WindowSumKernel(none.data(), none.data(), sumsVector.data(), sumsIn.data(), outVector.data(),
                        table.data(), scratch.data(), r, n, KernelPath::Vector);
        ASSERT_EQ(outVector, std::vector<uint8_t>(n, 255)) << "radius " << r;
    }
}

class LocalRangeRowTest : public ::testing::TestWithParam<KernelCase> {};

TEST_P(LocalRangeRowTest, ScalarAndVectorGiveIdenticalBytes) {
    const KernelCase& c = GetParam();
    std::mt19937 rng(c.n * 7 + c.r);
    // Nine random rows, three channels each for the line above, the middle line and the line
    // below, all 16 bytes longer than n.
    std::vector<std::vector<uint8_t>> rows(9, std::vector<uint8_t>(c.n + 16));
    for (auto& row : rows)
        for (auto& v : row) v = static_cast<uint8_t>(rng());
    const uint8_t* above[3] = {rows[0].data(), rows[1].data(), rows[2].data()};
    const uint8_t* middle[3] = {rows[3].data(), rows[4].data(), rows[5].data()};
    const uint8_t* below[3] = {rows[6].data(), rows[7].data(), rows[8].data()};
    std::vector<uint8_t> scalar(c.n), vector(c.n);
    LocalRangeRow(above, middle, below, c.r, c.n, scalar.data(), KernelPath::Scalar);
    LocalRangeRow(above, middle, below, c.r, c.n, vector.data(), KernelPath::Vector);
    EXPECT_EQ(scalar, vector);
    // With a full window in the row, outputs within r of an edge equal the nearest column whose
    // window fits, as the reference's clamped centre gives.
    if (c.n >= 2 * c.r + 1) {
        EXPECT_EQ(scalar[0], scalar[c.r]);
        EXPECT_EQ(scalar[c.n - 1], scalar[c.n - 1 - c.r]);
    }
}

// Narrow has 9 < 2·6 + 1 columns, where the side samples are clamped instead of the centre.
INSTANTIATE_TEST_SUITE_P(LineFilter, LocalRangeRowTest,
                         ::testing::Values(KernelCase{"Exact", 3, 1}, KernelCase{"Odd37", 37, 5},
                                           KernelCase{"Odd1001", 1001, 14}, KernelCase{"Narrow", 9, 6}),
                         [](const ::testing::TestParamInfo<KernelCase>& info) { return info.param.name; });

// One image for the whole-filter tests: size, layout, alpha placement, and whether source and
// destination are one buffer.
struct FilterCase {
    const char* name;
    int64_t width, height;
    int32_t layout, alphaMode;
    bool inPlace;
};

std::string FilterCaseName(const ::testing::TestParamInfo<FilterCase>& info) { return info.param.name; }

// Every layout, alpha last (1) and first (2), in place and separate, only four lines, three
// columns, and a single pixel.
const FilterCase kFilterCases[] = {
    {"Pixel3", 203, 151, AV_PixelInt, 0, false},
    {"Pixel3InPlace", 203, 151, AV_PixelInt, 0, true},
    {"PixelAlphaLast", 77, 130, AV_PixelInt, 1, false},
    {"PixelAlphaFirstInPlace", 131, 64, AV_PixelInt, 2, true},
    {"Line", 150, 99, AV_LineInt, 0, false},
    {"LineInPlace", 97, 101, AV_LineInt, 0, true},
    {"Plane", 120, 161, AV_PlaneInt, 0, false},
    {"PlaneInPlace", 161, 120, AV_PlaneInt, 0, true},
    {"FewLines", 300, 4, AV_PixelInt, 0, false},
    {"NarrowColumn", 3, 90, AV_PixelInt, 0, true},
    {"OnePixel", 1, 1, AV_PlaneInt, 0, false},
};

class LineFilterIdentity : public ::testing::TestWithParam<FilterCase> {};

// Identity curves, table and final table reproduce the input exactly,
// whatever the local range; alpha bytes stay as they were.
TEST_P(LineFilterIdentity, ReproducesTheInputBytes) {
    const FilterCase& c = GetParam();
    std::mt19937 rng(static_cast<uint32_t>(c.width * 1000 + c.height));
    Image img(c.width, c.height, c.layout, c.alphaMode, rng);
    const std::vector<uint8_t> original = img.pixels;
    Tables tables;
    AE_LineFilter filter;
    ASSERT_GT(InitAnalysisBuffers(filter, c.width, c.height, img.bpl, c.layout), 0);
    tables.Attach(filter);
    // Outside in-place runs the destination starts as 0x5A bytes, so any byte the filter leaves
    // alone stays visible.
    std::vector<uint8_t> out = c.inPlace ? img.pixels : std::vector<uint8_t>(img.pixels.size(), 0x5A);
    const std::vector<uint8_t> before = out;
    ASSERT_EQ(FilterImageLines(filter, c.inPlace ? out.data() : img.pixels.data(), out.data(), c.alphaMode),
              0);
    FreeAnalysisBuffers(filter);
    EXPECT_EQ(img.pixels, original) << "the source is read only";
    Image check = img;
    check.pixels = out;
    for (int64_t y = 0; y < c.height; ++y)
        for (int64_t x = 0; x < c.width; ++x)
            for (int ch = 0; ch < 3; ++ch)
                ASSERT_EQ(check.At(x, y, ch), img.At(x, y, ch)) << x << "," << y << " channel " << ch;
    // Bytes outside the pixels (padding, alpha) are never written.
    Image untouched = img;
    untouched.pixels = before;
    for (int64_t y = 0; y < c.height; ++y)
        for (int64_t x = 0; x < c.width; ++x)
            for (int ch = 0; ch < 3; ++ch) untouched.At(x, y, ch) = check.At(x, y, ch);
    EXPECT_EQ(out, untouched.pixels);
}

INSTANTIATE_TEST_SUITE_P(LineFilter, LineFilterIdentity, ::testing::ValuesIn(kFilterCases), FilterCaseName);

class LineFilterResult : public ::testing::TestWithParam<FilterCase> {};

// With curves, a table and a final table that change every value, the
// streamed result equals the per-pixel definition evaluated directly.
TEST_P(LineFilterResult, MatchesTheDirectDefinition) {
    const FilterCase& c = GetParam();
    std::mt19937 rng(static_cast<uint32_t>(c.width * 31 + c.height));
    Image img(c.width, c.height, c.layout, c.alphaMode, rng);
    Tables tables;
    tables.MakeNonIdentity(rng);
    AE_LineFilter filter;
    ASSERT_GT(InitAnalysisBuffers(filter, c.width, c.height, img.bpl, c.layout), 0);
    tables.Attach(filter);
    // The reference uses the radii InitAnalysisBuffers chose, so this checks the streaming and not
    // the radius choice.
    const std::vector<uint8_t> expected =
        ReferenceFilter(img, tables, filter.blurRadius, filter.crossDistance);
    // The destination starts as a copy of the source, so its padding and alpha bytes equal those
    // of the reference, which copies the image too.
    std::vector<uint8_t> out = img.pixels;
    ASSERT_EQ(FilterImageLines(filter, c.inPlace ? out.data() : img.pixels.data(), out.data(), c.alphaMode),
              0);
    // A complete pass leaves the line counter at 0.
    EXPECT_EQ(filter.lineCounter, 0);
    EXPECT_EQ(out, expected);
}

INSTANTIATE_TEST_SUITE_P(LineFilter, LineFilterResult, ::testing::ValuesIn(kFilterCases), FilterCaseName);

class LineFilterPaths : public ::testing::TestWithParam<FilterCase> {};

// The vector forms of the line kernels (the final step's 256-bit one among
// them) give the scalar references' bytes, here with a final table of
// random bytes so that every entry read shows.
TEST_P(LineFilterPaths, ScalarAndWideGiveIdenticalBytes) {
    // The wide path needs AVX2, so without it there is nothing to compare.
    if (!CpuHasAvx2()) GTEST_SKIP() << "the processor has no AVX2";
    const FilterCase& c = GetParam();
    std::mt19937 rng(static_cast<uint32_t>(c.width * 17 + c.height));
    Image img(c.width, c.height, c.layout, c.alphaMode, rng);
    Tables tables;
    tables.MakeNonIdentity(rng);
    for (auto& row : tables.final)
        for (auto& v : row) v = static_cast<uint8_t>(rng());
    std::vector<uint8_t> results[2];
    const KernelPath paths[2] = {KernelPath::Scalar, KernelPath::Wide};
    for (int i = 0; i < 2; ++i) {
        // A fresh filter for each path, so no buffer state carries over from the first run.
        AE_LineFilter filter;
        ASSERT_GT(InitAnalysisBuffers(filter, c.width, c.height, img.bpl, c.layout), 0);
        tables.Attach(filter);
        // The path is chosen after Attach and before filtering.
        filter.path = paths[i];
        results[i] = c.inPlace ? img.pixels : std::vector<uint8_t>(img.pixels.size(), 0x5A);
        ASSERT_EQ(FilterImageLines(filter, c.inPlace ? results[i].data() : img.pixels.data(),
                                   results[i].data(), c.alphaMode),
                  0);
    }
    EXPECT_EQ(results[1], results[0]);
}

INSTANTIATE_TEST_SUITE_P(LineFilter, LineFilterPaths, ::testing::ValuesIn(kFilterCases), FilterCaseName);

}  // namespace

namespace {

struct ThreadCase {
    const char* name;
    int64_t width, height;
    int32_t layout, alphaMode;
    bool inPlace;
};

std::string ThreadCaseName(const ::testing::TestParamInfo<ThreadCase>& info) { return info.param.name; }

// Odd sizes, so that bands differ in height and lines in vector blocks.
const ThreadCase kThreadCases[] = {
    {"Pixel3", 203, 157, AV_PixelInt, 0, false},
    {"Pixel3InPlace", 203, 157, AV_PixelInt, 0, true},
    {"PixelAlphaFirstInPlace", 171, 133, AV_PixelInt, 2, true},
    {"LineInPlace", 99, 141, AV_LineInt, 0, true},
    {"PlaneInPlace", 141, 99, AV_PlaneInt, 0, true},
    {"TallInPlace", 37, 401, AV_PixelInt, 1, true},
};

class LineFilterThreads : public ::testing::TestWithParam<ThreadCase> {
  protected:
    // setNumThreads is process-wide, so each case puts the count back to OpenCV's default.
    void TearDown() override { cv::setNumThreads(-1); }
};

// Runs one whole filter pass with OpenCV held to the given thread count and returns the
// destination bytes. EXPECT is used rather than ASSERT because ASSERT can only return from a void
// function.
std::vector<uint8_t> FilterWithThreads(const ThreadCase& c, const Image& img, const Tables& tables,
                                       int threads) {
    cv::setNumThreads(threads);
    AE_LineFilter filter;
    EXPECT_GT(InitAnalysisBuffers(filter, c.width, c.height, img.bpl, c.layout), 0);
    tables.Attach(filter);
    std::vector<uint8_t> out = c.inPlace ? img.pixels : std::vector<uint8_t>(img.pixels.size(), 0x5A);
    EXPECT_EQ(FilterImageLines(filter, c.inPlace ? out.data() : img.pixels.data(), out.data(), c.alphaMode),
              0);
    return out;
}

// The image filtered in bands, one a thread, gives the bytes of the single
// stream, in place or not.
TEST_P(LineFilterThreads, OneAndFourThreadsGiveIdenticalBytes) {
    const ThreadCase& c = GetParam();
    std::mt19937 rng(static_cast<uint32_t>(c.width * 7 + c.height));
    Image img(c.width, c.height, c.layout, c.alphaMode, rng);
    Tables tables;
    tables.MakeNonIdentity(rng);
    const std::vector<uint8_t> single = FilterWithThreads(c, img, tables, 1);
    const std::vector<uint8_t> banded = FilterWithThreads(c, img, tables, 4);
    EXPECT_EQ(banded, single);
    // In place the padding keeps the source's bytes, as in the reference.
    if (!c.inPlace) return;
    AE_LineFilter filter;
    // A filter is set up only to read the radii the reference needs.
    ASSERT_GT(InitAnalysisBuffers(filter, c.width, c.height, img.bpl, c.layout), 0);
    EXPECT_EQ(single, ReferenceFilter(img, tables, filter.blurRadius, filter.crossDistance));
}

INSTANTIATE_TEST_SUITE_P(LineFilter, LineFilterThreads, ::testing::ValuesIn(kThreadCases), ThreadCaseName);

}  // namespace
