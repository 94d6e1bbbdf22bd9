#include <gtest/gtest.h>

#include "imageio/raw_decoder.h"
#include "imageio/tests/image_fixtures.h"
#include "imageio/webp_decoder.h"
#include "testing/crafted_jpeg.h"
#include "testing/crafted_raw.h"

namespace {

using fixtures::Bytes;
using fixtures::Record;

int32_t DecodeWebp(const Bytes& file, Record& r) {
    CAE_LoadWEBP codec;
    return LoadWebpFromMemory(codec, file.data(), file.size(), r.img);
}

TEST(WebpDecoder, LossyAndLossless) {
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
            for (int y = 0; y < 5; ++y)
                EXPECT_EQ(0, std::memcmp(r.Line(y), pattern.data() + y * 15, 15)) << y;
        }
    }
}

TEST(WebpDecoder, AlphaIsDropped) {
    Record r;
    ASSERT_EQ(DecodeWebp(fixtures::EncodeWebp(4, 3, true, true), r), 0);
    EXPECT_EQ(r.img.Info.AlphaPresent, 0);
    EXPECT_EQ(r.img.Info.AlphaData, nullptr);
    Bytes pattern = fixtures::Pattern(4, 3, 4);
    EXPECT_EQ(r.Line(1)[3], pattern[4 * 4 + 4]) << "second pixel's red";
}

TEST(WebpDecoder, NotWebpFailsWithMinus21) {
    Bytes wave{'R', 'I', 'F', 'F', 36, 0, 0, 0, 'W', 'A', 'V', 'E', 'f', 'm', 't', ' ', 16, 0, 0, 0};
    Bytes truncated = fixtures::EncodeWebp(16, 16, false);
    truncated.resize(truncated.size() / 2);
    Record r;
    EXPECT_EQ(DecodeWebp(wave, r), -21);
    EXPECT_EQ(r.img.Data, nullptr) << "record untouched";
    Record t;
    EXPECT_EQ(DecodeWebp(truncated, t), -21);
}

TEST(RawDecoder, DngWrittenWithLibtiffDevelops) {
    Bytes dng = fixtures::EncodeDng(64, 48);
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

// The raw mosaic in a sub-directory after a small preview, as cameras
// write it: the mosaic is developed, with the facts of the EXIF directory.
TEST(RawDecoder, CameraLayoutDngDevelopsItsRawSubDirectory) {
    const std::string dng = testing_support::CameraLayoutDng(64, 48);
    Record r("camera.dng");
    CAE_LoadRAW codec;
    ASSERT_EQ(LoadRawFromMemory(codec, reinterpret_cast<const unsigned char*>(dng.data()), dng.size(), r.img),
              0)
        << codec.MessageUtf8();
    EXPECT_EQ(r.img.Width, 64);
    EXPECT_EQ(r.img.Height, 48);
    EXPECT_EQ(r.img.Info.ISOSpeedRatings, 320);
    EXPECT_FLOAT_EQ(r.img.Info.ExposureTime, 0.01f);
}

// A tiled lossless DNG as a writer makes one, every tile a stream of its
// own: what its tiles read adds up to the file, well inside the budget of
// bytes read again.
TEST(RawDecoder, TiledLosslessDngWithAStreamPerTileDevelops) {
    constexpr uint32_t kTile = 16, kAcross = 4;
    std::string body;
    std::vector<uint32_t> starts;
    for (uint32_t t = 0; t < kAcross * kAcross; ++t) {
        std::vector<uint16_t> samples(kTile * kTile);
        for (uint32_t i = 0; i < samples.size(); ++i) samples[i] = uint16_t(900 + 13 * ((i + t * 7) % 97));
        starts.push_back(uint32_t(body.size()));
        body += testing_support::LosslessJpeg(samples, kTile, kTile, 1);
    }
    const std::string dng = testing_support::TiledDng(kTile * kAcross, kTile, 7, body, starts);
    Record r("tiled.dng");
    CAE_LoadRAW codec;
    ASSERT_EQ(LoadRawFromMemory(codec, reinterpret_cast<const unsigned char*>(dng.data()), dng.size(), r.img),
              0)
        << codec.MessageUtf8();
    EXPECT_EQ(r.img.Width, int32_t(kTile * kAcross));
    EXPECT_EQ(r.img.Height, int32_t(kTile * kAcross));
}

// The raw decode keeps the deadline the source's decode started with: one
// already passed refuses the raw as too slow, whatever part of the decode
// meets it.
TEST(RawDecoder, PastTheSourcesDeadlineARawIsTooSlow) {
    const std::string dng = testing_support::TileStreamDng(
        512, 16, 34892, testing_support::WithPadBeforeItsEnd(testing_support::FlatRgbJpeg(16), 4096));
    Record r("late.dng");
    CAE_LoadRAW codec;
    codec.m_deadline = std::chrono::steady_clock::now() - std::chrono::milliseconds(1);
    EXPECT_EQ(LoadRawFromMemory(codec, reinterpret_cast<const unsigned char*>(dng.data()), dng.size(), r.img),
              -20);
    EXPECT_EQ(codec.LimitReason().rfind("too slow", 0), 0u) << codec.LimitReason();
}

// A CR2's TIFF structure with its raw directory last in the chain and
// the mosaic in a two-component lossless JPEG.
TEST(RawDecoder, TiffLayoutCr2Develops) {
    const std::string cr2 = testing_support::TiffLayoutCr2(64, 48);
    Record r("camera.cr2");
    CAE_LoadRAW codec;
    ASSERT_EQ(LoadRawFromMemory(codec, reinterpret_cast<const unsigned char*>(cr2.data()), cr2.size(), r.img),
              0)
        << codec.MessageUtf8();
    EXPECT_EQ(r.img.Width, 64);
    EXPECT_EQ(r.img.Height, 48);
}

TEST(RawDecoder, UnknownDataFailsWithMinus19) {
    Bytes junk = fixtures::Pattern(64, 64, 1);
    Record r;
    CAE_LoadRAW codec;
    EXPECT_EQ(LoadRawFromMemory(codec, junk.data(), junk.size(), r.img), -19);
    EXPECT_EQ(codec.MessageUtf8().rfind("Cannot open filestream: ", 0), 0u) << codec.MessageUtf8();
}

TEST(RawDecoder, TruncatedDngFails) {
    Bytes dng = fixtures::EncodeDng(64, 48);
    for (size_t keep : {size_t(16), dng.size() / 3}) {
        Bytes cut(dng.begin(), dng.begin() + long(keep));
        Record r;
        CAE_LoadRAW codec;
        EXPECT_NE(LoadRawFromMemory(codec, cut.data(), cut.size(), r.img), 0) << keep;
    }
}

}  // namespace
