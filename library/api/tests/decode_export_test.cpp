/*
 * Drives the decode export with generated and on-disk files. It checks the refused inputs, the
 * choice of decoder by signature and file name, and the fields filled on success. It also checks
 * the reason text a refused decode writes to the instance its thread created or last used. Every
 * input is passed through DecodeExport's exact-sized heap copy, so reads past the end are caught.
 * The reason rows cover the size limit and the checks on streams inside raw files that declare
 * more than their tile or raw allows.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <thread>

#include "imageio/tests/image_fixtures.h"
#include "testing/crafted_jpeg.h"
#include "testing/crafted_raw.h"
#include "zarada_64.h"

namespace {

using fixtures::Bytes;
using fixtures::Record;

int32_t DecodeExport(Record& r, const Bytes& data) {
    // A heap copy of exactly the file's size, so that any read past it is
    // caught by the address sanitizer.
    std::unique_ptr<unsigned char[]> copy(new unsigned char[data.size() ? data.size() : 1]);
    // Empty input copies nothing but still passes a non-null one-byte buffer with size 0.
    if (!data.empty()) std::memcpy(copy.get(), data.data(), data.size());
    return mickeyplutodagobert(&r.img, copy.get(), int32_t(data.size()));
}

TEST(DecodeExport, RefusesNullRecordNullDataAndShortData) {
    Bytes jpeg = fixtures::EncodeJpeg({});
    EXPECT_EQ(mickeyplutodagobert(nullptr, jpeg.data(), int32_t(jpeg.size())), -1);
    Record r;
    EXPECT_EQ(mickeyplutodagobert(&r.img, nullptr, 100), -1);
    // A negative size is refused like null data.
    EXPECT_EQ(mickeyplutodagobert(&r.img, jpeg.data(), -5), -1);
    EXPECT_EQ(DecodeExport(r, Bytes{0xFF, 0xD8, 0xFF}), -1) << "fewer than 8 bytes";
    // Seven bytes that begin like a JPEG are still fewer than eight and are refused.
    EXPECT_EQ(DecodeExport(r, Bytes{0xFF, 0xD8, 0xFF, 0xE0, 0, 16, 'J'}), -1);
}

TEST(DecodeExport, JpegKeepsTheCallersFileName) {
    Record r("holiday.jpg");
    ASSERT_EQ(DecodeExport(r, fixtures::EncodeJpeg({})), 0);
    EXPECT_STREQ(r.img.FileName, "holiday.jpg");
    EXPECT_EQ(r.img.Info.FileFormat, AV_FormatJPEG);
    EXPECT_EQ(r.img.ColorOrder, AV_RGB);
    EXPECT_EQ(r.img.Interleave, AV_PixelInt);
    // Width 17 is the default JPEG fixture's width.
    EXPECT_EQ(r.img.Width, 17);
}

TEST(DecodeExport, BmpLeavesTheInitialisedRecord) {
    Record r("a.bmp");
    Bytes bmp(64, 0);
    bmp[0] = 'B';
    bmp[1] = 'M';
    // A BMP is refused. The checks after it show the record is left as initialisation made it,
    // including the -32768 in Orientation and ResolutionUnit.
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
    // Without the shared test data the test is skipped rather than failed.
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
    // 118.11 is the 11811 per metre of the pHYs chunk divided by 100.
    EXPECT_NEAR(r.img.Info.ResolutionX, 118.11f, 1e-4);
    // The profile size of 3144 is what this file is expected to carry.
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
        // The message adds MM or II to name which byte order the failing row used.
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
    // A camera raw decode reports FileFormat 0, and the F-number 5.6 is read from the generated
    // DNG.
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

Bytes AsBytes(const std::string& file) { return Bytes(file.begin(), file.end()); }

// A TIFF of width x height RGB pixels in one LZW strip of one byte.
Bytes TiffDeclaring(uint32_t width, uint32_t height) {
    // The standard TIFF tags are set for width and height, 8 bits for each of three samples,
    // compression 5 (LZW) and photometric 2 (RGB). The one strip starts at offset 8, holds all
    // rows and is one byte long. Only the declared size can then cause the refusal, not the
    // strip's length.
    testing_support::TiffDirectory d;
    d.Longs(256, {width});
    d.Longs(257, {height});
    d.Shorts(258, {8, 8, 8});
    d.Shorts(259, {5});
    d.Shorts(262, {2});
    d.Longs(273, {8});
    d.Shorts(277, {3});
    d.Longs(278, {height});
    d.Longs(279, {1});
    testing_support::TiffBytes t;
    t.U32(10);
    t.U16(0);
    d.AppendTo(t, 0);
    return AsBytes(t.bytes);
}

struct ReasonRow {
    const char* name;
    Bytes (*make)();
    const char* fileName;
    const char* reason;
};

class DecodeReasonTest : public ::testing::TestWithParam<ReasonRow> {};

// The export still answers -1; the reason goes to the error text of the
// instance the calling thread created or last used.
TEST_P(DecodeReasonTest, GoesToTheThreadsInstance) {
    // The instance is created on this thread before the decode, so a refusal's reason goes to it.
    AV_EnhanceHandle* handle = trackdonaldtick(AV_RGB, AV_PixelInt);
    ASSERT_NE(handle, nullptr);
    Record r(GetParam().fileName);
    EXPECT_EQ(DecodeExport(r, GetParam().make()), -1);
    char text[AV_TEXT_SIZE];
    // The error text is read back from the instance after the export has returned -1.
    EXPECT_EQ(plutocarlodaniel(handle, text), 0);
    EXPECT_STREQ(text, GetParam().reason);
    trickdonaldtrick(handle);
}

const ReasonRow kReasonRows[] = {
    {"JpegOverTheCap", [] { return AsBytes(testing_support::ProgressiveJpegDeclaring(60000, 60000, true)); },
     "a.jpg", "too large: 60000 x 60000 needs 20.1 GB to decode, over the 1 GB limit"},
    {"TiffOverTheCap", [] { return TiffDeclaring(30000, 20000); }, "a.tif",
     "too large: 30000 x 20000 needs 1.7 GB to decode, over the 1 GB limit"},
    {"RawOverTheCap", [] { return AsBytes(testing_support::SharedTileDng(20000)); }, "a.dng",
     "too large: 20000 x 20000 needs 4.8 GB to decode, over the 1 GB limit"},
    {"RawTileStreamOverTheCap",
     [] {
         // The stream declares 65535 x 65535 inside a 256 x 256 tile. The expected text is the
         // memory-limit one, so that check answers before the tile bound.
         return AsBytes(testing_support::TileStreamDng(
             256, 256, 7, testing_support::ShortLosslessJpeg(65535, 65535, 6, 250)));
     },
     "a.dng", "too large: 65535 x 65535 needs 48.0 GB to decode, over the 1 GB limit"},
    {"RawTileStreamBeyondItsTile",
     [] {
         // One row more than the 256 x 256 tile is enough to be refused.
         return AsBytes(testing_support::TileStreamDng(256, 256, 7,
                                                       testing_support::ShortLosslessJpeg(256, 257, 1, 250)));
     },
     "a.dng", "too large: a stream inside the raw declares 256 x 257, more than its tile of 256 x 256"},
    // A thumbnail's tiles of 1024 x 1024 do not widen the raw's own, nor
    // its one tile of 1024 x 1024 the raw's one strip whose stream it shares.
    {"RawTileStreamBeyondItsTileBehindAThumbnailOfLargerTiles",
     [] { return AsBytes(testing_support::ThumbnailTileDecoyDng(testing_support::FlatRgbJpeg(1024))); },
     "a.dng", "too large: a stream inside the raw declares 1024 x 1024, more than its tile of 256 x 256"},
    {"RawStripStreamBeyondTheRawSharedWithAThumbnailOfALargerTile",
     [] { return AsBytes(testing_support::ThumbnailOnTheRawStreamDng(true)); }, "a.dng",
     "too large: a stream inside the raw declares 1024 x 1024, more than the raw's 256 x 256"},
    // The raw's one tile twice as wide as the raw and half as high: the
    // stream may reach as far as either.
    {"RawStreamBeyondItsOneTileWiderAndLowerThanTheRaw",
     [] {
         // The tile is 512 x 128 and the raw 256 x 256, so the bound is 512 wide and 256 high. The
         // stream's 512 x 300 is refused only because 300 exceeds 256.
         return AsBytes(
             testing_support::OneTileRawDng(testing_support::OneTileRawForm::kTileWiderAndLowerThanTheRaw,
                                            256, testing_support::ShortLosslessJpeg(512, 300, 1, 250)));
     },
     "a.dng",
     "too large: a stream inside the raw declares 512 x 300, more than 512 x 256 (its tile of 512 x 128 over "
     "the "
     "raw's 256 x 256)"},
    // The raw's directory one LibRaw parses inside a thumbnail's Exif
    // block; a decoy at its place that LibRaw does not parse declares one
    // tile of 1024 x 1024: the raw bounds its one stream.
    {"RawStreamBeyondTheRawBesideADecoyBeyondLibRawsLimit",
     [] {
         return AsBytes(testing_support::HiddenRawBesideADecoyDng(
             testing_support::HiddenRawForm::kDecoyBeyondLibRawsLimit));
     },
     "a.dng", "too large: a stream inside the raw declares 1024 x 1024, more than the raw's 256 x 256"},
    {"RawStreamBeyondTheRawBesideADecoyWhereLibRawDoesNotFollow",
     [] {
         return AsBytes(testing_support::HiddenRawBesideADecoyDng(
             testing_support::HiddenRawForm::kDecoyWhereLibRawDoesNotFollow));
     },
     "a.dng", "too large: a stream inside the raw declares 1024 x 1024, more than the raw's 256 x 256"},
    // Tile entries typed 14 (LibRaw reads them where they point), a tile
    // table typed 14 under a thumbnail in larger tiles on it, a decoy
    // ahead of 64 empty directories: the raw's own tile still bounds it.
    {"RawTileStreamBeyondATileTyped14",
     [] {
         return AsBytes(
             testing_support::RawOnAStreamOf180(testing_support::RawDirectoryForm::kTileTyped14, 256));
     },
     "a.dng", "too large: a stream inside the raw declares 180 x 180, more than its tile of 16 x 16"},
    {"RawTileStreamBeyondItsTileWithItsTableTyped14UnderADecoyThumbnail",
     [] {
         return AsBytes(testing_support::RawOnAStreamOf180(
             testing_support::RawDirectoryForm::kTableTyped14UnderADecoyThumbnail, 256));
     },
     "a.dng", "too large: a stream inside the raw declares 180 x 180, more than its tile of 16 x 16"},
    {"RawTileStreamBeyondItsTileBesideADecoyAhead64EmptyDirectories",
     [] {
         return AsBytes(testing_support::RawOnAStreamOf180(
             testing_support::RawDirectoryForm::kDecoyAheadOf64EmptyDirectories, 256));
     },
     "a.dng", "too large: a stream inside the raw declares 180 x 180, more than its tile of 16 x 16"},
    // One sample sampled 2 x 2, which LibRaw's loader decodes as four.
    {"RawTileStreamOfMoreSamplesAPixelThanItsTile",
     [] {
         std::string stream = testing_support::ShortLosslessJpeg(256, 256, 1, 250);
         // Byte 11 after the SOF3 marker is the first component's sampling-factor byte. 0x22 makes
         // it 2 x 2.
         stream[stream.find("\xFF\xC3", 0, 2) + 11] = '\x22';
         return AsBytes(testing_support::TileStreamDng(256, 256, 7, stream));
     },
     "a.dng",
     "too large: a stream inside the raw declares 256 x 256 of 4 samples a pixel, more than its tile of 256 "
     "x 256 "
     "of 1 sample a pixel"},
    {"Bmp",
     [] {
         // Input no decoder takes gets the general refusal text, not a size reason.
         Bytes bmp(64, 0);
         bmp[0] = 'B';
         bmp[1] = 'M';
         return bmp;
     },
     "a.bmp", "not an image the library can decode"},
};

INSTANTIATE_TEST_SUITE_P(Rows, DecodeReasonTest, ::testing::ValuesIn(kReasonRows),
                         [](const auto& info) { return std::string(info.param.name); });

// Another thread's failed decode, and one after the instance is deleted,
// write nowhere.
TEST(DecodeExport, ReasonReachesOnlyALiveInstanceOfTheThread) {
    AV_EnhanceHandle* handle = trackdonaldtick(AV_RGB, AV_PixelInt);
    ASSERT_NE(handle, nullptr);
    // This 20000 x 20000 DNG exceeds the 1 GB limit, so every decode of it is refused.
    const Bytes huge = AsBytes(testing_support::SharedTileDng(20000));
    // The refusal happens on another thread, so the instance made on this thread must keep an
    // empty error text.
    std::thread([&] {
        Record r("a.dng");
        EXPECT_EQ(DecodeExport(r, huge), -1);
    }).join();
    char text[AV_TEXT_SIZE];
    EXPECT_EQ(plutocarlodaniel(handle, text), 0);
    EXPECT_STREQ(text, "");
    trickdonaldtrick(handle);
    Record r("a.dng");
    // After the instance is deleted, a refusal on this thread still returns -1 and must not write
    // to the freed instance.
    EXPECT_EQ(DecodeExport(r, huge), -1);
}

}  // namespace
