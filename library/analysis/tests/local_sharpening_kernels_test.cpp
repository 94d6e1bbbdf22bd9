#include "analysis/local_sharpening_kernels.h"

#include <gtest/gtest.h>
#include <opencv2/core/utility.hpp>

#include <algorithm>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "analysis/hue_sector_mask.h"
#include "analysis/sharpening.h"
#include "analysis/sharpening_tables.h"
#include "analysis/tests/sharpening_test_image.h"
#include "pipeline/step_masks.h"

namespace {

// Pixel values of the three input lines.
enum class Texture { FullRange, Dark, MidGrey, NearLimits };

struct LineCase {
    const char* name;
    int32_t width;
    Texture texture;
    int32_t t1, t2;  // -1 and huge limits included
    uint32_t seed;
};

uint8_t Sample(Texture t, std::mt19937& rng) {
    switch (t) {
        case Texture::FullRange:
            return uint8_t(rng());
        case Texture::Dark:
            return uint8_t(rng() % 50);
        case Texture::MidGrey:
            return uint8_t(100 + rng() % 60);
        case Texture::NearLimits:
            return uint8_t(rng() % 2 ? rng() % 8 : 248 + rng() % 8);
    }
    return 0;
}

// Random tables, masks and zone windows, so that every table and every
// zone decision is taken somewhere.
struct RandomKernel {
    std::vector<uint8_t> tables = std::vector<uint8_t>(4 * 65536 + kLocalKernelReadSlack);
    std::vector<uint32_t> masks = std::vector<uint32_t>(3 * kHueMaskWords);
    std::vector<uint8_t> zoneBits = std::vector<uint8_t>(kZoneBitEntries + kLocalKernelReadSlack);
    uint8_t division[kDivisionTableBytes];
    LocalSharpeningKernel k;

