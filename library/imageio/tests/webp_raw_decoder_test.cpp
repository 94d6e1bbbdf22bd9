#include <gtest/gtest.h>

#include "imageio/raw_decoder.h"
#include "imageio/tests/image_fixtures.h"
#include "imageio/webp_decoder.h"

namespace {

using fixtures::Bytes;
using fixtures::Record;

int32_t DecodeWebp(const Bytes& file, Record& r)
{
    CAE_LoadWEBP codec;
    return LoadWebpFromMemory(codec, file.data(), file.size(), r.img);
}

TEST(WebpDecoder, LossyAndLossless)
{
    for (bool lossless : {false, true}) {
        Bytes file = fixtures::EncodeWebp(5, 5, lossless);
        ASSERT_FALSE(file.empty());
        Record r;
        ASSERT_EQ(DecodeWebp(file, r), 0) << lossless;
        EXPECT_EQ(r.img.Width, 5);
        EXPECT_EQ(r.img.Height, 5);
        EXPECT_EQ(r.img.BytesPerLine, 16);
        EXPECT_EQ(r.img.ColorOrder, AV_RGB);
        EXPECT_EQ(r.img.Info.FileFormat, 0) << "the WebP decoder leaves the format undefined";
        if (lossless) {
            Bytes pattern = fixtures::Pattern(5, 5, 3);
            for (int y = 0; y < 5; ++y) EXPECT_EQ(0, std::memcmp(r.Line(y), pattern.data() + y * 15, 15)) << y;
        }
    }
}

TEST(WebpDecoder, AlphaIsDropped)
{
    Record r;
    ASSERT_EQ(DecodeWebp(fixtures::EncodeWebp(4, 3, true, true), r), 0);
    EXPECT_EQ(r.img.Info.AlphaPresent, 0);
    EXPECT_EQ(r.img.Info.AlphaData, nullptr);
    Bytes pattern = fixtures::Pattern(4, 3, 4);
    EXPECT_EQ(r.Line(1)[3], pattern[4 * 4 + 4]) << "second pixel's red";
}

TEST(WebpDecoder, NotWebpFailsWithMinus21)
{
    Bytes wave{'R', 'I', 'F', 'F', 36, 0, 0, 0, 'W', 'A', 'V', 'E', 'f', 'm', 't', ' ', 16, 0, 0, 0};
    Bytes truncated = fixtures::EncodeWebp(16, 16, false);
    truncated.resize(truncated.size() / 2);
    Record r;
    EXPECT_EQ(DecodeWebp(wave, r), -21);
    EXPECT_EQ(r.img.Data, nullptr) << "record untouched";
    Record t;
    EXPECT_EQ(DecodeWebp(truncated, t), -21);
}

// A minimal uncompressed 16-bit RGGB DNG with an EXIF directory, written with
// libtiff.
Bytes EncodeDng(int width, int height)
{
    MemoryStream stream;
    if (MemoryStreamOpen(stream, nullptr, 0, 'w') != 0) return {};
    TIFF* tif = MemoryStreamTiffOpen(stream, "dng", "wl", nullptr);
    if (tif == nullptr) return {};
    TIFFCreateEXIFDirectory(tif);
    TIFFSetField(tif, EXIFTAG_EXPOSURETIME, 0.01);
    TIFFSetField(tif, EXIFTAG_FNUMBER, 5.6);
    uint16_t iso[1] = {320};
    TIFFSetField(tif, EXIFTAG_ISOSPEEDRATINGS, 1, iso);
    uint64_t exifOffset = 0;
    TIFFWriteCustomDirectory(tif, &exifOffset);
    TIFFFreeDirectory(tif);
    TIFFCreateDirectory(tif);

    TIFFSetField(tif, TIFFTAG_SUBFILETYPE, 0);
    TIFFSetField(tif, TIFFTAG_IMAGEWIDTH, width);
    TIFFSetField(tif, TIFFTAG_IMAGELENGTH, height);
    TIFFSetField(tif, TIFFTAG_BITSPERSAMPLE, 16);
    TIFFSetField(tif, TIFFTAG_SAMPLESPERPIXEL, 1);
    TIFFSetField(tif, TIFFTAG_COMPRESSION, COMPRESSION_NONE);
    TIFFSetField(tif, TIFFTAG_PHOTOMETRIC, 32803); // colour filter array
    TIFFSetField(tif, TIFFTAG_PLANARCONFIG, PLANARCONFIG_CONTIG);
    TIFFSetField(tif, TIFFTAG_ROWSPERSTRIP, height);
    TIFFSetField(tif, TIFFTAG_MAKE, "Testmaker");
    TIFFSetField(tif, TIFFTAG_MODEL, "Fixture One");
    const uint8_t version[4] = {1, 4, 0, 0};
    TIFFSetField(tif, TIFFTAG_DNGVERSION, version);
    TIFFSetField(tif, TIFFTAG_UNIQUECAMERAMODEL, "Testmaker Fixture One");
    const uint16_t dim[2] = {2, 2};
    TIFFSetField(tif, TIFFTAG_CFAREPEATPATTERNDIM, dim);
    const uint8_t pattern[4] = {0, 1, 1, 2};
    TIFFSetField(tif, TIFFTAG_CFAPATTERN, 4, pattern);
    const float matrix[9] = {1.0f, 0.0f, 0.0f, 0.0f, 1.0f, 0.0f, 0.0f, 0.0f, 1.0f};
    TIFFSetField(tif, TIFFTAG_COLORMATRIX1, 9, matrix);
    const float neutral[3] = {0.5f, 1.0f, 0.5f};
    TIFFSetField(tif, TIFFTAG_ASSHOTNEUTRAL, 3, neutral);
    TIFFSetField(tif, TIFFTAG_EXIFIFD, exifOffset);
    std::vector<uint16_t> line(static_cast<size_t>(width));
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) line[size_t(x)] = uint16_t(1000 + 200 * ((x + y) % 7));
        TIFFWriteScanline(tif, line.data(), uint32_t(y), 0);
    }
    TIFFWriteDirectory(tif);
    TIFFClose(tif);
    uint64_t size = 0;
    unsigned char* bytes = MemoryStreamRelease(stream, size);
    Bytes out(bytes, bytes + size);
    std::free(bytes);
    return out;
}

