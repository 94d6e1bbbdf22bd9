// Reading image files: the order of tries whatever the extension, the codes
// and texts of failures, what each format leaves in the record, and damaged
// files.
#include "viewer/driver/image_file_reading.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include <zlib.h>

#include "imageio/tests/image_fixtures.h"
#include "support/image_record_holder.h"
#include "support/viewer_files.h"

namespace {

using fixtures::Bytes;
using viewer::ImageFileContext;
using viewer_testing::ImageRecordHolder;

Bytes SmallJpeg() { return fixtures::EncodeJpeg(fixtures::JpegFixture{}); }
Bytes SmallPng() { return fixtures::EncodePng(fixtures::PngFixture{}); }
Bytes SmallTiff() { return fixtures::EncodeTiff(fixtures::TiffFixture{}); }
// Readable bytes that carry no image signature, so every reader rejects them.
Bytes Text() {
    const std::string text = "This is a plain text file and no image at all.\n";
    return Bytes(text.begin(), text.end());
}

// ---------------------------------------------------------------- order of tries

struct TryRow {
    const char* name;
    std::function<Bytes()> content;
    const char* fileName;
    // LoadImageFile's return code: 0 on success, otherwise the failing reader's negative code.
    int32_t result;
    int32_t format;    // on success
    const char* text;  // expected error text; "%s" stands for the path; null: not checked
    viewer::LoadFailure failure = viewer::LoadFailure::None;  // the reason the context keeps
    int64_t width = 0, height = 0;                            // the declared size of a TooLarge
};

// A JPEG of 120 x 80 pixels cut after half of its bytes.
Bytes CutJpeg() {
    fixtures::JpegFixture desc;
    desc.width = 120;
    desc.height = 80;
    Bytes bytes = fixtures::EncodeJpeg(desc);
    bytes.resize(bytes.size() / 2);
    return bytes;
}

// A PNG whose header declares 60000 x 60000 pixels over a few bytes of
// data: the fixture's image with its header's size fields rewritten and
// the header chunk's check sum made anew.
Bytes PngBomb() {
    // Offsets: 8 signature bytes, 4 length bytes and 4 type bytes put the width at 16 and the
    // height at 20. Each is written big-endian as 0x0000EA60 = 60000.
    Bytes bytes = SmallPng();
    // Signature (8), length (4), "IHDR" (4), width (4), height (4), five
    // bytes more, check sum (4).
    for (size_t offset : {size_t(16), size_t(20)}) {
        bytes[offset] = 0;
        bytes[offset + 1] = 0;
        bytes[offset + 2] = 0xEA;
        bytes[offset + 3] = 0x60;
    }
    // The chunk's check sum covers its type and data: from offset 12, the 4 type bytes plus 13
    // data bytes = 17. It sits right after the data, at 16 + 13 = 29.
    const uLong sum = crc32(crc32(0L, Z_NULL, 0), bytes.data() + 12, 17);
    // Shifts of 24, 16, 8, 0 write the sum most significant byte first.
    for (int i = 0; i < 4; ++i) bytes[29 + size_t(i)] = static_cast<unsigned char>(sum >> (24 - 8 * i));
    return bytes;
}

class LoadImageFileTable : public viewer_testing::ViewerFilesTest,
                           public ::testing::WithParamInterface<TryRow> {};

// The error text is set beforehand, so a row with an expected text proves that a failure replaces
// it. The record's file name is checked even when loading fails.
TEST_P(LoadImageFileTable, TriesEveryReaderAndReportsTheOneTheExtensionNames) {
    const TryRow& row = GetParam();
    const std::u16string path = WriteFile(row.fileName, row.content());
    ImageFileContext context;
    viewer::SetErrorText(context, "previous text");
    ImageRecordHolder img;
    EXPECT_EQ(viewer::LoadImageFile(context, path.c_str(), *img), row.result);
    EXPECT_STREQ(img->FileName, PathOf(row.fileName).c_str());
    if (row.result == 0) {
        EXPECT_EQ(img->Info.FileFormat, row.format);
        // On success InfoReserved holds the file's byte count.
        EXPECT_EQ(img->Info.InfoReserved, int32_t(ReadFile(row.fileName).size()));
        EXPECT_GT(img->Width, 0);
    }
    if (row.text != nullptr) {
        std::string expected = row.text;
        // Only the first "%s" is replaced, with the path the test wrote.
        const size_t at = expected.find("%s");
        if (at != std::string::npos) expected.replace(at, 2, PathOf(row.fileName));
        EXPECT_EQ(viewer::ErrorTextUtf8(context), expected);
    }
    // Successful rows leave the failure as None and the declared size as 0 by their defaults.
    EXPECT_EQ(int(context.loadFailure), int(row.failure));
    EXPECT_EQ(context.loadFailureWidth, row.width);
    EXPECT_EQ(context.loadFailureHeight, row.height);
}

// Content, not extension, picks the reader that succeeds. A failure's code and text come from the
// reader the extension names: .JPEG gives the JPEG text with -10, .png gives -15, and .bmp gets -5
// with no text checked. An empty file gives -4 before any reader runs.
INSTANTIATE_TEST_SUITE_P(
    Viewer, LoadImageFileTable,
    ::testing::Values(TryRow{"PngNamedJpg", SmallPng, "photo.jpg", 0, AV_FormatPNG, nullptr},
                      TryRow{"JpegNamedPng", SmallJpeg, "photo.png", 0, AV_FormatJPEG, nullptr},
                      TryRow{"TiffNamedJpeg", SmallTiff, "photo.jpeg", 0, AV_FormatTIFF, nullptr},
                      // A wrong signature is named; no earlier failure's text stays.
                      TryRow{"TextNamedJPEG", Text, "notes.JPEG", -10, 0,
                             "Error in LoadImageFile_IJG: %s is not a JPEG file ",
                             viewer::LoadFailure::NotAnImage},
                      TryRow{"TextNamedPng", Text, "notes.png", -15, 0,
                             "Error reading file: %s is not a PNG file ", viewer::LoadFailure::NotAnImage},
                      TryRow{"TextNamedBmpGetsTiffCode", Text, "notes.bmp", -5, 0, nullptr,
                             viewer::LoadFailure::NotAnImage},
                      TryRow{"EmptyFile", [] { return Bytes(); }, "empty.jpg", -4, 0,
                             "Error opening image file %s (filesize is 0 bytes) ",
                             viewer::LoadFailure::Empty},
                      TryRow{"CutJpeg", CutJpeg, "cut.jpg", -12, 0, nullptr, viewer::LoadFailure::Truncated},
                      // The reason is the PNG reader's also under a JPEG name.
                      TryRow{"PngBombNamedJpg", PngBomb, "bomb.jpg", -10, 0, nullptr,
                             viewer::LoadFailure::TooLarge, 60000, 60000}),
    [](const auto& info) { return std::string(info.param.name); });

class ViewerLoadImageFile : public viewer_testing::ViewerFilesTest {};

// A path with nothing at it gives -3, a text naming the path, and the NotFound reason.
TEST_F(ViewerLoadImageFile, MissingFileGivesMinusThree) {
    ImageFileContext context;
    ImageRecordHolder img;
    const std::u16string path = WidePath("absent.jpg");
    EXPECT_EQ(viewer::LoadImageFile(context, path.c_str(), *img), -3);
    EXPECT_EQ(viewer::ErrorTextUtf8(context),
              "Error opening image file " + PathOf("absent.jpg") + " (file not found) ");
    EXPECT_EQ(int(context.loadFailure), int(viewer::LoadFailure::NotFound));
}

// A folder under an image's name is there, but no file to read.
TEST_F(ViewerLoadImageFile, AFolderNamedLikeAnImageCannotBeRead) {
    const std::u16string path = WidePath("folder.jpg");
    // The directory exists under an image name, so the load gets past the missing-file case and
    // fails as unreadable with -5.
    ASSERT_EQ(::mkdir(PathOf("folder.jpg").c_str(), 0700), 0);
    ImageFileContext context;
    ImageRecordHolder img;
    EXPECT_EQ(viewer::LoadImageFile(context, path.c_str(), *img), -5);
    EXPECT_EQ(int(context.loadFailure), int(viewer::LoadFailure::Unreadable));
    ::rmdir(PathOf("folder.jpg").c_str());
}

// The profile is cut over two markers in the file. The record must hold it reassembled, equal to
// the original in size and in every byte.
TEST_F(ViewerLoadImageFile, JpegWithProfileSplitOverTwoMarkersGivesTheIdenticalBytes) {
    fixtures::JpegFixture desc;
    const Bytes profile = fixtures::SrgbProfile();
    desc.markers = fixtures::IccMarkers(profile, 2);
    const std::u16string path = WriteFile("profile.jpg", fixtures::EncodeJpeg(desc));
    ImageFileContext context;
    ImageRecordHolder img;
    ASSERT_EQ(viewer::LoadImageFile(context, path.c_str(), *img), 0) << viewer::ErrorTextUtf8(context);
    ASSERT_EQ(img->Info.IccInputProfileSize, int32_t(profile.size()));
    EXPECT_EQ(Bytes(img->Info.IccInputProfile, img->Info.IccInputProfile + profile.size()), profile);
}

// JFIF density unit 0 gives only an aspect ratio, so the 300 is not taken as a resolution. Absence
// is recorded as unit -32768 and resolutions -1.
TEST_F(ViewerLoadImageFile, JpegWithoutDensityUnitKeepsTheResolutionAbsent) {
    fixtures::JpegFixture desc;
    desc.densityUnit = 0;
    desc.density = 300;
    const std::u16string path = WriteFile("nodpi.jpg", fixtures::EncodeJpeg(desc));
    ImageFileContext context;
    ImageRecordHolder img;
    ASSERT_EQ(viewer::LoadImageFile(context, path.c_str(), *img), 0);
    EXPECT_EQ(img->Info.ResolutionUnit, -32768);
    EXPECT_FLOAT_EQ(img->Info.ResolutionX, -1.0f);
    EXPECT_FLOAT_EQ(img->Info.ResolutionY, -1.0f);
}

// A 4 x 3 palette image: every index is 0 except pixel 5, which is 1. tRNS gives index 0 alpha 7
// and index 1 alpha 255, so the alpha plane holds one byte per pixel (12). Pixel 0 takes palette
// entry (10,20,30): its first byte is 10 in RGB order and 30 in BGR order.
TEST_F(ViewerLoadImageFile, PaletteWithTransparencyGivesAnAlphaPlaneInTheWantedOrder) {
    fixtures::PngFixture desc;
    desc.width = 4;
    desc.height = 3;
    desc.colorType = PNG_COLOR_TYPE_PALETTE;
    desc.palette = {{10, 20, 30}, {40, 50, 60}};
    desc.trnsAlpha = {7, 255};
    desc.samples = Bytes(12, 0);
    desc.samples[5] = 1;
    const std::u16string path = WriteFile("palette.png", fixtures::EncodePng(desc));
    // Each order gets a fresh context, so the layout set for one run does not carry into the next.
    for (int32_t order : {AV_RGB, AV_BGR}) {
        ImageFileContext context;
        viewer::SetImageLayout(context, order, AV_PixelInt);
        ImageRecordHolder img;
        ASSERT_EQ(viewer::LoadImageFile(context, path.c_str(), *img), 0) << viewer::ErrorTextUtf8(context);
        EXPECT_EQ(img->ColorOrder, order);
        EXPECT_EQ(img->Info.AlphaPresent, 1);
        ASSERT_EQ(img->Info.AlphaSize, 12);
        EXPECT_EQ(img->Info.AlphaData[0], 7);
        EXPECT_EQ(img->Info.AlphaData[5], 255);
        EXPECT_EQ(img->Data[0], order == AV_RGB ? 10 : 30);
    }
}

struct CommentRow {
    const char* name;
    const char* key;
    const char* text;
    int16_t processed;
};

class PngProcessedMarkTable : public viewer_testing::ViewerFilesTest,
                              public ::testing::WithParamInterface<CommentRow> {};

// A text chunk under the key "Comment" whose text begins with the product word, in any case, sets
// AlreadyProcessed. Another key, or other text, leaves it 0.
TEST_P(PngProcessedMarkTable, CommentBeginningWithTheProductWordMarksTheImage) {
    const CommentRow& row = GetParam();
    fixtures::PngFixture desc;
    desc.texts = {{row.key, row.text}};
    const std::u16string path = WriteFile("comment.png", fixtures::EncodePng(desc));
    ImageFileContext context;
    ImageRecordHolder img;
    ASSERT_EQ(viewer::LoadImageFile(context, path.c_str(), *img), 0);
    EXPECT_EQ(img->Info.AlreadyProcessed, row.processed);
}

INSTANTIATE_TEST_SUITE_P(Viewer, PngProcessedMarkTable,
                         ::testing::Values(CommentRow{"VersionText", "Comment", "ZIRIDA 1.00.00 Linux 64 bit",
                                                      1},
                                           CommentRow{"LowerCase", "Comment", "zirida", 1},
                                           CommentRow{"OtherKey", "Description", "ZIRIDA 1.00.00", 0},
                                           CommentRow{"OtherText", "Comment", "made elsewhere", 0}),
                         [](const auto& info) { return std::string(info.param.name); });

// ---------------------------------------------------------------- TIFF kinds

struct TiffRow {
    const char* name;
    fixtures::TiffFixture desc;
    int32_t order;
    std::vector<uint8_t> firstPixel;  // as the record holds it
    // The ResolutionUnit the record is expected to hold.
    int32_t unit;
};

// A 2 x 1 image, so the sample data holds two pixels of `samples` values each.
fixtures::TiffFixture TiffOf(uint16_t photometric, uint16_t samples, uint16_t bits, Bytes data) {
    fixtures::TiffFixture s;
    s.width = 2;
    s.height = 1;
    s.photometric = photometric;
    s.samples = samples;
    s.bits = bits;
    s.samplesData = std::move(data);
    return s;
}

// Copies the values in the machine's byte order, two bytes each.
Bytes Samples16(std::vector<uint16_t> values) {
    Bytes out(values.size() * 2);
    std::memcpy(out.data(), values.data(), out.size());
    return out;
}

fixtures::TiffFixture WithResolution(fixtures::TiffFixture s, int unit, float resolution) {
    s.resolutionUnit = unit;
    s.resolution = resolution;
    return s;
}

class TiffKindsTable : public viewer_testing::ViewerFilesTest,
                       public ::testing::WithParamInterface<TiffRow> {};

// The record is asked for RGB, integer pixels. Only as many leading bytes as the row lists are
// compared.
TEST_P(TiffKindsTable, ConvertsToEightBitRecordPixels) {
    const TiffRow& row = GetParam();
    const std::u16string path = WriteFile("kind.tif", fixtures::EncodeTiff(row.desc));
    ImageFileContext context;
    viewer::SetImageLayout(context, AV_RGB, AV_PixelInt);
    ImageRecordHolder img;
    ASSERT_EQ(viewer::LoadImageFile(context, path.c_str(), *img), 0) << viewer::ErrorTextUtf8(context);
    EXPECT_EQ(img->Info.FileFormat, AV_FormatTIFF);
    EXPECT_EQ(img->ColorOrder, row.order);
    EXPECT_EQ(Bytes(img->Data, img->Data + row.firstPixel.size()), row.firstPixel);
    EXPECT_EQ(img->Info.ResolutionUnit, row.unit);
}

// 16-bit samples keep their high byte (0x1234 gives 0x12). MinIsWhite is inverted (255-10 = 245)
// while MinIsBlack is kept. CIELAB a and b are offset by 128, while ICCLAB bytes stay as stored. A
// resolution without a unit is read as inch (1), TIFF's centimetre (3) becomes 2, and TIFF's unit
// "none" becomes 0. Rows without a resolution give -32768.
INSTANTIATE_TEST_SUITE_P(
    Viewer, TiffKindsTable,
    ::testing::Values(
        TiffRow{"Rgb16KeepsHighBytes",
                TiffOf(PHOTOMETRIC_RGB, 3, 16, Samples16({0x1234, 0xABCD, 0xFF00, 0, 0, 0})),
                AV_RGB,
                {0x12, 0xAB, 0xFF},
                -32768},
        TiffRow{
            "MinIsWhiteInverted", TiffOf(PHOTOMETRIC_MINISWHITE, 1, 8, {10, 200}), AV_Gray, {245}, -32768},
        TiffRow{"MinIsBlackKept", TiffOf(PHOTOMETRIC_MINISBLACK, 1, 8, {10, 200}), AV_Gray, {10}, -32768},
        TiffRow{"CieLabZeroGivesOffset",
                TiffOf(PHOTOMETRIC_CIELAB, 3, 8, {50, 0, 0, 50, 0, 0}),
                AV_Lab,
                {50, 128, 128},
                -32768},
        TiffRow{"IccLabKeepsBytes",
                TiffOf(PHOTOMETRIC_ICCLAB, 3, 8, {50, 0, 0, 50, 0, 0}),
                AV_Lab,
                {50, 0, 0},
                -32768},
        TiffRow{"ResolutionWithoutUnitIsInch",
                WithResolution(TiffOf(PHOTOMETRIC_RGB, 3, 8, {1, 2, 3, 4, 5, 6}), -1, 300.f),
                AV_RGB,
                {1, 2, 3},
                1},
        TiffRow{"CentimetreUnit",
                WithResolution(TiffOf(PHOTOMETRIC_RGB, 3, 8, {1, 2, 3, 4, 5, 6}), 3, 118.f),
                AV_RGB,
                {1, 2, 3},
                2},
        TiffRow{"UnitNone",
                WithResolution(TiffOf(PHOTOMETRIC_RGB, 3, 8, {1, 2, 3, 4, 5, 6}), 1, 72.f),
                AV_RGB,
                {1, 2, 3},
                0}),
    [](const auto& info) { return std::string(info.param.name); });

// ---------------------------------------------------------------- damaged files

Bytes Truncated(Bytes file, size_t keep) {
    // `keep` is clamped to the file's size, so a larger keep leaves the file whole.
    file.resize(std::min(keep, file.size()));
    return file;
}

Bytes Corrupted(Bytes file, size_t from, size_t count) {
    // XOR with 0x5A changes every byte it touches. The range stops at the file's end.
    for (size_t i = from; i < from + count && i < file.size(); ++i) file[i] = uint8_t(file[i] ^ 0x5A);
    return file;
}

// 64 x 64 pixels, so cutting or corrupting at half the size lands in scan data rather than in the
// header.
Bytes LargeJpeg() {
    fixtures::JpegFixture desc;
    desc.width = 64;
    desc.height = 64;
    return fixtures::EncodeJpeg(desc);
}

Bytes LargePng() {
    fixtures::PngFixture desc;
    desc.width = 64;
    desc.height = 64;
    return fixtures::EncodePng(desc);
}

Bytes LargeTiff(uint16_t compression) {
    fixtures::TiffFixture desc;
    desc.width = 64;
    desc.height = 64;
    desc.compression = compression;
    return fixtures::EncodeTiff(desc);
}

struct DamageRow {
    const char* name;
    std::function<Bytes()> content;
    const char* fileName;
    int32_t result;
};

class DamagedFileTable : public viewer_testing::ViewerFilesTest,
                         public ::testing::WithParamInterface<DamageRow> {};

// Each damaged file must give its reader's code and leave some error text.
TEST_P(DamagedFileTable, FailsWithTheReadersCodeAndAText) {
    const DamageRow& row = GetParam();
    const std::u16string path = WriteFile(row.fileName, row.content());
    ImageFileContext context;
    ImageRecordHolder img;
    EXPECT_EQ(viewer::LoadImageFile(context, path.c_str(), *img), row.result);
    EXPECT_FALSE(viewer::ErrorTextUtf8(context).empty());
}

// JPEG damage gives -12, both in the header and in the scan. PNG damage gives -15. A TIFF cut at
// 9000 bytes gives -5, the code for a file that cannot be opened, while damaged LZW strips give
// -14.
INSTANTIATE_TEST_SUITE_P(
    Viewer, DamagedFileTable,
    ::testing::Values(
        // Rows past the end would be made up by the decoder.
        DamageRow{"JpegTruncatedInScan", [] { return Truncated(LargeJpeg(), LargeJpeg().size() / 2); },
                  "cut.jpg", -12},
        // libjpeg's fatal error inside the header ends the reader as a
        // decoding fault.
        DamageRow{"JpegTruncatedInHeader", [] { return Truncated(LargeJpeg(), 40); }, "head.jpg", -12},
        DamageRow{"JpegCorruptedScan", [] { return Corrupted(LargeJpeg(), LargeJpeg().size() / 2, 64); },
                  "bad.jpg", -12},
        DamageRow{"PngTruncated", [] { return Truncated(LargePng(), LargePng().size() / 2); }, "cut.png",
                  -15},
        DamageRow{"PngCorruptedData", [] { return Corrupted(LargePng(), LargePng().size() / 2, 32); },
                  "bad.png", -15},
        // libtiff writes the directory after the strips: a cut file has
        // none and cannot be opened.
        DamageRow{"TiffCutBeforeItsDirectory", [] { return Truncated(LargeTiff(COMPRESSION_NONE), 9000); },
                  "cut.tif", -5},
        DamageRow{"TiffCorruptedLzwStrips",
                  [] {
                      Bytes file = LargeTiff(COMPRESSION_LZW);
                      // Overwriting from byte 200 up to the middle leaves the header and the
                      // directory after the strips intact. The file still opens, and only the
                      // strip decoding fails.
                      std::fill(file.begin() + 200, file.begin() + long(file.size() / 2), 0xFF);
                      return file;
                  },
                  "lzw.tif", -14}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
