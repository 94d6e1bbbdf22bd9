#include <gtest/gtest.h>
#include <omp.h>
#include <sched.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <thread>
#include <vector>

#include "imageio/raw_decoder.h"
#include "imageio/tests/image_fixtures.h"
#include "imageio/webp_decoder.h"
#include "testing/crafted_jpeg.h"
#include "testing/crafted_raw.h"
#include "testing/libraw_reference.h"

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

// Tiled lossless DNGs as writers make them develop as LibRaw develops
// them itself: tiles reaching past the image's right and bottom edges, each
// stream holding its whole tile (one tile padded past a small image, one
// square tile larger than the image, a row of tiles taller than the image
// whose last one also reaches past its right edge); and the layout raw
// converters write, a thumbnail first, then the raw in 256 x 256 tiles and
// a preview in one far larger tile, in either order. The preview's tile is
// not the raw's: 40 tiles of 4096 x 4096 would cover more than the cap.
// The same layouts carrying directories LibRaw parses inside a thumbnail's
// stream or a maker note.
struct TiledLayout {
    const char* name;
    uint32_t width, height;
    std::string (*make)();
};

class TiledDngTest : public ::testing::TestWithParam<TiledLayout> {};

TEST_P(TiledDngTest, DevelopsAsLibRawDoes) {
    const TiledLayout& l = GetParam();
    const std::string dng = l.make();
    Record r("tiled.dng");
    CAE_LoadRAW codec;
    ASSERT_EQ(LoadRawFromMemory(codec, reinterpret_cast<const unsigned char*>(dng.data()), dng.size(), r.img),
              0)
        << codec.MessageUtf8() << " " << codec.LimitReason();
    EXPECT_EQ(r.img.Width, int32_t(l.width));
    EXPECT_EQ(r.img.Height, int32_t(l.height));
    const testing_support::LibRawImage own = testing_support::LibRawDevelop(dng);
    ASSERT_FALSE(own.rgb.empty()) << "LibRaw develops it";
    ASSERT_EQ(own.width, r.img.Width);
    ASSERT_EQ(own.height, r.img.Height);
    const auto ours =
        testing_support::ChannelMeans(r.img.Data, r.img.Width, r.img.Height, size_t(r.img.BytesPerLine));
    const auto theirs =
        testing_support::ChannelMeans(own.rgb.data(), own.width, own.height, size_t(own.width) * 3);
    for (size_t c = 0; c < 3; ++c) EXPECT_NEAR(ours[c], theirs[c], 0.01) << "channel " << c;
}

const std::string& FlatJpegOf4096() {
    static const std::string jpeg = testing_support::FlatRgbJpeg(4096);
    return jpeg;
}

