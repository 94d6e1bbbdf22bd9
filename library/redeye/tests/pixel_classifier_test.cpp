/*
 * Tests the two-pass pixel classifier. InitPixelClassifier derives a window radius, a line stride
 * and a work buffer from the image. ClassifyImagePass1 marks pixels whose colour is in class 1 in
 * a segment plane, returns their count and writes three means. ClassifyImagePass2 keeps a plane's
 * set pixels only where the detail value (byte minus local box mean plus 128) is in class 2. Each
 * Init is paired with FreeClassifierBuffer. Results are compared with a scalar Reference across
 * pixel layouts, across the Scalar, Vector and Wide kernel paths, and across OpenCV thread counts
 * that split the work into row bands, including on shared photos with the tables
 * CAE_RedEyeRemoval::Init builds.
 */
#include "redeye/pixel_classifier.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <memory>
#include <opencv2/core/utility.hpp>
#include <random>
#include <string>
#include <vector>

#include "api/image_record.h"
#include "pipeline/line_filter.h"
#include "red_eye_test_support.h"
#include "redeye/bit_plane.h"
#include "redeye/red_eye_allocation.h"
#include "redeye/red_eye_exceptions.h"
#include "redeye/red_eye_removal.h"
#include "testing/shared_data.h"
#include "zarada_64.h"

