/*
 * Table-driven tests of format dispatch. DetectImageFormat reads a fixed 8-byte header,
 * FileNameExtension and IsCameraRawExtension classify names, and LoadImageFromMemory combines the
 * detected type with the record's file name to choose a decoder.
 */
#include "imageio/image_dispatch.h"

#include <gtest/gtest.h>

#include "imageio/tests/image_fixtures.h"

namespace {

using fixtures::Bytes;
using fixtures::Record;

// Each row's eight bytes are the whole input. Detection must succeed even for unknown data and
// report kFileUnknown, so the return value alone never separates known from unknown. The
// tiff_le_any_fourth_byte row shows that only three bytes decide little-endian TIFF.
TEST(DetectImageFormat, ComparesOnlyTheSignatureBytes) {
    struct Row {
        const char* name;
        Bytes first;
        int32_t type;
    } rows[] = {
        {"jpeg", {0xFF, 0xD8, 0xFF, 0xE0, 0, 0, 0, 0}, kFileJpeg},
        {"tiff_le", {'I', 'I', '*', 0, 8, 0, 0, 0}, kFileTiff},
        {"tiff_le_any_fourth_byte", {'I', 'I', '*', 9, 8, 0, 0, 0}, kFileTiff},
        {"tiff_be", {'M', 'M', 0, '*', 0, 0, 0, 8}, kFileTiff},
        {"png", {0x89, 'P', 'N', 'G', 0, 0, 0, 0}, kFilePng},
        {"bmp", {'B', 'M', 1, 2, 3, 4, 5, 6}, kFileBmp},
        {"riff", {'R', 'I', 'F', 'F', 1, 2, 3, 4}, kFileRiff},
        {"garbage", {1, 2, 3, 4, 5, 6, 7, 8}, kFileUnknown},
        {"half_jpeg", {0xFF, 0xD9, 0, 0, 0, 0, 0, 0}, kFileUnknown},
    };
    for (const Row& r : rows) {
        int32_t type = -1;
        EXPECT_TRUE(DetectImageFormat(r.first.data(), type));
        EXPECT_EQ(type, r.type) << r.name;
    }
}

TEST(FileNameExtension, TakesAtMostFiveCharactersFromTheLastDot) {
    EXPECT_EQ(FileNameExtension("photo.CR2"), ".CR2");
    EXPECT_EQ(FileNameExtension("photo.tiff.bak"), ".bak");
    EXPECT_EQ(FileNameExtension("dir.d/a.tiff"), ".tiff");
    // The five characters include the dot: ".tiff" is kept, but the six of ".jpeg2" give an empty
    // result.
    EXPECT_EQ(FileNameExtension("a.jpeg2"), "");
    EXPECT_EQ(FileNameExtension("noext"), "");
    EXPECT_EQ(FileNameExtension(""), "");
    // The buffer has no terminating zero and ".nef" fills its last four bytes, so the ".nef"
    // result shows the scan stops at AV_TEXT_SIZE.
    char unterminated[AV_TEXT_SIZE];
    std::memset(unterminated, 'a', sizeof unterminated);
    std::memcpy(unterminated + AV_TEXT_SIZE - 4, ".nef", 4);
    EXPECT_EQ(FileNameExtension(unterminated), ".nef") << "reads no further than the record's field";
}

TEST(IsCameraRawExtension, IgnoresCase) {
    EXPECT_TRUE(IsCameraRawExtension(".DNG"));
    EXPECT_TRUE(IsCameraRawExtension(".cine"));
    EXPECT_TRUE(IsCameraRawExtension(".rwl"));
    EXPECT_FALSE(IsCameraRawExtension(".tif"));
    EXPECT_FALSE(IsCameraRawExtension(""));
}

int32_t TypeOf(const Bytes& data) {
    int32_t type = -1;
    DetectImageFormat(data.data(), type);
    return type;
}

TEST(LoadImageFromMemory, TiffSignatureGoesByExtension) {
    fixtures::TiffFixture desc;
    Bytes tiff = fixtures::EncodeTiff(desc);
    ASSERT_FALSE(tiff.empty());
    struct Row {
        const char* name;
        bool decoded;
    } rows[] = {{"photo.TIF", true},
                {"photo.tiff", true},
                {"photo.tiff.bak", false},
                {"photo", false},
                {"photo.CR2", false /* LibRaw does not take a plain RGB TIFF */}};
    // The bytes are the same each time and only the file name changes, so a TIFF signature is
    // decoded only under a .tif or .tiff extension, in either case.
    for (const Row& r : rows) {
        Record rec(r.name);
        EXPECT_EQ(LoadImageFromMemory(tiff.data(), tiff.size(), rec.img, TypeOf(tiff)), r.decoded) << r.name;
        if (r.decoded) {
            EXPECT_EQ(rec.img.Info.FileFormat, AV_FormatTIFF) << r.name;
        }
    }
}

TEST(LoadImageFromMemory, BmpAndUnknownDataDecodeNothing) {
    Bytes bmp{'B', 'M', 0, 0, 0, 0, 0, 0, 0, 0};
    Record rec("a.bmp");
    EXPECT_FALSE(LoadImageFromMemory(bmp.data(), bmp.size(), rec.img, TypeOf(bmp)));
    EXPECT_EQ(rec.img.Data, nullptr);
    EXPECT_EQ(rec.img.ColorOrder, AV_RGB);
    EXPECT_FALSE(LoadImageFromMemory(bmp.data(), bmp.size(), rec.img, 99));
}

TEST(LoadImageFromMemory, FailedJpegWithRawExtensionFallsBackToRaw) {
    Bytes broken{0xFF, 0xD8, 0xFF, 0x00, 1, 2, 3, 4, 5, 6};
    Record rec("broken.dng");
    // A broken JPEG named .dng still fails overall, while a valid JPEG named .cr2 comes back as
    // JPEG.
    EXPECT_FALSE(LoadImageFromMemory(broken.data(), broken.size(), rec.img, TypeOf(broken)));
    Bytes jpeg = fixtures::EncodeJpeg({});
    Record named("photo.cr2");
    EXPECT_TRUE(LoadImageFromMemory(jpeg.data(), jpeg.size(), named.img, TypeOf(jpeg)));
    EXPECT_EQ(named.img.Info.FileFormat, AV_FormatJPEG) << "a JPEG named .cr2 is decoded as JPEG";
}

}  // namespace