const TiledLayout kTiledLayouts[] = {
    {"OneTilePaddedPastTheImage", 200, 150,
     [] { return testing_support::LosslessTiledDng(200, 150, 208, 160); }},
    {"OneTileLargerThanTheImage", 1000, 1000,
     [] { return testing_support::LosslessTiledDng(1000, 1000, 1024, 1024); }},
    {"OneRowOfTilesTallerThanTheImage", 6000, 100,
     [] { return testing_support::LosslessTiledDng(6000, 100, 256, 256); }},
    {"RawBeforeAPreviewInA4096Tile", 2048, 1280,
     [] { return testing_support::TiledPreviewDng(2048, 1280, 4096, FlatJpegOf4096(), false); }},
    {"PreviewInA4096TileBeforeTheRaw", 2048, 1280,
     [] { return testing_support::TiledPreviewDng(2048, 1280, 4096, FlatJpegOf4096(), true); }},
    // One stream for the whole raw after a preview in a larger tile.
    {"LosslessStripAfterAPreviewInOneLargerTile", 250, 250,
     [] {
         return testing_support::OneStreamRawAfterAPreviewDng(250, 0, testing_support::FlatRgbJpeg(1024));
     }},
    {"JpegOffsetStreamAfterAPreviewInOneLargerTile", 250, 250,
     [] {
         return testing_support::OneStreamRawAfterAPreviewDng(250, 1, testing_support::FlatRgbJpeg(1024));
     }},
    {"OnePaddedTileAfterAPreviewInOneLargerTile", 250, 250,
     [] {
         return testing_support::OneStreamRawAfterAPreviewDng(250, 2, testing_support::FlatRgbJpeg(1024));
     }},
    {"BigEndianOnePaddedTileAfterAPreviewInOneLargerTile", 250, 250,
     [] {
         return testing_support::BigEndianCopy(
             testing_support::OneStreamRawAfterAPreviewDng(250, 2, testing_support::FlatRgbJpeg(1024)));
     }},
    {"BigEndianRawBeforeAPreviewInOneLargerTile", 512, 256,
     [] {
         return testing_support::BigEndianCopy(
             testing_support::TiledPreviewDng(512, 256, 1024, testing_support::FlatRgbJpeg(1024), false));
     }},
    // Beside directories LibRaw parses inside a thumbnail's stream or a
    // maker note, which it keeps among the file's own: the raw in one
    // padded tile, and in tiles.
    {"OnePaddedTileBesideAJpegThumbnailWithItsOwnExif", 250, 250,
     [] {
         return testing_support::RawBesideOtherDirectoriesDng(
             250, 250, 256, testing_support::DirectoriesBeside::kJpegThumbnailWithExif);
     }},
    {"OnePaddedTileBesideAMakerNotePreview", 250, 250,
     [] {
         return testing_support::RawBesideOtherDirectoriesDng(
             250, 250, 256, testing_support::DirectoriesBeside::kMakerNotePreview);
     }},
    {"OnePaddedTileBesideAMakerNoteInPrivateData", 250, 250,
     [] {
         return testing_support::RawBesideOtherDirectoriesDng(
             250, 250, 256, testing_support::DirectoriesBeside::kPrivateMakerNote);
     }},
    {"TilesBesideAJpegThumbnailWithItsOwnExif", 512, 256,
     [] {
         return testing_support::RawBesideOtherDirectoriesDng(
             512, 256, 256, testing_support::DirectoriesBeside::kJpegThumbnailWithExif);
     }},
    {"TilesBesideAMakerNotePreview", 512, 256,
     [] {
         return testing_support::RawBesideOtherDirectoriesDng(
             512, 256, 256, testing_support::DirectoriesBeside::kMakerNotePreview);
     }},
    {"TilesBesideAMakerNoteInPrivateData", 512, 256,
     [] {
         return testing_support::RawBesideOtherDirectoriesDng(
             512, 256, 256, testing_support::DirectoriesBeside::kPrivateMakerNote);
     }},
};

INSTANTIATE_TEST_SUITE_P(Layouts, TiledDngTest, ::testing::ValuesIn(kTiledLayouts),
                         [](const auto& info) { return std::string(info.param.name); });

// The raw decode keeps the deadline the source's decode started with: one
// already passed refuses the raw as too slow, whatever part of the decode
// meets it.
TEST(RawDecoder, PastTheSourcesDeadlineARawIsTooSlow) {
    const std::string dng = testing_support::TileStreamDng(
        512, 16, 34892, testing_support::WithPadBeforeItsEnd(testing_support::FlatRgbJpeg(16), 4096));
    Record r("late.dng");
    CAE_LoadRAW codec;
    codec.m_deadline = ThreadCpuTime() - std::chrono::milliseconds(1);
    EXPECT_EQ(LoadRawFromMemory(codec, reinterpret_cast<const unsigned char*>(dng.data()), dng.size(), r.img),
              -20);
    EXPECT_EQ(codec.LimitReason().rfind("too slow", 0), 0u) << codec.LimitReason();
}

// Pins the calling thread to one processor; its earlier set comes back
// when this ends.
class PinnedTo {
  public:
    explicit PinnedTo(int cpu) {
        sched_getaffinity(0, sizeof before_, &before_);
        cpu_set_t one;
        CPU_ZERO(&one);
        CPU_SET(cpu, &one);
        pinned_ = sched_setaffinity(0, sizeof one, &one) == 0;
    }
    ~PinnedTo() { sched_setaffinity(0, sizeof before_, &before_); }
    bool Pinned() const { return pinned_; }

  private:
    cpu_set_t before_;
    bool pinned_ = false;
};