namespace {

// 256 rows of 8 words hold 256 bits per row, one per column value. RedLeaningTable addresses bit
// col of row as word row * 8 + (col >> 5), bit col & 31.
constexpr int kClassTableWords = 256 * 8;

struct RadiusCase {
    const char* name;
    int32_t shortSide;
    int32_t radius;
};

class ClassifierRadiusTest : public ::testing::TestWithParam<RadiusCase> {};

// The radius follows the shorter side, whichever of width and height it is, so both argument
// orders must give the same value.
TEST_P(ClassifierRadiusTest, FollowsTheShorterSide) {
    const RadiusCase& c = GetParam();
    EXPECT_EQ(ClassifierRadius(c.shortSide + 500, c.shortSide, 3.0f), c.radius);
    EXPECT_EQ(ClassifierRadius(c.shortSide, c.shortSide + 1, 3.0f), c.radius);
}

// At 3 percent: 1000 gives 30; 768 gives 23.04 and so 23; 2200 would give 66 but is held at 64;
// and 10 gives 0.3 yet still yields 1.
INSTANTIATE_TEST_SUITE_P(RedEye, ClassifierRadiusTest,
                         ::testing::Values(RadiusCase{"Side1000", 1000, 30}, RadiusCase{"Side768", 768, 23},
                                           RadiusCase{"Side2200Limited", 2200, 64},
                                           RadiusCase{"Side10", 10, 1}),
                         [](const ::testing::TestParamInfo<RadiusCase>& info) {
                             return std::string(info.param.name);
                         });

struct StrideCase {
    const char* name;
    int32_t width;
    int32_t stride;
};

class ClassifierStrideTest : public ::testing::TestWithParam<StrideCase> {};

TEST_P(ClassifierStrideTest, MovesOffMultiplesOf2048And64) {
    AE_PixelClassifier c;
    c.windowPercent = 3.0f;
    // The table's content plays no part in the stride, so an all-zero one will do.
    uint32_t table[kClassTableWords] = {};
    InitPixelClassifier(c, GetParam().width, 50, GetParam().width * 3, BitPlaneWordsPerLine(GetParam().width),
                        table, 0, 765, table, 0, 765, AV_PixelInt);
    EXPECT_EQ(c.lineStride, GetParam().stride);
    FreeClassifierBuffer(c);
    EXPECT_EQ(c.buffer, nullptr);
}

// 640 and 2048 are multiples of 64, and each gets 16 more; 1000 is only taken up to 1008, the next
// multiple of 16.
INSTANTIATE_TEST_SUITE_P(RedEye, ClassifierStrideTest,
                         ::testing::Values(StrideCase{"Width640", 640, 656},
                                           StrideCase{"Width2048", 2048, 2064},
                                           StrideCase{"Width1000", 1000, 1008}),
                         [](const ::testing::TestParamInfo<StrideCase>& info) {
                             return std::string(info.param.name);
                         });

// Reference: the two-stage rounded box mean of byte k with the border rows
// and columns repeated, detail values and the class test, pixel by pixel.
struct Reference {
    int32_t w, h, r;
    std::vector<uint8_t> q;
    const std::vector<Rgb>& px;
    Reference(int32_t w_, int32_t h_, int32_t r_, const std::vector<Rgb>& p) : w(w_), h(h_), r(r_), px(p) {
        // q[k] is k / n rounded to the nearest integer, for every possible sum of n bytes, so k
        // runs up to n x 256 - 1. With n = 11, q[16] = 1 and q[17] = 2.
        const int32_t n = 2 * r + 1;
        q.resize(static_cast<size_t>(n) * 256);
        for (int32_t k = 0; k < n * 256; ++k)
            q[k] = static_cast<uint8_t>(static_cast<float>(k) * (1.0f / static_cast<float>(n)) + 0.5f);
    }
    // Memory byte k of the pixel in B, G, R order.
    int32_t Byte(int32_t y, int32_t x, int k) const {
        const Rgb& c = px[static_cast<size_t>(y) * w + x];
        return k == 0 ? c.b : (k == 1 ? c.g : c.r);
    }
    // Rounds the mean of each clamped column of 2r + 1 bytes through q, then rounds the mean of
    // those 2r + 1 column means through q again. Clamping the coordinates repeats the edge rows
    // and columns. Because the column means also stay within 0 to 255, their sum still fits q.
    int32_t Mean(int32_t y, int32_t x, int k) const {
        int32_t sum = 0;
        for (int32_t i = -r; i <= r; ++i) {
            const int32_t cx = std::clamp(x + i, 0, w - 1);
            int32_t col = 0;
            for (int32_t j = -r; j <= r; ++j) col += Byte(std::clamp(y + j, 0, h - 1), cx, k);
            sum += q[col];
        }
        return q[sum];
    }
};

struct LayoutCase {
    const char* name;
    int32_t order;
    int32_t interleave;
};

class ClassifierPassTest : public ::testing::TestWithParam<LayoutCase> {};

TEST_P(ClassifierPassTest, PassTwoKeepsExactlyThePixelsWhoseDetailIsInTheClass) {
    constexpr int32_t w = 45, h = 23;
    std::mt19937 rng(7);
    std::vector<Rgb> colours(static_cast<size_t>(w) * h);
    for (Rgb& c : colours)
        c = Rgb{static_cast<uint8_t>(rng() & 255), static_cast<uint8_t>(rng() & 255),
                static_cast<uint8_t>(rng() & 255)};
    std::vector<uint32_t> table(kClassTableWords);
    // Random words put about half of all colour combinations in the class, so both outcomes occur
    // at many pixels.
    for (uint32_t& word : table) word = static_cast<uint32_t>(rng());

    AE_Image image;
    std::vector<uint8_t> pixels;
    PaintTestImage(image, pixels, w, h, GetParam().order, GetParam().interleave,
                   [&](int32_t y, int32_t x) { return colours[static_cast<size_t>(y) * w + x]; });
    // The B,G,R orders keep memory bytes B, G, R.
    AE_PixelClassifier c;
    c.windowPercent = 20.0f;  // r = 5 on the short side of 23
    AE_BitPlane plane;
    // Every pixel starts set, so pass 2 decides every bit of the plane.
    DrawPlane(plane, w, h, [](int32_t, int32_t) { return true; });
    const int32_t n =
        InitPixelClassifier(c, w, h, static_cast<int32_t>(image.bytesPerLine), plane.wordsPerLine,
                            table.data(), 0, 765, table.data(), 100, 600, GetParam().interleave);
    // 11 is 2r + 1 for the r = 5 noted above.
    ASSERT_EQ(n, 11);
    ClassifyImagePass2(c, image.data, table.data(), 100, 600, plane.bits, GetParam().interleave,
                       AE_Image::AlphaPlacement(GetParam().order));
    FreeClassifierBuffer(c);

    const Reference ref(w, h, 5, colours);
    int32_t kept = 0;
    for (int32_t y = 0; y < h; ++y)
        for (int32_t x = 0; x < w; ++x) {
            int32_t d[3];
            for (int k = 0; k < 3; ++k)
                d[k] = std::clamp(ref.Byte(y, x, k) - ref.Mean(y, x, k) + 128, 0, 255);
            const bool expected = InColourClass(table.data(), 100, 600, d[0], d[1], d[2]);
            ASSERT_EQ(plane.Get(y, x), expected) << y << "," << x;
            kept += expected;
        }
    // Makes sure the class is not empty for this image, so the pixel-by-pixel match is not
    // vacuous.
    EXPECT_GT(kept, 0);
}

// The 128-bit form of both passes marks the same pixels and finds the same
// means as the scalar reference, on a line that ends inside a chunk and
// with a plane whose words are partly empty (pass 2 skips those).
TEST_P(ClassifierPassTest, VectorAndScalarFormsAgree) {
    constexpr int32_t w = 173, h = 41;
    std::mt19937 rng(11);
    std::vector<Rgb> colours(static_cast<size_t>(w) * h);
    for (Rgb& c : colours) {
        // Blue and green share a random base byte, blue with up to its low 6 bits flipped and
        // green with up to its low 4, while red is independent.
        const uint8_t base = static_cast<uint8_t>(rng() & 255);
        c = Rgb{static_cast<uint8_t>(base ^ (rng() & 63)), static_cast<uint8_t>(base ^ (rng() & 15)),
                static_cast<uint8_t>(rng() & 255)};
    }
    std::vector<uint32_t> table1(kClassTableWords), table2(kClassTableWords);
    for (uint32_t& word : table1) word = static_cast<uint32_t>(rng());
    // OR of two random words sets about three quarters of the bits, so the second class covers
    // more colours than the first.
    for (uint32_t& word : table2) word = static_cast<uint32_t>(rng()) | static_cast<uint32_t>(rng());
    AE_Image image;
    std::vector<uint8_t> pixels;
    PaintTestImage(image, pixels, w, h, GetParam().order, GetParam().interleave,
                   [&](int32_t y, int32_t x) { return colours[static_cast<size_t>(y) * w + x]; });
    const int32_t alpha = AE_Image::AlphaPlacement(GetParam().order);

    struct Result {
        AE_BitPlane seg, kept;
        uint32_t means[3] = {};
        int64_t count = 0;
    } results[3];
    // The scalar result, at index 0, is the reference that the Vector and Wide results must equal.
    const KernelPath paths[3] = {KernelPath::Scalar, KernelPath::Vector, KernelPath::Wide};
    for (int k = 0; k < 3; ++k) {
        Result& res = results[k];
        AE_PixelClassifier c;
        c.windowPercent = 10.0f;
        DrawPlane(res.seg, w, h, [](int32_t, int32_t) { return false; });
        // Rows with y % 7 == 3, and columns 40 to 100, start empty in the kept plane, which gives
        // the partly empty words mentioned in the test comment.
        DrawPlane(res.kept, w, h, [](int32_t y, int32_t x) { return y % 7 != 3 && (x < 40 || x > 100); });
        InitPixelClassifier(c, w, h, static_cast<int32_t>(image.bytesPerLine), res.seg.wordsPerLine,
                            table1.data(), 100, 600, table2.data(), 90, 620, GetParam().interleave);
        res.count = ClassifyImagePass1(c, image.data, res.seg.bits, res.means[0], res.means[1], res.means[2],
                                       GetParam().interleave, alpha, paths[k]);
        ClassifyImagePass2(c, image.data, table2.data(), 90, 620, res.kept.bits, GetParam().interleave, alpha,
                           paths[k]);
        FreeClassifierBuffer(c);
    }
    EXPECT_GT(results[0].count, 0);
    EXPECT_GT(CountPixels(results[0].seg), 0);
    EXPECT_GT(CountPixels(results[0].kept), 0);
    for (int form = 1; form < 3; ++form) {
        const Result& res = results[form];
        EXPECT_EQ(res.count, results[0].count);
        for (int k = 0; k < 3; ++k) EXPECT_EQ(res.means[k], results[0].means[k]);
        for (auto plane : {&Result::seg, &Result::kept})
            for (int32_t y = 0; y < h; ++y)
                for (int32_t x = 0; x < w; ++x)
                    ASSERT_EQ((res.*plane).Get(y, x), (results[0].*plane).Get(y, x))
                        << "form " << form << " at " << y << "," << x;
    }
}

// Both passes over one image with one kernel path and OpenCV thread count:
// the planes' words (padding included) and pass 1's figures.
struct PassOutput {
    std::vector<uint32_t> seg, kept;
    uint32_t means[3] = {};
    int64_t count = 0;
    int64_t bands = 0;
    // bands is left out because it depends on the thread count, which differs between the runs
    // being compared.
    bool operator==(const PassOutput& o) const {
        return seg == o.seg && kept == o.kept && count == o.count && means[0] == o.means[0] &&
               means[1] == o.means[1] && means[2] == o.means[2];
    }
};

PassOutput RunPasses(const AE_Image& image, float windowPercent, const uint32_t* table1,
                     const uint32_t* table2, KernelPath path, int threads) {
    // The previous OpenCV thread count is restored before returning, so later tests do not inherit
    // this run's setting.
    const int saved = cv::getNumThreads();
    cv::setNumThreads(threads);
    const int32_t w = static_cast<int32_t>(image.width), h = static_cast<int32_t>(image.height);
    const int32_t alpha = AE_Image::AlphaPlacement(image.colorOrder);
    AE_PixelClassifier c;
    c.windowPercent = windowPercent;
    AE_BitPlane seg, kept;
    DrawPlane(seg, w, h, [](int32_t, int32_t) { return false; });
    // Tiles of 40 x 30 pixels, with the tiles whose column and row indices sum to 2 modulo 5 left
    // empty.
    DrawPlane(kept, w, h, [](int32_t y, int32_t x) { return (x / 40 + y / 30) % 5 != 2; });
    InitPixelClassifier(c, w, h, static_cast<int32_t>(image.bytesPerLine), seg.wordsPerLine, table1, 150, 600,
                        table2, 90, 650, image.interleave);
    PassOutput out;
    // ClassifierBandCount reports how many row bands the passes use for this classifier and
    // layout. The band test expects it to equal the thread count, 1 or 4.
    out.bands = ClassifierBandCount(c, image.interleave, alpha);
    out.count = ClassifyImagePass1(c, image.data, seg.bits, out.means[0], out.means[1], out.means[2],
                                   image.interleave, alpha, path);
    ClassifyImagePass2(c, image.data, table2, 90, 650, kept.bits, image.interleave, alpha, path);
    FreeClassifierBuffer(c);
    // Copies whole words, padding included, so a write past a line's width also breaks equality.
    out.seg.assign(seg.bits, seg.bits + seg.WordCount());
    out.kept.assign(kept.bits, kept.bits + kept.WordCount());
    cv::setNumThreads(saved);
    return out;
}

// Red-leaning class tables: class 1 where red leads green, class 2 (details)
// where the red detail exceeds the green one.
std::vector<uint32_t> RedLeaningTable(bool redFirst) {
    std::vector<uint32_t> table(kClassTableWords, 0);
    for (int32_t row = 0; row < 256; ++row)
        for (int32_t col = 0; col < 256; ++col) {
            // With redFirst the row value takes the red part and the column the blue; otherwise
            // the two swap.
            const int32_t redLead = redFirst ? row : col, blueLead = redFirst ? col : row;
            if (redLead > 140 && blueLead < 150)
                table[static_cast<size_t>(row * 8 + (col >> 5))] |= 1u << (col & 31);
        }
    return table;
}

// Four row bands give the bytes of one band and of the streaming
// reference, with the image's lines split across band borders in every
// layout.
class ClassifierBandTest : public ::testing::TestWithParam<LayoutCase> {};

TEST_P(ClassifierBandTest, FourThreadsGiveTheBytesOfOne) {
    constexpr int32_t w = 301, h = 407;
    std::mt19937 rng(5);
    std::vector<Rgb> colours(static_cast<size_t>(w) * h);
    for (int32_t y = 0; y < h; ++y)
        for (int32_t x = 0; x < w; ++x) {
            // Adding 97 before the second modulo keeps the remainder non-negative for columns left
            // of 60. The 9 x 9 spots therefore repeat every 97 columns from column 60, and every
            // 53 rows from row 0.
            const bool spot = ((x - 60) % 97 + 97) % 97 < 9 && y % 53 < 9;
            const uint8_t noise = static_cast<uint8_t>(rng() & 31);
            colours[static_cast<size_t>(y) * w + x] =
                spot ? Rgb{static_cast<uint8_t>(190 + noise), static_cast<uint8_t>(30 + noise), 40}
                     : Rgb{static_cast<uint8_t>(120 + noise), static_cast<uint8_t>(110 + (x + y) % 40), 100};
        }
    AE_Image image;
    std::vector<uint8_t> pixels;
    PaintTestImage(image, pixels, w, h, GetParam().order, GetParam().interleave,
                   [&](int32_t y, int32_t x) { return colours[static_cast<size_t>(y) * w + x]; });
    const int32_t order = GetParam().order;
    const bool redFirst = order == AV_RGB || order == AV_RGBA || order == AV_ARGB;
    const std::vector<uint32_t> t1 = RedLeaningTable(redFirst), t2 = RedLeaningTable(redFirst);
    // The scalar path on one thread is the reference. Wide on one thread, Wide on four threads and
    // Vector on four threads must each match it byte for byte.
    const PassOutput reference = RunPasses(image, 5.0f, t1.data(), t2.data(), KernelPath::Scalar, 1);
    const PassOutput one = RunPasses(image, 5.0f, t1.data(), t2.data(), KernelPath::Wide, 1);
    const PassOutput four = RunPasses(image, 5.0f, t1.data(), t2.data(), KernelPath::Wide, 4);
    const PassOutput fourPortable = RunPasses(image, 5.0f, t1.data(), t2.data(), KernelPath::Vector, 4);
    // The band counts follow the thread counts, so the four-thread runs split the 407 rows into
    // bands.
    EXPECT_EQ(one.bands, 1);
    EXPECT_EQ(four.bands, 4);
    EXPECT_GT(reference.count, 0);
    EXPECT_TRUE(one == reference);
    EXPECT_TRUE(four == reference);
    EXPECT_TRUE(fourPortable == reference);
}

// These layouts include red-first orders. The band test can cover them because it compares runs
// with each other rather than with the B, G, R Reference.
INSTANTIATE_TEST_SUITE_P(RedEye, ClassifierBandTest,
                         ::testing::Values(LayoutCase{"PixelBgr", AV_BGR, AV_PixelInt},
                                           LayoutCase{"PixelRgb", AV_RGB, AV_PixelInt},
                                           LayoutCase{"PixelAbgr", AV_ABGR, AV_PixelInt},
                                           LayoutCase{"PixelRgba", AV_RGBA, AV_PixelInt},
                                           LayoutCase{"LineBgr", AV_BGR, AV_LineInt},
                                           LayoutCase{"PlaneRgb", AV_RGB, AV_PlaneInt}),
                         [](const ::testing::TestParamInfo<LayoutCase>& info) {
                             return std::string(info.param.name);
                         });

// Only layouts that keep B, G, R memory order are listed, since Reference reads bytes in that
// order.
INSTANTIATE_TEST_SUITE_P(RedEye, ClassifierPassTest,
                         ::testing::Values(LayoutCase{"PixelBgr", AV_BGR, AV_PixelInt},
                                           LayoutCase{"PixelAbgr", AV_ABGR, AV_PixelInt},
                                           LayoutCase{"PixelBgra", AV_BGRA, AV_PixelInt},
                                           LayoutCase{"LineBgr", AV_BGR, AV_LineInt},
                                           LayoutCase{"PlaneBgr", AV_BGR, AV_PlaneInt}),
                         [](const ::testing::TestParamInfo<LayoutCase>& info) {
                             return std::string(info.param.name);
                         });

struct PhotoCase {
    const char* name;
    const char* file;
    int32_t order;
};

class ClassifierPhotoTest : public ::testing::TestWithParam<PhotoCase> {};

// On the shared photos, with the detector's own colour tables: the banded
// passes on four threads give the streaming reference's planes and means.
TEST_P(ClassifierPhotoTest, BandedPassesGiveTheReferenceBytes) {
    const PhotoCase& c = GetParam();
    const std::string dir = testing_support::SharedDir();
    std::ifstream in(dir + "/testdata/photos/" + c.file, std::ios::binary);
    // Skips the test when the shared directory is not set or the photo cannot be opened.
    if (dir.empty() || !in) GTEST_SKIP() << "shared photo " << c.file << " not found (ZIRIDA_SHARED_DIR)";
    std::vector<unsigned char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    auto record = std::make_unique<AV_Image>();
    InitImageRecord(record.get(), c.order, AV_PixelInt);
    // mickeyplutodagobert fills record from the file bytes and must return 0. The resulting colour
    // order is then required to be RGB or BGR.
    ASSERT_EQ(mickeyplutodagobert(record.get(), bytes.data(), static_cast<int32_t>(bytes.size())), 0);
    ASSERT_TRUE(record->ColorOrder == AV_RGB || record->ColorOrder == AV_BGR);
    if (record->ColorOrder != c.order)  // the decoder's order: swap red and blue
        for (int32_t y = 0; y < record->Height; ++y) {
            uint8_t* p = record->Data + static_cast<size_t>(y) * static_cast<size_t>(record->BytesPerLine);
            // Swaps bytes 0 and 2 of each 3-byte pixel, line by line at BytesPerLine.
            for (int32_t x = 0; x < record->Width; ++x, p += 3) std::swap(p[0], p[2]);
        }
    AE_Image image;
    image.width = static_cast<uint64_t>(record->Width);
    image.height = static_cast<uint64_t>(record->Height);
    image.bytesPerLine = static_cast<uint64_t>(record->BytesPerLine);
    image.data = record->Data;
    // The pixels stay owned by record, whose buffers are released with std::free at the end.
    image.ownsData = 0;
    image.colorOrder = c.order;
    image.interleave = AV_PixelInt;
    auto rer = std::make_unique<CAE_RedEyeRemoval>();
    ASSERT_EQ(rer->Init(c.order == AV_RGB ? 1 : 0, AV_PixelInt), 0);
    const PassOutput reference =
        RunPasses(image, 3.0f, rer->colourTables[1], rer->colourTables[2], KernelPath::Scalar, 1);
    const PassOutput banded =
        RunPasses(image, 3.0f, rer->colourTables[1], rer->colourTables[2], KernelPath::Wide, 4);
    // The banded run must actually use more than one band, or the comparison would not exercise
    // banding.
    EXPECT_GT(banded.bands, 1);
    EXPECT_TRUE(banded == reference);
    std::free(record->Data);
    std::free(record->Info.IccInputProfile);
    std::free(record->Info.AlphaData);
}

INSTANTIATE_TEST_SUITE_P(RedEye, ClassifierPhotoTest,
                         ::testing::Values(PhotoCase{"ForestBgr", "path-forest.jpg", AV_BGR},
                                           PhotoCase{"ForestRgb", "path-forest.jpg", AV_RGB},
                                           PhotoCase{"RedEyePortraitRgb", "portrait-redeye.png", AV_RGB}),
                         [](const ::testing::TestParamInfo<PhotoCase>& info) {
                             return std::string(info.param.name);
                         });

TEST(PixelClassifier, PassOneMarksClassOneColoursAndAveragesClassTwoDetails) {
    constexpr int32_t w = 30, h = 30;
    AE_Image image;
    std::vector<uint8_t> pixels;
    // Uniform grey: every detail value is 128; only the left half is class 1.
    PaintTestImage(image, pixels, w, h, AV_BGR, AV_PixelInt, [](int32_t, int32_t) {
        return Rgb{90, 90, 90};
    });
    // With every bit set, the table itself excludes no colour, so the outcome rests on the ranges
    // passed to InitPixelClassifier.
    std::vector<uint32_t> all(kClassTableWords, 0xFFFFFFFFu);
    AE_PixelClassifier c;
    c.windowPercent = 3.0f;
    AE_BitPlane seg;
    DrawPlane(seg, w, h, [](int32_t, int32_t) { return false; });
    InitPixelClassifier(c, w, h, static_cast<int32_t>(image.bytesPerLine), seg.wordsPerLine, all.data(), 0,
                        270, all.data(), 0, 765, AV_PixelInt);
    // The means start at 1 so that the expected 128 shows they were written.
    uint32_t m0 = 1, m1 = 1, m2 = 1;
    EXPECT_EQ(ClassifyImagePass1(c, image.data, seg.bits, m0, m1, m2, AV_PixelInt, 0), w * h);
    EXPECT_EQ(CountPixels(seg), w * h);
    // In a uniform image each byte equals its box mean, so every detail value is 90 - 90 + 128 =
    // 128.
    EXPECT_EQ(m0, 128u);
    EXPECT_EQ(m1, 128u);
    EXPECT_EQ(m2, 128u);
    FreeClassifierBuffer(c);
}

TEST(PixelClassifier, MissingBufferThrowsTheByteCount) {
    AE_PixelClassifier c;
    c.windowPercent = 3.0f;
    uint32_t table[kClassTableWords] = {};
    ScopedRedEyeAllocationFailure fail(0);
    try {
        // 3 percent of the shorter side 480 is 14.4, hence r = 14. With the 656-byte stride of
        // Width640, the buffer is 656 x 144 = 94464.
        InitPixelClassifier(c, 640, 480, 1920, BitPlaneWordsPerLine(640), table, 0, 765, table, 0, 765,
                            AV_PixelInt);
        FAIL() << "no exception";
    } catch (const CAE_RERMemoryException& e) {
        // r = 14: 656 bytes x (9 x 14 + 18) lines.
        EXPECT_STREQ(
            e.Message(),
            "CAE_RERMemoryException: out of memory allocating unsigned int buffer of dimension 94464");
    }
    // The failed Init leaves buffer null, so no FreeClassifierBuffer follows.
    EXPECT_EQ(c.buffer, nullptr);
}

}  // namespace