    RandomKernel(uint32_t seed, int32_t t1, int32_t t2) {
        std::mt19937 rng(seed);
        for (auto& b : tables) b = uint8_t(rng());
        for (auto& w : masks) w = rng();
        BuildDivisionTable(division);
        k.tables = tables.data();
        for (int z = 0; z < 3; ++z) {
            k.masks[z] = masks.data() + z * kHueMaskWords;
            k.windowLow[z] = int32_t(rng() % 400);
            k.windowHigh[z] = k.windowLow[z] + int32_t(rng() % 500);
        }
        BuildZoneBits(k.masks, zoneBits.data());
        k.zoneBits = zoneBits.data();
        k.t1 = t1;
        k.t2 = t2;
        k.division = division;
    }
};

// The line above, the line and the line below, three channels each, from
// nine lines of w bytes in a row.
struct ThreeLines {
    ThreeLines(const std::vector<uint8_t>& in, int32_t w) {
        for (int n = 0; n < 3; ++n) {
            above[n] = in.data() + size_t(n) * w;
            line[n] = in.data() + size_t(3 + n) * w;
            below[n] = in.data() + size_t(6 + n) * w;
        }
    }
    const uint8_t* above[3];
    const uint8_t* line[3];
    const uint8_t* below[3];
};

std::vector<uint8_t> RunLine(const LocalSharpeningKernel& k, const std::vector<uint8_t>& in, int32_t w,
                             KernelPath path) {
    // Input: three lines of three channels; output starts as a marker so that
    // unwritten columns show.
    const ThreeLines lines(in, w);
    std::vector<uint16_t> sums(3 * size_t(w));
    std::vector<uint8_t> out(3 * size_t(w), 0xA5);
    uint16_t* const s[3] = {sums.data(), sums.data() + w, sums.data() + 2 * w};
    uint8_t* const o[3] = {out.data(), out.data() + w, out.data() + 2 * w};
    SharpenLocalLine(k, lines.above, lines.line, lines.below, s, o, w, path);
    return out;
}

class LocalSharpeningKernels : public ::testing::TestWithParam<LineCase> {};

TEST_P(LocalSharpeningKernels, WideMatchesScalar) {
    if (!LocalKernelUsesWide(KernelPath::Wide)) GTEST_SKIP() << "the processor has no AVX2";
    const LineCase& p = GetParam();
    const RandomKernel r(p.seed, p.t1, p.t2);
    std::mt19937 rng(p.seed + 1);
    for (int round = 0; round < 40; ++round) {
        std::vector<uint8_t> in(9 * size_t(p.width));
        for (auto& b : in) b = Sample(p.texture, rng);
        const std::vector<uint8_t> scalar = RunLine(r.k, in, p.width, KernelPath::Scalar);
        const std::vector<uint8_t> wide = RunLine(r.k, in, p.width, KernelPath::Wide);
        ASSERT_EQ(scalar, wide) << "round " << round;
        for (int n = 0; n < 3; ++n) {
            ASSERT_EQ(wide[size_t(n) * p.width], 0xA5) << "first column written";
            ASSERT_EQ(wide[size_t(n + 1) * p.width - 1], 0xA5) << "last column written";
        }
    }
}

INSTANTIATE_TEST_SUITE_P(
    Rows, LocalSharpeningKernels,
    ::testing::Values(LineCase{"FullRangeWide", 517, Texture::FullRange, 36, 120, 1},
                      LineCase{"DarkAroundBothLimits", 300, Texture::Dark, 36, 120, 2},
                      LineCase{"MidGreyAllSharpened", 260, Texture::MidGrey, 36, 120, 3},
                      LineCase{"ClippedDeltas", 97, Texture::NearLimits, 10, 20, 4},
                      LineCase{"NoSmoothing", 200, Texture::FullRange, -1, 120, 5},
                      LineCase{"LimitsBeyondEverySum", 64, Texture::FullRange, 800, 900, 6},
                      LineCase{"SecondLimitBelowFirst", 128, Texture::FullRange, 300, 100, 7},
                      LineCase{"OneVectorAndTail", 18, Texture::FullRange, 36, 120, 8},
                      LineCase{"ShorterThanAVector", 17, Texture::FullRange, 36, 120, 9},
                      LineCase{"ThreePixels", 3, Texture::FullRange, 36, 120, 10}),
    [](const auto& info) { return std::string(info.param.name); });

// Column sums walking from 0 to 765 in steps of one every two columns (each
// channel starting elsewhere): 3x3 sums across the whole range, where the
// vector form divides by nine and three in place of the table.
TEST(LocalSharpeningKernels, SumsAcrossTheWholeRangeMatch) {
    if (!LocalKernelUsesWide(KernelPath::Wide)) GTEST_SKIP() << "the processor has no AVX2";
    const RandomKernel r(11, 36, 120);
    const int32_t w = 2 * 766 + 2;
    std::vector<uint8_t> in(9 * size_t(w));
    for (int32_t x = 0; x < w; ++x) {
        const int32_t c = std::min(x / 2, 765);  // column sum of channel n
        for (int n = 0; n < 3; ++n) {
            const int32_t cs = (c + 255 * n) % 766;
            const uint8_t a = uint8_t(std::min(cs, 255)), b = uint8_t(std::min(std::max(cs - 255, 0), 255));
            const uint8_t d = uint8_t(cs - a - b);
            in[size_t(n) * w + x] = a;
            in[size_t(3 + n) * w + x] = b;
            in[size_t(6 + n) * w + x] = d;
        }
    }
    EXPECT_EQ(RunLine(r.k, in, w, KernelPath::Scalar), RunLine(r.k, in, w, KernelPath::Wide));
}

// The whole step with the library's own tables and masks on a colourful
// image (greens, skin, sky and the rest) gives the same bytes on both paths.
TEST(LocalSharpeningKernels, WholeImageWideMatchesScalar) {
    if (!LocalKernelUsesWide(KernelPath::Wide)) GTEST_SKIP() << "the processor has no AVX2";
    for (int32_t order : {AV_RGB, AV_BGR}) {
        SharpeningTestImage a(520, 490, order), b(520, 490, order);
        std::mt19937 rng(21);
        for (int32_t y = 0; y < 490; ++y)
            for (int32_t x = 0; x < 520; ++x) {
                // Slowly varying hues with fine noise on top.
                const int r = 60 + (x * 150) / 520 + int(rng() % 24);
                const int g = 40 + (y * 180) / 490 + int(rng() % 24);
                const int bl = 30 + ((x + y) * 200) / 1010 + int(rng() % 24);
                a.Set(x, y, uint8_t(r), uint8_t(g), uint8_t(bl));
            }
        b.pixels = a.pixels;
        b.img.data = b.pixels.data();
        auto s = std::make_unique<CAE_Sharpening>(order == AV_RGB ? 1 : 0, 0);
        ASSERT_EQ(s->ProcessLocal(a.img, KernelPath::Scalar), 0);
        ASSERT_EQ(s->ProcessLocal(b.img, KernelPath::Wide), 0);
        EXPECT_EQ(a.pixels, b.pixels) << "order " << order;
    }
}

// The vector form keeps the masks as a byte table between calls; masks
// changed after a call reach the next call as they reach the reference.
TEST(LocalSharpeningKernels, ChangedMasksReachTheVectorFormOnTheNextCall) {
    if (!LocalKernelUsesWide(KernelPath::Wide)) GTEST_SKIP() << "the processor has no AVX2";
    SharpeningTestImage first(520, 490), wide(520, 490), scalar(520, 490);
    std::mt19937 rng(23);
    for (int32_t y = 0; y < 490; ++y)
        for (int32_t x = 0; x < 520; ++x)
            first.Set(x, y, uint8_t(60 + (x * 150) / 520 + int(rng() % 24)),
                      uint8_t(40 + (y * 180) / 490 + int(rng() % 24)),
                      uint8_t(30 + ((x + y) * 200) / 1010 + int(rng() % 24)));
    for (SharpeningTestImage* t : {&wide, &scalar}) {
        t->pixels = first.pixels;
        t->img.data = t->pixels.data();
    }
    auto s = std::make_unique<CAE_Sharpening>(1, 0);
    ASSERT_EQ(s->ProcessLocal(first.img, KernelPath::Wide), 0);
    for (auto& mask : s->masks)
        for (auto& word : mask) word = ~word;
    ASSERT_EQ(s->ProcessLocal(wide.img, KernelPath::Wide), 0);
    ASSERT_EQ(s->ProcessLocal(scalar.img, KernelPath::Scalar), 0);
    EXPECT_NE(wide.pixels, first.pixels);
    EXPECT_EQ(wide.pixels, scalar.pixels);
}

// Row copies between interleaved pixels and channel lines.
struct RowCase {
    const char* name;
    int32_t step;     // bytes a pixel
    bool alphaFirst;  // the colour bytes start one byte into the pixel
    int32_t width;
};

class PixelRowCopies : public ::testing::TestWithParam<RowCase> {};

// Both forms give the definition's bytes: the split fills every column from
// the colour bytes, the merge writes the colour bytes of its columns and no
// other byte. The rows are exactly as long as their pixels, so a read or
// write past the row shows under the address sanitizer.
TEST_P(PixelRowCopies, VectorAndScalarGiveTheDefinitionsBytes) {
    const RowCase& p = GetParam();
    const int32_t w = p.width, step = p.step;
    const size_t first = p.alphaFirst ? 1 : 0;
    std::mt19937 rng(uint32_t(w * 8 + step + int(p.alphaFirst)));
    for (int round = 0; round < 8; ++round) {
        std::vector<uint8_t> row(size_t(w) * size_t(step));
        for (auto& b : row) b = uint8_t(rng());
        std::vector<uint8_t> channels(3 * size_t(w));
        for (auto& b : channels) b = uint8_t(rng());
        for (KernelPath path : {KernelPath::Scalar, KernelPath::Wide}) {
            std::vector<uint8_t> split(3 * size_t(w), 0xA5);
            uint8_t* const lines[3] = {split.data(), split.data() + w, split.data() + 2 * w};
            SplitPixelRow(row.data() + first, step, lines, w, path);
            for (int32_t x = 0; x < w; ++x)
                for (int n = 0; n < 3; ++n)
                    ASSERT_EQ(lines[n][x], row[size_t(x) * size_t(step) + first + size_t(n)])
                        << "split, column " << x << " channel " << n;

            const uint8_t* const sources[3] = {channels.data(), channels.data() + w, channels.data() + 2 * w};
            const int32_t ranges[3][2] = {{0, w}, {1, w - 1}, {std::min(w, 5), std::max(0, w - 3)}};
            for (const auto& range : ranges) {
                std::vector<uint8_t> merged = row;
                MergePixelRow(sources, merged.data() + first, step, range[0], range[1], path);
                for (int32_t x = 0; x < w; ++x)
                    for (size_t b = 0; b < size_t(step); ++b) {
                        const size_t at = size_t(x) * size_t(step) + b;
                        const bool colour = b >= first && b < first + 3;
                        const uint8_t want =
                            colour && x >= range[0] && x < range[1] ? sources[b - first][x] : row[at];
                        ASSERT_EQ(merged[at], want)
                            << "merge " << range[0] << ".." << range[1] << ", column " << x << " byte " << b;
                    }
            }
        }
    }
}

// The sharpened line stored straight into the pixels: the colour bytes of
// the inner columns get the line kernel's results, every other byte (alpha,
// the first and last column) keeps its value, on both forms.
TEST_P(PixelRowCopies, SharpenedLineStoredStraightIntoThePixels) {
    const RowCase& p = GetParam();
    const int32_t w = p.width, step = p.step;
    const size_t first = p.alphaFirst ? 1 : 0;
    const RandomKernel r(uint32_t(w + step), 36, 120);
    std::mt19937 rng(uint32_t(w * 4 + step + int(p.alphaFirst)));
    for (int round = 0; round < 8; ++round) {
        std::vector<uint8_t> in(9 * size_t(w));
        for (auto& b : in) b = uint8_t(rng());
        std::vector<uint8_t> row(size_t(w) * size_t(step));
        for (auto& b : row) b = uint8_t(rng());
        const std::vector<uint8_t> lineResult = RunLine(r.k, in, w, KernelPath::Scalar);
        const ThreeLines lines(in, w);
        for (KernelPath path : {KernelPath::Scalar, KernelPath::Wide}) {
            std::vector<uint16_t> sums(3 * size_t(w));
            std::vector<uint8_t> work(3 * size_t(w));
            uint16_t* const s[3] = {sums.data(), sums.data() + w, sums.data() + 2 * w};
            uint8_t* const o[3] = {work.data(), work.data() + w, work.data() + 2 * w};
            std::vector<uint8_t> pixels = row;
            SharpenLocalPixels(r.k, lines.above, lines.line, lines.below, s, o, pixels.data() + first, step,
                               w, path);
            for (int32_t x = 0; x < w; ++x)
                for (size_t b = 0; b < size_t(step); ++b) {
                    const size_t at = size_t(x) * size_t(step) + b;
                    const bool colour = b >= first && b < first + 3;
                    const uint8_t want = colour && x >= 1 && x < w - 1
                                             ? lineResult[(b - first) * size_t(w) + size_t(x)]
                                             : row[at];
                    ASSERT_EQ(pixels[at], want) << "round " << round << ", column " << x << " byte " << b;
                }
        }
    }
}

// Widths around the blocks of sixteen and thirty-two pixels (a block needs
// one more pixel after it), three- and four-byte pixels, alpha last and first.
INSTANTIATE_TEST_SUITE_P(
    Rows, PixelRowCopies,
    ::testing::Values(RowCase{"ThreeBytesOnePixel", 3, false, 1}, RowCase{"ThreeBytesW3", 3, false, 3},
                      RowCase{"ThreeBytesW16", 3, false, 16}, RowCase{"ThreeBytesW17", 3, false, 17},
                      RowCase{"ThreeBytesW18", 3, false, 18}, RowCase{"ThreeBytesW33", 3, false, 33},
                      RowCase{"ThreeBytesW34", 3, false, 34}, RowCase{"ThreeBytesW32", 3, false, 32},
                      RowCase{"ThreeBytesW49", 3, false, 49}, RowCase{"ThreeBytesW50", 3, false, 50},
                      RowCase{"ThreeBytesW65", 3, false, 65}, RowCase{"ThreeBytesW66", 3, false, 66},
                      RowCase{"ThreeBytesW517", 3, false, 517}, RowCase{"AlphaLastW16", 4, false, 16},
                      RowCase{"AlphaLastW17", 4, false, 17}, RowCase{"AlphaLastW18", 4, false, 18},
                      RowCase{"AlphaLastW33", 4, false, 33}, RowCase{"AlphaLastW49", 4, false, 49},
                      RowCase{"AlphaLastW65", 4, false, 65}, RowCase{"AlphaLastW66", 4, false, 66},
                      RowCase{"AlphaLastW499", 4, false, 499}, RowCase{"AlphaFirstOnePixel", 4, true, 1},
                      RowCase{"AlphaFirstW16", 4, true, 16}, RowCase{"AlphaFirstW17", 4, true, 17},
                      RowCase{"AlphaFirstW18", 4, true, 18}, RowCase{"AlphaFirstW33", 4, true, 33},
                      RowCase{"AlphaFirstW34", 4, true, 34}, RowCase{"AlphaFirstW32", 4, true, 32},
                      RowCase{"AlphaFirstW49", 4, true, 49}, RowCase{"AlphaFirstW64", 4, true, 64},
                      RowCase{"AlphaFirstW65", 4, true, 65}, RowCase{"AlphaFirstW66", 4, true, 66},
                      RowCase{"AlphaFirstW499", 4, true, 499}),
    [](const auto& info) { return std::string(info.param.name); });

// The whole step on small images (narrow widths around the blocks): the
// vector forms on one and on four threads give the scalar reference's bytes
// for both colour orders and four-byte pixels with alpha last and first.
struct ImageCase {
    const char* name;
    int32_t colorOrder;
    int32_t width;
};

class LocalSharpeningImages : public ::testing::TestWithParam<ImageCase> {};

TEST_P(LocalSharpeningImages, WideOnOneAndFourThreadsMatchesScalar) {
    const ImageCase& p = GetParam();
    const int32_t h = 70;  // 68 inner lines: four bands on four threads
    SharpeningTestImage ref(p.width, h, p.colorOrder);
    std::mt19937 rng(uint32_t(p.width * 16 + p.colorOrder));
    for (auto& b : ref.pixels) b = uint8_t(40 + rng() % 200);
    ref.img.doneMask = kDoneResized;  // small images are sharpened after a resize only
    SharpeningTestImage one(p.width, h, p.colorOrder), four(p.width, h, p.colorOrder);
    for (SharpeningTestImage* t : {&one, &four}) {
        t->pixels = ref.pixels;
        t->img.data = t->pixels.data();
        t->img.doneMask = kDoneResized;
    }
    const std::vector<uint8_t> before = ref.pixels;
    const int threads = cv::getNumThreads();
    auto s = std::make_unique<CAE_Sharpening>(p.colorOrder == AV_BGR || p.colorOrder == AV_BGRA ? 0 : 1, 0);
    cv::setNumThreads(1);
    const int scalar = s->ProcessLocal(ref.img, KernelPath::Scalar);
    const int wideOne = s->ProcessLocal(one.img, KernelPath::Wide);
    cv::setNumThreads(4);
    const int wideFour = s->ProcessLocal(four.img, KernelPath::Wide);
    cv::setNumThreads(threads);
    ASSERT_EQ(scalar, 0);
    ASSERT_EQ(wideOne, 0);
    ASSERT_EQ(wideFour, 0);
    EXPECT_NE(ref.pixels, before);
    EXPECT_EQ(one.pixels, ref.pixels);
    EXPECT_EQ(four.pixels, ref.pixels);
}

INSTANTIATE_TEST_SUITE_P(
    Rows, LocalSharpeningImages,
    ::testing::Values(ImageCase{"RgbW3", AV_RGB, 3}, ImageCase{"RgbW18", AV_RGB, 18},
                      ImageCase{"RgbW19", AV_RGB, 19}, ImageCase{"RgbW34", AV_RGB, 34},
                      ImageCase{"RgbW35", AV_RGB, 35}, ImageCase{"RgbW51", AV_RGB, 51},
                      ImageCase{"RgbW67", AV_RGB, 67}, ImageCase{"BgrW18", AV_BGR, 18},
                      ImageCase{"BgrW301", AV_BGR, 301}, ImageCase{"RgbaW18", AV_RGBA, 18},
                      ImageCase{"RgbaW35", AV_RGBA, 35}, ImageCase{"BgraW301", AV_BGRA, 301},
                      ImageCase{"ArgbW18", AV_ARGB, 18}, ImageCase{"ArgbW19", AV_ARGB, 19},
                      ImageCase{"ArgbW67", AV_ARGB, 67}, ImageCase{"RgbaW67", AV_RGBA, 67},
                      ImageCase{"AbgrW35", AV_ABGR, 35}, ImageCase{"AbgrW301", AV_ABGR, 301}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
