/*
 * Tests for the PNG loader. Each case builds a PNG in memory with the fixture encoder and decodes
 * it through Decode into a fresh Record. It then checks the image's colour order, size, rows and
 * the Info fields for alpha, resolution, ICC profile and the processed mark. One test preloads an
 * alpha plane to see the decoder release it. Every refused file is expected to return -15.
 */
#include "imageio/png_decoder.h"

#include <gtest/gtest.h>

#include <cmath>

#include "imageio/tests/image_fixtures.h"

namespace {

using fixtures::Bytes;
using fixtures::PngFixture;
using fixtures::Record;

// A new CAE_LoadPNG is built for each call. The loader's status is returned as is: 0 on success
// and -15 for each failing file below.
int32_t Decode(const Bytes& file, Record& r) {
    CAE_LoadPNG codec;
    return LoadPngFromMemory(codec, file.data(), file.size(), r.img);
}

TEST(PngDecoder, Rgba16GivesRgbAndAnAlphaPlane) {
    PngFixture s;
    s.colorType = PNG_COLOR_TYPE_RGB_ALPHA;
    s.depth = 16;
    Bytes file = fixtures::EncodePng(s);
    Record r;
    ASSERT_EQ(Decode(file, r), 0);
    EXPECT_EQ(r.img.ColorOrder, AV_RGB);
    EXPECT_EQ(r.img.Width, 3);
    EXPECT_EQ(r.img.Height, 2);
    // The three RGB pixels fill 9 bytes, but rows use a 16-byte stride, so rows must be reached
    // through Line(y) and not y * 9.
    EXPECT_EQ(r.img.BytesPerLine, 16);
    EXPECT_EQ(r.img.Info.FileFormat, AV_FormatPNG);
    // Alpha is a separate plane of one byte per pixel, 3 x 2 = 6 bytes, indexed y * 3 + x.
    ASSERT_EQ(r.img.Info.AlphaSize, 6);
    EXPECT_EQ(r.img.Info.AlphaPresent, 1);
    Bytes samples = fixtures::Pattern(int(fixtures::PngRowBytes(s)), s.height, 1);
    // Pixel (x, y): 8 bytes R G B A, each 16-bit big-endian; the high byte
    // survives.
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 3; ++x) {
            // A source row is 3 pixels x 8 bytes = 24 bytes; offsets 0, 4 and 6 are the high bytes
            // of R, B and A.
            const uint8_t* in = samples.data() + size_t(y) * 24 + size_t(x) * 8;
            EXPECT_EQ(r.Line(y)[3 * x], in[0]);
            EXPECT_EQ(r.Line(y)[3 * x + 2], in[4]);
            EXPECT_EQ(r.img.Info.AlphaData[y * 3 + x], in[6]);
        }
}

TEST(PngDecoder, PaletteWithTransparencyGivesAlpha) {
    PngFixture s;
    s.colorType = PNG_COLOR_TYPE_PALETTE;
    s.width = 4;
    s.samples = {0, 1, 2, 3, 3, 2, 1, 0};
    s.palette = {{255, 0, 0}, {0, 255, 0}, {0, 0, 255}, {9, 8, 7}};
    // Only two tRNS entries: indices 0 and 1 get alpha 0 and 128, and indices 2 and 3 fall back to
    // opaque.
    s.trnsAlpha = {0, 128};
    Record r;
    ASSERT_EQ(Decode(fixtures::EncodePng(s), r), 0);
    ASSERT_EQ(r.img.Info.AlphaPresent, 1);
    EXPECT_EQ(r.img.Info.AlphaData[0], 0);
    EXPECT_EQ(r.img.Info.AlphaData[1], 128);
    EXPECT_EQ(r.img.Info.AlphaData[2], 255) << "entries beyond tRNS are opaque";
    // Row 0 holds indices 0..3, so byte 9 is pixel 3's red, palette entry 3's 9. Row 1 starts with
    // index 3 (red 9), and its byte 4 is pixel 1's green, from index 2, which is 0.
    EXPECT_EQ(r.Line(0)[9], 9);
    EXPECT_EQ(r.Line(1)[0], 9);
    EXPECT_EQ(r.Line(1)[4], 0);
}