// The time bound counts the work done for the raw, not the wall clock: a
// legitimate tiled raw develops under a bound three times the work it took
// alone, while busy threads pinned to the same processor leave it a fifth
// of the processor, so that its decode takes about five times that work on
// the wall clock. LibRaw's parallel stages run on this thread alone here
// (their team threads, made by earlier decodes, may not be pinned).
TEST(RawDecoder, SharingItsProcessorWithBusyThreadsATiledRawDevelopsWithinItsOwnWork) {
    const std::string dng = testing_support::LosslessTiledDng(1024, 768, 256, 256);
    const auto* data = reinterpret_cast<const unsigned char*>(dng.data());
    const int cpu = sched_getcpu();
    ASSERT_GE(cpu, 0);
    const PinnedTo pin(cpu);
    if (!pin.Pinned()) GTEST_SKIP() << "cannot pin this thread to processor " << cpu;
    const int threads = omp_get_max_threads();
    omp_set_num_threads(1);
    Record alone("alone.dng");
    CAE_LoadRAW aloneCodec;
    const WorkDeadline before = ThreadCpuTime();
    ASSERT_EQ(LoadRawFromMemory(aloneCodec, data, dng.size(), alone.img), 0) << aloneCodec.MessageUtf8();
    const WorkDeadline work = ThreadCpuTime() - before;

    std::atomic<bool> stop{false};
    std::atomic<int> spinning{0};
    std::vector<std::thread> busy;
    for (int i = 0; i < 4; ++i)
        busy.emplace_back([&] {
            const PinnedTo busyPin(cpu);
            ++spinning;
            volatile uint64_t n = 0;
            while (!stop.load(std::memory_order_relaxed)) n = n + 1;
        });
    while (spinning.load() < 4) std::this_thread::yield();
    Record shared("shared.dng");
    CAE_LoadRAW codec;
    codec.m_deadline = ThreadCpuTime() + 3 * work + std::chrono::milliseconds(20);
    const auto start = std::chrono::steady_clock::now();
    const int32_t result = LoadRawFromMemory(codec, data, dng.size(), shared.img);
    const auto wall = std::chrono::steady_clock::now() - start;
    stop = true;
    for (std::thread& t : busy) t.join();
    omp_set_num_threads(threads);
    EXPECT_EQ(result, 0) << codec.MessageUtf8() << " " << codec.LimitReason();
    EXPECT_EQ(shared.img.Width, 1024);
    std::printf("alone %.0f ms of work; shared: %.0f ms on the wall clock\n",
                std::chrono::duration<double, std::milli>(work).count(),
                std::chrono::duration<double, std::milli>(wall).count());
}

// Tiles of one pixel: the list of their starts would cost many times the
// raw they describe, and is refused before it is read.
TEST(RawDecoder, OnePixelTilesAreRefusedBeforeTheirTableIsRead) {
    const std::string dng =
        testing_support::TiledDngOf(512, 512, 1, 1, 7, testing_support::ShortLosslessJpeg(1, 1, 1, 53));
    Record r("pixels.dng");
    CAE_LoadRAW codec;
    EXPECT_EQ(LoadRawFromMemory(codec, reinterpret_cast<const unsigned char*>(dng.data()), dng.size(), r.img),
              -8);
    EXPECT_EQ(codec.LimitReason(),
              "too large: the image's 262144 tiles need tables of 4 MB, more than the 1 MB of image they "
              "describe")
        << codec.LimitReason();
}

// Tiles of 4 x 4 (tables within the raw) so many that each one's share of
// the bytes the tiles may read cannot hold the headers of the one stream
// they all point at: refused by that budget, not let through unmeasured.
TEST(RawDecoder, TilesWhoseShareCannotHoldTheirStreamsHeadersAreRefused) {
    const std::string dng =
        testing_support::TiledDngOf(6144, 6144, 4, 4, 7, testing_support::ShortLosslessJpeg(4, 4, 1, 53));
    Record r("small-tiles.dng");
    CAE_LoadRAW codec;
    EXPECT_EQ(LoadRawFromMemory(codec, reinterpret_cast<const unsigned char*>(dng.data()), dng.size(), r.img),
              -8);
    EXPECT_NE(codec.LimitReason().find("tiles read their streams again"), std::string::npos)
        << codec.LimitReason();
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
