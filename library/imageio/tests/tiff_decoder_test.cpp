/*
 * Tests the in-memory TIFF decoder by encoding small images with fixtures::EncodeTiff (default
 * width 10, as the multi-page test checks) and decoding them into a Record through the Decode
 * helper. Each test sets a few fields of a TiffFixture and checks the record's colour order, line
 * size, pixels, alpha plane, metadata or return code. The return codes are 0 on success, -5 when
 * libtiff cannot open the data, -13 for a layout the decoder does not handle, -14 for a failed
 * read and -8 for a size limit.
 */
#include "imageio/tiff_decoder.h"

#include <gtest/gtest.h>

#include "imageio/tests/image_fixtures.h"
#include "testing/crafted_raw.h"

namespace {

using fixtures::Bytes;
using fixtures::Record;
using fixtures::TiffFixture;

// Uses a fresh codec per call so no message or limit carries over; the codec's message is copied
// out only when the caller asks for it.
int32_t Decode(const Bytes& file, Record& r, std::string* message = nullptr) {
    CAE_LoadTiff codec;
    int32_t result = LoadTiffFromMemory(codec, file.data(), file.size(), r.img);
    if (message) *message = codec.MessageUtf8();
    return result;
}

class TiffByteOrderTest : public ::testing::TestWithParam<bool> {};

TEST_P(TiffByteOrderTest, Rgb8And16) {
    for (uint16_t bits : {8, 16}) {
        TiffFixture s;
        s.bits = bits;
        s.bigEndian = GetParam();
        // Each line of the pattern holds width times three samples of bits/8 bytes.
        Bytes samples = fixtures::Pattern(int(s.width * 3 * bits / 8), int(s.height), 1);
        s.samplesData = samples;
        Record r;
        ASSERT_EQ(Decode(fixtures::EncodeTiff(s), r), 0) << bits;
        EXPECT_EQ(r.img.ColorOrder, AV_RGB);
        // Ten RGB pixels take 30 bytes, padded to a 32-byte line.
        EXPECT_EQ(r.img.BytesPerLine, 32);
        EXPECT_EQ(r.img.Info.FileFormat, AV_FormatTIFF);
        for (uint32_t y = 0; y < s.height; ++y)
            for (uint32_t i = 0; i < s.width * 3; ++i) {
                // This index is right only for 8 bits; at 16 bits the next step replaces the
                // value.
                uint8_t expect = samples[y * s.width * 3 * bits / 8 + i];
                if (bits == 16) {
                    uint16_t v;
                    std::memcpy(&v, samples.data() + (y * s.width * 3 + i) * 2, 2);
                    // The decoder keeps the high byte of each native-order 16-bit sample, so the
                    // expected byte is that high byte.
                    expect = uint8_t(v >> 8);
                }
                ASSERT_EQ(r.Line(int(y))[i], expect) << bits << " bits, line " << y << " byte " << i;
            }
    }
}

INSTANTIATE_TEST_SUITE_P(Orders, TiffByteOrderTest, ::testing::Values(false, true), [](const auto& info) {
    return std::string(info.param ? "big_endian" : "little_endian");
});

TEST(TiffDecoder, MinIsWhiteGreyIsInverted) {
    TiffFixture s;
    s.samples = 1;
    s.photometric = PHOTOMETRIC_MINISWHITE;
    // Forty zero bytes fill the single-sample image, which has 10 pixels a line; only the second
    // pixel is 10.
    s.samplesData = Bytes(40, 0);
    s.samplesData[1] = 10;
    Record r;
    ASSERT_EQ(Decode(fixtures::EncodeTiff(s), r), 0);
    EXPECT_EQ(r.img.ColorOrder, AV_Gray);
    // The decoder sizes grey lines for three channels, so the line is 32 bytes, as for RGB.
    EXPECT_EQ(r.img.BytesPerLine, 32);
    EXPECT_EQ(r.Line(0)[0], 255);
    // MinIsWhite inverts through the lookup table: 0 becomes 255 and 10 becomes 245.
    EXPECT_EQ(r.Line(0)[1], 245);
}

TEST(TiffDecoder, PaletteMapsOf16And8BitValues) {
    for (bool wide : {true, false}) {
        TiffFixture s;
        s.samples = 1;
        s.photometric = PHOTOMETRIC_PALETTE;
        s.colormap.assign(768, 0);
        // A colormap entry above 255 makes the decoder shift every entry right by 8 bits (65535
        // becomes 255 and 0x1234 becomes 0x12). With all entries at 255 or below, the values are
        // used unshifted (200 and 17).
        s.colormap[1] = wide ? 65535 : 200;        // red of entry 1
        s.colormap[256 + 1] = wide ? 0x1234 : 17;  // green of entry 1
        // Every pixel indexes colormap entry 1.
        s.samplesData = Bytes(40, 1);
        Record r;
        ASSERT_EQ(Decode(fixtures::EncodeTiff(s), r), 0);
        EXPECT_EQ(r.img.ColorOrder, AV_RGB);
        EXPECT_EQ(r.Line(0)[0], wide ? 255 : 200);
        EXPECT_EQ(r.Line(0)[1], wide ? 0x12 : 17);
    }
}

TEST(TiffDecoder, RgbaAndCmykAlphaFillTheAlphaPlane) {
    struct Row {
        uint16_t photometric, samples;
        int32_t order;
        int colour;
    } rows[] = {{PHOTOMETRIC_RGB, 4, AV_RGB, 3}, {PHOTOMETRIC_SEPARATED, 5, AV_CMYK, 4}};
    for (const Row& row : rows) {
        TiffFixture s;
        s.photometric = row.photometric;
        s.samples = row.samples;
        s.extraSamples = 1;
        Bytes samples = fixtures::Pattern(int(s.width * row.samples), int(s.height), 1);
        s.samplesData = samples;
        Record r;
        ASSERT_EQ(Decode(fixtures::EncodeTiff(s), r), 0);
        EXPECT_EQ(r.img.ColorOrder, row.order);
        ASSERT_EQ(r.img.Info.AlphaSize, int32_t(s.width * s.height));
        // With a width of 10, alpha index 11 is pixel (1, 1); its alpha is the sample after that
        // pixel's colour samples in the input.
        EXPECT_EQ(r.img.Info.AlphaData[11],
                  samples[1 * s.width * row.samples + 1 * row.samples + row.colour]);
        // The output drops the alpha sample: pixel 1's second channel sits at colour + 1 in the
        // output and at samples + 1 in the input.
        EXPECT_EQ(r.Line(1)[row.colour + 1], samples[1 * s.width * row.samples + row.samples + 1]);
    }
}

TEST(TiffDecoder, CmykWithoutAlpha) {
    TiffFixture s;
    s.photometric = PHOTOMETRIC_SEPARATED;
    s.samples = 4;
    Record r;
    ASSERT_EQ(Decode(fixtures::EncodeTiff(s), r), 0);
    EXPECT_EQ(r.img.ColorOrder, AV_CMYK);
    // Ten four-channel pixels take 40 bytes, padded to 48.
    EXPECT_EQ(r.img.BytesPerLine, 48);
    EXPECT_EQ(r.img.Info.AlphaPresent, 0);
}

TEST(TiffDecoder, LabKinds) {
    for (uint16_t photometric : {PHOTOMETRIC_CIELAB, PHOTOMETRIC_ICCLAB}) {
        TiffFixture s;
        s.photometric = photometric;
        // 120 bytes cover 10 by 4 pixels of three samples.
        s.samplesData = Bytes(120, 0xFF);
        Record r;
        ASSERT_EQ(Decode(fixtures::EncodeTiff(s), r), 0);
        EXPECT_EQ(r.img.ColorOrder, AV_Lab);
        EXPECT_EQ(r.Line(0)[0], 0xFF);
        // CIELAB stores a* and b* as signed values, so the decoder adds 128 to them (0xFF + 128
        // wraps to 127). ICCLAB values stay unchanged.
        EXPECT_EQ(r.Line(0)[1], photometric == PHOTOMETRIC_CIELAB ? 127 : 0xFF);
    }
}

TEST(TiffDecoder, Resolution) {
    struct Row {
        const char* name;
        int unit;
        float resolution;
        int32_t expectUnit;
        float expectX;
    } rows[] = {{"absent unit, 300", -1, 300.0f, 1, 300.0f},
                {"absent unit, 1.0", -1, 1.0f, -32768, 1.0f},
                {"centimetre", RESUNIT_CENTIMETER, 118.0f, 2, 118.0f},
                {"none", RESUNIT_NONE, 5.0f, 0, 5.0f},
                {"no tags", -1, 0.0f, -32768, -1.0f}};
    for (const Row& row : rows) {
        TiffFixture s;
        s.resolutionUnit = row.unit;
        s.resolution = row.resolution;
        Record r;
        ASSERT_EQ(Decode(fixtures::EncodeTiff(s), r), 0) << row.name;
        EXPECT_EQ(r.img.Info.ResolutionUnit, row.expectUnit) << row.name;
        EXPECT_FLOAT_EQ(r.img.Info.ResolutionX, row.expectX) << row.name;
    }
}

TEST(TiffDecoder, ProfileMarkAndExif) {
    TiffFixture s;
    s.icc = fixtures::SrgbProfile();
    s.description = "Zirida 1.0";
    s.exifFNumber = 2.8;
    s.exifExposure = 0.004;
    s.exifFlash = 25;
    s.exifIso = 400;
    Bytes file = fixtures::EncodeTiff(s);
    Record r;
    ASSERT_EQ(Decode(file, r), 0);
    ASSERT_EQ(r.img.Info.IccInputProfileSize, int32_t(s.icc.size()));
    EXPECT_EQ(0, std::memcmp(r.img.Info.IccInputProfile, s.icc.data(), s.icc.size()));
    EXPECT_EQ(r.img.Info.AlreadyProcessed, 1);
    EXPECT_FLOAT_EQ(r.img.Info.FNumber, 2.8f);
    EXPECT_FLOAT_EQ(r.img.Info.ExposureTime, 0.004f);
    EXPECT_EQ(r.img.Info.Flash, 25);
    EXPECT_EQ(r.img.Info.ISOSpeedRatings, 400);
    // Without an orientation tag the value is -32768, which these tests use for absent.
    EXPECT_EQ(r.img.Info.Orientation, -32768);
}

struct OrientationRow {
    const char* name;
    int mainOrientation;  // -1: no tag
    bool exifDirectory;   // an EXIF directory without Orientation
    int16_t expected;
};

const OrientationRow kOrientationRows[] = {
    {"Absent", -1, false, -32768},
    {"MainDirectoryOnly", 6, false, 6},
    {"MainDirectoryBesideExif", 8, true, 8},
};

class TiffOrientationTest : public ::testing::TestWithParam<OrientationRow> {};

TEST_P(TiffOrientationTest, TakesTheMainDirectoryWhenExifHasNone) {
    TiffFixture s;
    s.orientation = GetParam().mainOrientation;
    // Setting a flash value makes the fixture write an EXIF directory, and that directory has no
    // Orientation tag.
    if (GetParam().exifDirectory) s.exifFlash = 1;
    Record r;
    ASSERT_EQ(Decode(fixtures::EncodeTiff(s), r), 0);
    EXPECT_EQ(r.img.Info.Orientation, GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(Rows, TiffOrientationTest, ::testing::ValuesIn(kOrientationRows),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(TiffDecoder, MultiPageDecodesTheFirstPage) {
    TiffFixture s;
    s.pages = 2;
    Record r;
    ASSERT_EQ(Decode(fixtures::EncodeTiff(s), r), 0);
    EXPECT_EQ(r.img.Width, 10);
}

// Tiled files and RGB with separate planes fail with -14 before or inside the RGB check. The other
// layouts fall through Classify to -13: CMYK with separate planes fails the contiguous-planes
// test, and 1-bit grey, 16-bit grey and four samples with no extra-sample count match no case.
TEST(TiffDecoder, RefusedLayouts) {
    TiffFixture tiled;
    tiled.tiled = true;
    tiled.width = 32;
    tiled.height = 32;
    TiffFixture bilevel;
    bilevel.samples = 1;
    bilevel.bits = 1;
    bilevel.photometric = PHOTOMETRIC_MINISBLACK;
    TiffFixture rgbaNoExtra;
    rgbaNoExtra.samples = 4;
    TiffFixture planarRgb;
    planarRgb.planar = PLANARCONFIG_SEPARATE;
    TiffFixture planarCmyk;
    planarCmyk.planar = PLANARCONFIG_SEPARATE;
    planarCmyk.photometric = PHOTOMETRIC_SEPARATED;
    planarCmyk.samples = 4;
    TiffFixture grey16;
    grey16.samples = 1;
    grey16.bits = 16;
    grey16.photometric = PHOTOMETRIC_MINISBLACK;
    struct Row {
        const char* fault;
        TiffFixture desc;
        int32_t result;
    } rows[] = {{"tiles", tiled, -14},
                {"1-bit bilevel", bilevel, -13},
                {"4 samples without ExtraSamples", rgbaNoExtra, -13},
                {"separate planes, RGB", planarRgb, -14},
                {"separate planes, CMYK", planarCmyk, -13},
                {"16-bit grey", grey16, -13}};
    for (const Row& row : rows) {
        Bytes file = fixtures::EncodeTiff(row.desc);
        // An empty file would test the opener, not the layout, so the fixture must have written
        // something.
        ASSERT_FALSE(file.empty()) << row.fault;
        Record r;
        EXPECT_EQ(Decode(file, r), row.result) << row.fault;
    }
}

// Tiles of one pixel over 2048 x 2048 grey pixels, or strips of one line
// of two pixels: the offset and byte-count tables libtiff would read on
// opening (16 bytes a tile or strip) cost many times the image, and the
// file is refused before libtiff opens it, whatever its tables hold.
TEST(TiffDecoder, TablesCostingMoreThanTheImageAreRefusedBeforeLibtiffOpensIt) {
    struct Row {
        uint32_t width, height, tileSide;  // tileSide 0: one-line strips
        const char* reason;
    } rows[] = {
        {2048, 2048, 1,
         "too large: the image's 4194304 tiles need tables of 64 MB, more than the 4 MB of image they "
         "describe"},
        {2, 1 << 20, 0,
         "too large: the image's 1048576 strips need tables of 16 MB, more than the 2 MB of image they "
         "describe"}};
    for (const Row& row : rows) {
        testing_support::TiffDirectory d;
        // Standard TIFF tags give width, length, bits, compression, photometric and samples per
        // pixel. Tags 322 to 325 declare tiles, while 273, 278 and 279 declare strips.
        d.Longs(256, {row.width});
        d.Longs(257, {row.height});
        d.Shorts(258, {8});
        d.Shorts(259, {1});
        d.Shorts(262, {1});
        d.Shorts(277, {1});
        if (row.tileSide != 0) {
            d.Longs(322, {row.tileSide});
            d.Longs(323, {row.tileSide});
            // Only one offset and one byte count are written. The refusal depends on the block
            // count implied by the image and tile or strip size, not on the table's contents.
            d.Longs(324, {16});
            d.Longs(325, {1});
        } else {
            d.Longs(273, {16});
            d.Longs(278, {1});
            d.Longs(279, {2});
        }
        testing_support::TiffBytes t;
        t.U32(8);
        d.AppendTo(t, 0);
        t.bytes += std::string(16, '\x40');
        const Bytes file(t.bytes.begin(), t.bytes.end());
        Record r;
        CAE_LoadTiff codec;
        // The -8 comes from the table-size check that runs before libtiff is given the data.
        EXPECT_EQ(LoadTiffFromMemory(codec, file.data(), file.size(), r.img), -8) << row.reason;
        EXPECT_EQ(codec.LimitReason(), row.reason);
    }
}

TEST(TiffDecoder, DamagedStripFailsWithLibtiffsMessage) {
    TiffFixture s;
    s.compression = COMPRESSION_ADOBE_DEFLATE;
    s.width = 64;
    s.height = 16;
    s.rowsPerStrip = 16;
    Bytes file = fixtures::EncodeTiff(s);
    for (size_t i = 10; i < 40; ++i) file[i] ^= 0x5A;  // inside the strip, which follows the header
    Record r;
    std::string message;
    // A corrupt deflate stream makes TIFFReadScanline fail, which returns -14. libtiff's error
    // handler has already stored its text in the codec's message.
    EXPECT_EQ(Decode(file, r, &message), -14);
    EXPECT_FALSE(message.empty());
}

TEST(TiffDecoder, NotATiffFailsToOpen) {
    // A little-endian TIFF header whose first-directory offset, 0x00FFFFFF, lies far past the 10
    // bytes of data, so libtiff cannot open it.
    Bytes data{'I', 'I', 42, 0, 0xFF, 0xFF, 0xFF, 0x00, 1, 2};
    Record r;
    EXPECT_EQ(Decode(data, r), -5);
}

}  // namespace