TEST(PngDecoder, PaletteWithoutTransparencyReleasesAnOldAlphaPlane) {
    PngFixture s;
    s.colorType = PNG_COLOR_TYPE_PALETTE;
    s.width = 2;
    s.samples = {0, 1, 1, 0};
    s.palette = {{1, 2, 3}, {4, 5, 6}};
    Record r;
    // The stale plane comes from malloc because the decoder must free it when the new image has no
    // transparency. Afterwards the pointer has to be null, not dangling.
    r.img.Info.AlphaData = static_cast<unsigned char*>(std::malloc(10));
    r.img.Info.AlphaSize = 10;
    r.img.Info.AlphaPresent = 1;
    ASSERT_EQ(Decode(fixtures::EncodePng(s), r), 0);
    EXPECT_EQ(r.img.Info.AlphaData, nullptr);
    EXPECT_EQ(r.img.Info.AlphaPresent, 0);
    // Row 0 is indices 0, 1, so byte 3 is palette entry 1's red, 4.
    EXPECT_EQ(r.Line(0)[3], 4);
}

TEST(PngDecoder, TwoBitGreyIsExpandedIntoAllThreeBytes) {
    PngFixture s;
    s.colorType = PNG_COLOR_TYPE_GRAY;
    s.depth = 2;
    s.width = 4;
    s.height = 1;
    s.samples = {0x1B};  // 0, 1, 2, 3
    Record r;
    ASSERT_EQ(Decode(fixtures::EncodePng(s), r), 0);
    // Two-bit values scale by 255 / 3 = 85, so 0..3 become 0, 85, 170, 255.
    const uint8_t expect[4] = {0, 85, 170, 255};
    for (int x = 0; x < 4; ++x)
        for (int c = 0; c < 3; ++c) EXPECT_EQ(r.Line(0)[3 * x + c], expect[x]) << x;
}

TEST(PngDecoder, InterlacedDecodesLikeItsTwin) {
    for (int colorType : {PNG_COLOR_TYPE_RGB, PNG_COLOR_TYPE_RGB_ALPHA}) {
        PngFixture s;
        s.colorType = colorType;
        // 13 x 11 is not a multiple of the 8 x 8 Adam7 tile, so the partial passes are exercised.
        // Only the 13 * 3 pixel bytes of each row are compared, not the padding.
        s.width = 13;
        s.height = 11;
        Record plain, interlaced;
        ASSERT_EQ(Decode(fixtures::EncodePng(s), plain), 0);
        s.interlace = true;
        ASSERT_EQ(Decode(fixtures::EncodePng(s), interlaced), 0);
        for (int y = 0; y < s.height; ++y)
            ASSERT_EQ(0, std::memcmp(plain.Line(y), interlaced.Line(y), 13 * 3))
                << colorType << " line " << y;
        if (colorType == PNG_COLOR_TYPE_RGB_ALPHA) {
            EXPECT_EQ(0, std::memcmp(plain.img.Info.AlphaData, interlaced.img.Info.AlphaData, 13 * 11));
        }
    }
}

