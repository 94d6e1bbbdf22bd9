#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <memory>

#include "imageio/tests/image_fixtures.h"
#include "zarada_64.h"

namespace {

using fixtures::Bytes;
using fixtures::Record;

int32_t DecodeExport(Record& r, const Bytes& data) {
    // A heap copy of exactly the file's size, so that any read past it is
    // caught by the address sanitizer.
    std::unique_ptr<unsigned char[]> copy(new unsigned char[data.size() ? data.size() : 1]);
    if (!data.empty()) std::memcpy(copy.get(), data.data(), data.size());
    return mickeyplutodagobert(&r.img, copy.get(), int32_t(data.size()));
}

TEST(DecodeExport, RefusesNullRecordNullDataAndShortData) {
    Bytes jpeg = fixtures::EncodeJpeg({});
    EXPECT_EQ(mickeyplutodagobert(nullptr, jpeg.data(), int32_t(jpeg.size())), -1);
    Record r;
    EXPECT_EQ(mickeyplutodagobert(&r.img, nullptr, 100), -1);
    EXPECT_EQ(mickeyplutodagobert(&r.img, jpeg.data(), -5), -1);
    EXPECT_EQ(DecodeExport(r, Bytes{0xFF, 0xD8, 0xFF}), -1) << "fewer than 8 bytes";
    EXPECT_EQ(DecodeExport(r, Bytes{0xFF, 0xD8, 0xFF, 0xE0, 0, 16, 'J'}), -1);
}

TEST(DecodeExport, JpegKeepsTheCallersFileName) {
    Record r("holiday.jpg");
    ASSERT_EQ(DecodeExport(r, fixtures::EncodeJpeg({})), 0);
    EXPECT_STREQ(r.img.FileName, "holiday.jpg");
    EXPECT_EQ(r.img.Info.FileFormat, AV_FormatJPEG);
    EXPECT_EQ(r.img.ColorOrder, AV_RGB);
    EXPECT_EQ(r.img.Interleave, AV_PixelInt);
    EXPECT_EQ(r.img.Width, 17);
}

TEST(DecodeExport, BmpLeavesTheInitialisedRecord) {
    Record r("a.bmp");
    Bytes bmp(64, 0);
    bmp[0] = 'B';
    bmp[1] = 'M';
    EXPECT_EQ(DecodeExport(r, bmp), -1);
    EXPECT_EQ(r.img.ColorOrder, AV_RGB);
    EXPECT_EQ(r.img.Interleave, AV_PixelInt);
    EXPECT_EQ(r.img.Width, 0);
    EXPECT_EQ(r.img.Height, 0);
    EXPECT_EQ(r.img.Data, nullptr);
    EXPECT_EQ(r.img.Info.Orientation, -32768);
    EXPECT_EQ(r.img.Info.ResolutionUnit, -32768);
}

TEST(DecodeExport, RealPng) {
    std::string dir = fixtures::SharedDir();
    Bytes file = fixtures::ReadFileBytes(dir + "/testdata/photos/astronaut.png");
    if (file.empty()) GTEST_SKIP() << "shared test data not found under '" << dir << "'";
    Record r("astronaut.png");
    ASSERT_EQ(DecodeExport(r, file), 0);
    EXPECT_EQ(r.img.Width, 512);
    EXPECT_EQ(r.img.Height, 512);
    EXPECT_EQ(r.img.BytesPerLine, 1536);
    EXPECT_EQ(r.img.ColorOrder, AV_RGB);
    EXPECT_EQ(r.img.Info.FileFormat, AV_FormatPNG);
    EXPECT_EQ(r.img.Info.AlphaPresent, 0);
    // pHYs of 11811 pixels per metre.
    EXPECT_EQ(r.img.Info.ResolutionUnit, 2);
    EXPECT_NEAR(r.img.Info.ResolutionX, 118.11f, 1e-4);
    ASSERT_EQ(r.img.Info.IccInputProfileSize, 3144);
}

TEST(DecodeExport, RealJpeg) {
    std::string dir = fixtures::SharedDir();
    Bytes file = fixtures::ReadFileBytes(dir + "/testdata/photos/path-forest.jpg");
    if (file.empty()) GTEST_SKIP() << "shared test data not found under '" << dir << "'";
    Record r("path-forest.jpg");
    ASSERT_EQ(DecodeExport(r, file), 0);
    EXPECT_EQ(r.img.Width, 2560);
    EXPECT_EQ(r.img.Height, 1600);
    EXPECT_EQ(r.img.Info.FileFormat, AV_FormatJPEG);
    EXPECT_EQ(r.img.Info.IccInputProfileSize, 3144);
    EXPECT_EQ(r.img.Info.ISOSpeedRatings, 200);
}

}  // namespace

namespace {

TEST(DecodeExport, TiffByNameAndByteOrder) {
    fixtures::TiffFixture little;
    Bytes le = fixtures::EncodeTiff(little);
    fixtures::TiffFixture big;
    big.bigEndian = true;
    Bytes be = fixtures::EncodeTiff(big);
    struct Row {
        const char* name;
        const Bytes* data;
        int32_t result;
    } rows[] = {{"scan.tif", &le, 0},
                {"scan.TIFF", &le, 0},
                {"scan.bak", &le, -1},
                // Big-endian files are TIFF too; a camera-raw name sends
                // them to LibRaw, which does not take a plain RGB TIFF.
                {"scan.tif", &be, 0},
                {"scan.nef", &be, -1}};
    for (const Row& row : rows) {
        Record r(row.name);
        EXPECT_EQ(DecodeExport(r, *row.data), row.result) << row.name << (row.data == &be ? " MM" : " II");
        if (row.result == 0) {
            EXPECT_EQ(r.img.Info.FileFormat, AV_FormatTIFF);
        }
    }
}

TEST(DecodeExport, DngGoesToTheCameraRawDecoderByName) {
    Bytes dng = fixtures::EncodeDng(32, 32);
    Record raw("shot.DNG");
    ASSERT_EQ(DecodeExport(raw, dng), 0);
    EXPECT_EQ(raw.img.Width, 32);
    EXPECT_EQ(raw.img.Info.FileFormat, 0);
    EXPECT_FLOAT_EQ(raw.img.Info.FNumber, 5.6f);
    Record unnamed("shot");
    EXPECT_EQ(DecodeExport(unnamed, dng), -1) << "a TIFF signature without a TIFF or raw name";
    Record tiff("shot.tif");
    EXPECT_EQ(DecodeExport(tiff, dng), -1) << "the TIFF decoder refuses the colour filter array";
}

TEST(DecodeExport, WebpAndPng) {
    Record w("a.webp");
    ASSERT_EQ(DecodeExport(w, fixtures::EncodeWebp(7, 3, true)), 0);
    EXPECT_EQ(w.img.Width, 7);
    Record p("a.png");
    ASSERT_EQ(DecodeExport(p, fixtures::EncodePng({})), 0);
    EXPECT_EQ(p.img.Info.FileFormat, AV_FormatPNG);
}

}  // namespace