TEST(RawDecoder, DngWrittenWithLibtiffDevelops)
{
    Bytes dng = EncodeDng(64, 48);
    ASSERT_FALSE(dng.empty());
    Record r("fixture.dng");
    CAE_LoadRAW codec;
    ASSERT_EQ(LoadRawFromMemory(codec, dng.data(), dng.size(), r.img), 0) << codec.MessageUtf8();
    EXPECT_EQ(r.img.Width, 64);
    EXPECT_EQ(r.img.Height, 48);
    EXPECT_EQ(r.img.BytesPerLine, 192);
    EXPECT_EQ(r.img.ColorOrder, AV_RGB);
    EXPECT_EQ(r.img.Interleave, AV_PixelInt);
    EXPECT_EQ(r.img.Info.FileFormat, 0);
    const AV_ImageInfo& i = r.img.Info;
    EXPECT_FLOAT_EQ(i.ExposureTime, 0.01f);
    EXPECT_FLOAT_EQ(i.FNumber, 5.6f);
    EXPECT_EQ(i.ISOSpeedRatings, 320);
    EXPECT_EQ(i.ShutterSpeedValue, -32768.0f) << "not an APEX value";
    EXPECT_EQ(i.ApertureValue, -32768.0f);
    EXPECT_EQ(i.LightSource, -32768);
    EXPECT_STREQ(std::getenv("TZ"), "UTC");
}

TEST(RawDecoder, UnknownDataFailsWithMinus19)
{
    Bytes junk = fixtures::Pattern(64, 64, 1);
    Record r;
    CAE_LoadRAW codec;
    EXPECT_EQ(LoadRawFromMemory(codec, junk.data(), junk.size(), r.img), -19);
    EXPECT_EQ(codec.MessageUtf8().rfind("Cannot open filestream: ", 0), 0u) << codec.MessageUtf8();
}

TEST(RawDecoder, TruncatedDngFails)
{
    Bytes dng = EncodeDng(64, 48);
    for (size_t keep : {size_t(16), dng.size() / 3}) {
        Bytes cut(dng.begin(), dng.begin() + long(keep));
        Record r;
        CAE_LoadRAW codec;
        EXPECT_NE(LoadRawFromMemory(codec, cut.data(), cut.size(), r.img), 0) << keep;
    }
}

} // namespace