TEST(PngDecoder, ResolutionProfileAndGamma) {
    PngFixture s;
    // 11811 pixels per metre is 118.11 per centimetre, reported with unit 2.
    s.physPerMetre = 11811;
    s.icc = fixtures::SrgbProfile();
    s.samples = Bytes(18, 128);
    Record r;
    ASSERT_EQ(Decode(fixtures::EncodePng(s), r), 0);
    EXPECT_EQ(r.img.Info.ResolutionUnit, 2);
    EXPECT_NEAR(r.img.Info.ResolutionX, 118.11f, 1e-4);
    ASSERT_EQ(r.img.Info.IccInputProfileSize, int32_t(s.icc.size()));
    EXPECT_EQ(0, std::memcmp(r.img.Info.IccInputProfile, s.icc.data(), s.icc.size()));
    EXPECT_EQ(r.Line(0)[0], 128) << "no gAMA: practically unchanged";

    PngFixture linear;
    linear.gamma = 1.0;
    linear.samples = Bytes(18, 128);
    Record g;
    ASSERT_EQ(Decode(fixtures::EncodePng(linear), g), 0);
    // gAMA 1.0 raises samples to the power 1/2.2: 255 * (128/255)^(1/2.2) ≈ 186.4, rounded to 186,
    // with one step of slack.
    int expected = int(std::lround(255.0 * std::pow(128.0 / 255.0, 1.0 / 2.2)));
    EXPECT_NEAR(g.Line(0)[0], expected, 1) << "gAMA 1.0 is brightened";
    // Without pHYs the resolution unit stays at -32768.
    EXPECT_EQ(g.img.Info.ResolutionUnit, -32768);
}

TEST(PngDecoder, GreyWithTransparentValue) {
    PngFixture s;
    s.colorType = PNG_COLOR_TYPE_GRAY;
    s.width = 2;
    s.height = 1;
    s.samples = {0, 200};
    // Here sample 0 is the transparent grey: pixel 0 gets alpha 0, while pixel 1 (grey 200) gets
    // 255 and keeps its value in byte 3.
    s.greyTrns = true;
    Record r;
    ASSERT_EQ(Decode(fixtures::EncodePng(s), r), 0);
    ASSERT_EQ(r.img.Info.AlphaPresent, 1);
    EXPECT_EQ(r.img.Info.AlphaData[0], 0);
    EXPECT_EQ(r.img.Info.AlphaData[1], 255);
    EXPECT_EQ(r.Line(0)[3], 200);
}

struct ProcessedMarkRow {
    const char* name;
    const char* key;
    const char* text;
    int16_t expected;
};

// Across the rows, the mark is set only when the key begins with "comment" in any case and the
// text begins with the mark in any case. Another key, other text, or the mark later in the text
// all leave it at 0.
const ProcessedMarkRow kProcessedMarkRows[] = {
    {"CommentWithVersion", "Comment", "ZIRIDA 1.00.00 linux 64 bit", 1},
    {"LowerCase", "comment", "zirida", 1},
    {"KeyBeginningWithComment", "Comments", "Zirida", 1},
    {"OtherKey", "Description", "ZIRIDA 1.00.00", 0},
    {"OtherText", "Comment", "made elsewhere", 0},
    {"MarkNotAtTheStart", "Comment", "by ZIRIDA", 0},
};

class PngProcessedMarkTest : public ::testing::TestWithParam<ProcessedMarkRow> {};

TEST_P(PngProcessedMarkTest, TextChunkSetsTheMark) {
    PngFixture s;
    // A Title chunk comes first, so the mark must be found after another text chunk.
    s.texts = {{"Title", "a photo"}, {GetParam().key, GetParam().text}};
    Record r;
    ASSERT_EQ(Decode(fixtures::EncodePng(s), r), 0);
    EXPECT_EQ(r.img.Info.AlreadyProcessed, GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(Rows, PngProcessedMarkTest, ::testing::ValuesIn(kProcessedMarkRows),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(PngDecoder, FailuresReturnMinus15) {
    Bytes good = fixtures::EncodePng({});
    Bytes crc = good;
    // The 8-byte signature plus IHDR's 4-byte length, 4-byte type and 13 data bytes end at byte
    // 28, so byte 29 is the CRC's first byte.
    crc[29] ^= 0xFF;  // inside the IHDR CRC
    Bytes truncated(good.begin(), good.end() - 20);
    Bytes notPng(good);
    notPng[1] = 'X';
    struct Row {
        const char* fault;
        Bytes data;
    } rows[] = {{"signature", notPng},
                {"IHDR CRC", crc},
                {"truncated", truncated},
                {"seven bytes", Bytes(good.begin(), good.begin() + 7)}};
    for (const Row& row : rows) {
        Record r;
        EXPECT_EQ(Decode(row.data, r), -15) << row.fault;
    }
}

}  // namespace
