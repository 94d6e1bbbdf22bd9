// Damaged and crafted files of every format: each row names the fault, the
// decoder that meets it and the failure it must report; the decode export
// must turn it into its result without crash, leak or read past the data.
#include <gtest/gtest.h>
#include <zlib.h>

#include <atomic>
#include <functional>

#include "imageio/jpeg_decoder.h"
#include "imageio/png_decoder.h"
#include "imageio/raw_decoder.h"
#include "imageio/tests/image_fixtures.h"
#include "imageio/tiff_decoder.h"
#include "imageio/webp_decoder.h"
#include "testing/crafted_jpeg.h"
#include "testing/crafted_raw.h"

namespace {

using fixtures::Bytes;
using fixtures::ExifBuilder;
using fixtures::Record;

using Decoder = std::function<int32_t(const Bytes&, AV_Image&)>;

template <typename Codec, typename Fn>
Decoder Run(Fn fn) {
    return [fn](const Bytes& data, AV_Image& img) {
        Codec codec;
        return fn(codec, data.data(), data.size(), img);
    };
}

const Decoder kJpeg = Run<CAE_LoadJPG>(LoadImageFile_IJG);
const Decoder kPng = Run<CAE_LoadPNG>(LoadPngFromMemory);
const Decoder kTiff = Run<CAE_LoadTiff>(LoadTiffFromMemory);
const Decoder kWebp = Run<CAE_LoadWEBP>(LoadWebpFromMemory);
const Decoder kRaw = Run<CAE_LoadRAW>(LoadRawFromMemory);

Bytes AsBytes(const std::string& file) { return Bytes(file.begin(), file.end()); }

size_t Find(const Bytes& data, std::initializer_list<uint8_t> pattern) {
    Bytes p(pattern);
    auto it = std::search(data.begin(), data.end(), p.begin(), p.end());
    return it == data.end() ? SIZE_MAX : size_t(it - data.begin());
}

Bytes JpegWithSof(uint16_t width, uint16_t height) {
    Bytes file = fixtures::EncodeJpeg({});
    size_t sof = Find(file, {0xFF, 0xC0});
    file[sof + 5] = uint8_t(height >> 8);
    file[sof + 6] = uint8_t(height);
    file[sof + 7] = uint8_t(width >> 8);
    file[sof + 8] = uint8_t(width);
    return file;
}

Bytes JpegWithBadMarker() {
    Bytes file = fixtures::EncodeJpeg({});
    file[Find(file, {0xFF, 0xDB}) + 1] = 0x01;
    return file;
}

Bytes JpegWithExifLoop() {
    ExifBuilder b(false);
    fixtures::JpegFixture s;
    s.markers.push_back(
        {JPEG_APP0 + 1, ExifBuilder::App1(b.Build({b.Short(274, 3)}, {b.Short(37385, 1)}, {}, true))});
    return fixtures::EncodeJpeg(s);
}

Bytes PngWithSize(Bytes file, uint32_t width, uint32_t height) {
    auto put = [&](size_t at, uint32_t v) {
        for (int i = 0; i < 4; ++i) file[at + i] = uint8_t(v >> (24 - 8 * i));
    };
    put(16, width);
    put(20, height);
    put(29, uint32_t(crc32(0, file.data() + 12, 17)));
    return file;
}

Bytes PngWithSize(uint32_t width, uint32_t height) {
    return PngWithSize(fixtures::EncodePng({}), width, height);
}

Bytes PngWithHugeChunkLength() {
    Bytes file = fixtures::EncodePng({});
    size_t idat = Find(file, {'I', 'D', 'A', 'T'});
    file[idat - 4] = 0x7F;
    file[idat - 3] = 0xFF;
    return file;
}

// A hand-made little-endian grey TIFF whose single strip is the file's
// first bytes; `loop` makes IFD0 and its EXIF directory point to themselves.
Bytes HandTiff(uint32_t width, uint32_t height, bool loop) {
    ExifBuilder b(false);
    auto Long = [&](uint16_t tag, uint32_t v) { return fixtures::ExifEntry{tag, 4, 1, b.U32(v)}; };
    std::vector<fixtures::ExifEntry> ifd0{
        Long(256, width), Long(257, height), b.Short(258, 8),   b.Short(259, 1),           b.Short(262, 1),
        Long(273, 0),     b.Short(277, 1),   Long(278, height), Long(279, width * height), b.Short(284, 1)};
    return b.Build(
        ifd0, loop ? std::vector<fixtures::ExifEntry>{b.Short(37385, 1)} : std::vector<fixtures::ExifEntry>{},
        {}, loop);
}

// A hand-made little-endian TIFF with `samples` samples of `bits` bits per
// pixel declaring width x height in one strip at the start of the file: the
// file itself stays a few hundred bytes.
Bytes DeclaredTiff(uint32_t width, uint32_t height, uint16_t samples, uint16_t bits, uint16_t compression) {
    ExifBuilder b(false);
    auto Long = [&](uint16_t tag, uint32_t v) { return fixtures::ExifEntry{tag, 4, 1, b.U32(v)}; };
    std::vector<fixtures::ExifEntry> ifd0{Long(256, width),
                                          Long(257, height),
                                          b.Shorts(258, std::vector<uint16_t>(samples, bits)),
                                          b.Short(259, compression),
                                          b.Short(262, samples >= 3 ? 2 : 1),
                                          Long(273, 0),
                                          b.Short(277, samples),
                                          Long(278, height),
                                          Long(279, 64),
                                          b.Short(284, 1)};
    if (samples == 4) ifd0.push_back(b.Short(338, 2));
    return b.Build(ifd0, {}, {});
}

// A progressive JPEG whose frame header declares width x height.
Bytes ProgressiveJpegWithSof(uint16_t width, uint16_t height) {
    fixtures::JpegFixture desc;
    desc.progressive = true;
    Bytes file = fixtures::EncodeJpeg(desc);
    size_t sof = Find(file, {0xFF, 0xC2});
    file[sof + 5] = uint8_t(height >> 8);
    file[sof + 6] = uint8_t(height);
    file[sof + 7] = uint8_t(width >> 8);
    file[sof + 8] = uint8_t(width);
    return file;
}

// An interlaced RGBA PNG of 1 x 1 pixel whose header declares width x height.
Bytes InterlacedRgbaPngWithSize(uint32_t width, uint32_t height) {
    fixtures::PngFixture desc;
    desc.width = desc.height = 1;
    desc.colorType = PNG_COLOR_TYPE_RGB_ALPHA;
    desc.interlace = true;
    return PngWithSize(fixtures::EncodePng(desc), width, height);
}

Bytes Truncated(Bytes data, size_t keep) {
    data.resize(std::min(keep, data.size()));
    return data;
}

Bytes WebpWithRiffSize(uint32_t size) {
    Bytes file = fixtures::EncodeWebp(8, 8, false);
    for (int i = 0; i < 4; ++i) file[4 + i] = uint8_t(size >> (8 * i));
    return file;
}

// testing_support::StripTablesFillingTheFile of a TIFF, whole.
Bytes TiffOfStripTablesFillingIt(uint32_t strips, uint32_t width) {
    const testing_support::StripTablesFile f =
        testing_support::StripTablesFillingTheFile(strips, width, false);
    Bytes file(f.head.begin(), f.head.end());
    for (const uint32_t value : {f.offset, f.count})
        for (uint32_t i = 0; i < strips; ++i) {
            file.push_back(uint8_t(value & 0xFF));
            file.push_back(uint8_t(value >> 8));
        }
    return file;
}

struct HostileRow {
    const char* fault;
    std::function<Bytes()> make;
    const char* fileName;
    Decoder decoder;
    int32_t decoderResult;
    int32_t exportResult;
    // Largest single allocation the decode may make; 0: not watched. A
    // declared size far beyond the file must be refused before its buffers
    // exist.
    uint64_t largestAllocation = 0;
};

constexpr uint64_t kSmallAllocation = uint64_t(16) << 20;

const HostileRow kRows[] = {
    {"jpeg_header_cut_short", [] { return Truncated(fixtures::EncodeJpeg({}), 40); }, "a.jpg", kJpeg, -12,
     -1},
    {"jpeg_unknown_marker", JpegWithBadMarker, "a.jpg", kJpeg, -12, -1},
    {"jpeg_zero_height", [] { return JpegWithSof(17, 0); }, "a.jpg", kJpeg, -12, -1},
    {"jpeg_huge_declared_size", [] { return JpegWithSof(65000, 65000); }, "a.jpg", kJpeg, -8, -1},
    {"jpeg_exif_link_loop", JpegWithExifLoop, "a.jpg", kJpeg, 0, 0},
    {"jpeg_garbage_with_raw_name", [] { return Bytes{0xFF, 0xD8, 9, 9, 9, 9, 9, 9, 9, 9}; }, "a.dng", kJpeg,
     -12, -1},
    {"png_truncated", [] { return Truncated(fixtures::EncodePng({}), 40); }, "a.png", kPng, -15, -1},
    {"png_huge_declared_size", [] { return PngWithSize(1000000, 1000000); }, "a.png", kPng, -15, -1},
    {"png_zero_width", [] { return PngWithSize(0, 2); }, "a.png", kPng, -15, -1},
    {"png_huge_chunk_length", PngWithHugeChunkLength, "a.png", kPng, -15, -1},
    {"tiff_header_only", [] { return Bytes{'I', 'I', 42, 0, 8, 0, 0, 0}; }, "a.tif", kTiff, -5, -1},
    {"tiff_ifd_beyond_data", [] { return Bytes{'I', 'I', 42, 0, 0, 0, 0, 1, 0, 0}; }, "a.tif", kTiff, -5, -1},
    {"tiff_truncated_ifd", [] { return Truncated(HandTiff(1, 1, false), 30); }, "a.tif", kTiff, -5, -1},
    {"tiff_huge_declared_size", [] { return HandTiff(100000, 100000, false); }, "a.tif", kTiff, -8, -1},
    {"tiff_strip_beyond_data", [] { return HandTiff(64, 64, false); }, "a.tif", kTiff, -14, -1},
    {"tiff_ifd_and_exif_loops", [] { return HandTiff(1, 1, true); }, "a.tif", kTiff, 0, 0},
    {"webp_truncated", [] { return Truncated(fixtures::EncodeWebp(16, 16, false), 30); }, "a.webp", kWebp,
     -21, -1},
    {"webp_riff_size_beyond_data", [] { return WebpWithRiffSize(0x7FFFFFF0); }, "a.webp", kWebp, -21, -1},
    {"riff_wave", [] { return Bytes{'R', 'I', 'F', 'F', 4, 0, 0, 0, 'W', 'A', 'V', 'E'}; }, "a.wav", kWebp,
     -21, -1},
    {"raw_garbage", [] { return fixtures::Pattern(256, 1, 1); }, "a.nef", kRaw, -19, -1},
    {"bmp", [] { return Bytes{'B', 'M', 0, 0, 0, 0, 0, 0, 0, 0}; }, "a.bmp", nullptr, 0, -1},
    {"tiff_wide_16_bit_line", [] { return DeclaredTiff(300000000, 1, 3, 16, 1); }, "a.tif", kTiff, -8, -1,
     kSmallAllocation},
    {"tiff_60000_square", [] { return DeclaredTiff(60000, 60000, 3, 8, 5); }, "a.tif", kTiff, -8, -1,
     kSmallAllocation},
    {"tiff_rgba_over_the_cap_with_alpha", [] { return DeclaredTiff(18000, 18000, 4, 8, 5); }, "a.tif", kTiff,
     -8, -1, kSmallAllocation},
    {"tiff_uncompressed_strip_beyond_data", [] { return DeclaredTiff(4000, 4000, 3, 8, 1); }, "a.tif", kTiff,
     -14, -1, kSmallAllocation},
    // Strip tables of SHORT values filling the file (12 MB), for 3,145,728
    // rows of 128 pixels, over the cap: read on demand, none is held before
    // the cap refuses the image (read whole, they take 24 MB each).
    {"tiff_strip_tables_filling_the_file_over_the_cap",
     [] { return TiffOfStripTablesFillingIt(3u << 20, 128); }, "a.tif", kTiff, -8, -1, kSmallAllocation},
    {"png_60000_square", [] { return PngWithSize(60000, 60000); }, "a.png", kPng, -15, -1, kSmallAllocation},
    {"png_interlaced_rgba_16000_square", [] { return InterlacedRgbaPngWithSize(16000, 16000); }, "a.png",
     kPng, -15, -1, kSmallAllocation},
    {"jpeg_progressive_60000_square", [] { return ProgressiveJpegWithSof(60000, 60000); }, "a.jpg", kJpeg, -8,
     -1, kSmallAllocation},
    {"dng_20000_square_in_shared_tiles", [] { return AsBytes(testing_support::SharedTileDng(20000)); },
     "a.dng", kRaw, -8, -1, kSmallAllocation},
    {"dng_30000_square_in_shared_tiles", [] { return AsBytes(testing_support::SharedTileDng(30000)); },
     "a.dng", kRaw, -8, -1, kSmallAllocation},
    // A raw of 256 x 256 (512 x 512 in four tiles) whose tile stream
    // declares far more than its tile: refused before LibRaw decodes it.
    {"dng_lossy_tile_stream_28000_square",
     [] {
         return AsBytes(testing_support::TileStreamDng(
             256, 256, 34892, testing_support::ProgressiveJpegDeclaring(28000, 28000, true)));
     },
     "a.dng", kRaw, -8, -1, kSmallAllocation},
    {"dng_lossless_tile_stream_65535_square_of_6_samples",
     [] {
         return AsBytes(testing_support::TileStreamDng(
             256, 256, 7, testing_support::ShortLosslessJpeg(65535, 65535, 6, 250)));
     },
     "a.dng", kRaw, -8, -1, kSmallAllocation},
    {"dng_four_lossless_tiles_reading_one_65535_square_stream",
     [] {
         return AsBytes(testing_support::TileStreamDng(
             512, 256, 7, testing_support::ShortLosslessJpeg(65535, 65535, 1, 250)));
     },
     "a.dng", kRaw, -8, -1, kSmallAllocation},
    // Just more than its tile: refused though its decode would fit the cap.
    {"dng_lossless_tile_stream_one_line_longer_than_its_tile",
     [] {
         return AsBytes(testing_support::TileStreamDng(256, 256, 7,
                                                       testing_support::ShortLosslessJpeg(256, 257, 1, 250)));
     },
     "a.dng", kRaw, -8, -1, kSmallAllocation},
    // Its tile declared first, 65535 x 65535 of 6 samples after: LibRaw's
    // loader reads past a frame header it does not know, and reads an
    // end-of-image marker as a segment, and decodes the last frame.
    {"dng_lossless_tile_stream_redeclared_after_an_unknown_frame",
     [] {
         return AsBytes(testing_support::TileStreamDng(
             256, 256, 7, testing_support::ShortLosslessJpegRedeclared(256, 0xC5, "", 65535, 65535, 6, 250)));
     },
     "a.dng", kRaw, -8, -1, kSmallAllocation},
    {"dng_lossless_tile_stream_redeclared_after_its_end_marker",
     [] {
         return AsBytes(testing_support::TileStreamDng(
             256, 256, 7,
             testing_support::ShortLosslessJpegRedeclared(256, 0xC3, std::string("\xFF\xD9\x00\x02", 4),
                                                          65535, 65535, 6, 250)));
     },
     "a.dng", kRaw, -8, -1, kSmallAllocation},
    // A raw in tiles of 256 x 256 all pointing at one stream declaring
    // 1024 x 1024, behind a thumbnail in a tile of 1024 x 1024: the raw's
    // own tiles bound the stream.
    {"dng_tile_stream_beyond_the_raws_tile_behind_a_thumbnail_of_larger_tiles",
     [] { return AsBytes(testing_support::ThumbnailTileDecoyDng(testing_support::FlatRgbJpeg(1024))); },
     "a.dng", kRaw, -8, -1, kSmallAllocation},
    // The raw's one stream, in a tile of its size or in a strip, declaring
    // 1024 x 1024 for a raw of 256 x 256, shared with a thumbnail in a tile
    // of 1024 x 1024: only the raw's own directory bounds the stream.
    {"dng_one_tile_stream_beyond_the_raw_shared_with_a_thumbnail_of_a_larger_tile",
     [] { return AsBytes(testing_support::ThumbnailOnTheRawStreamDng(false)); }, "a.dng", kRaw, -8, -1,
     kSmallAllocation},
    {"dng_strip_stream_beyond_the_raw_shared_with_a_thumbnail_of_a_larger_tile",
     [] { return AsBytes(testing_support::ThumbnailOnTheRawStreamDng(true)); }, "a.dng", kRaw, -8, -1,
     kSmallAllocation},
    // A raw of 256 x 256 in tiles of 16 x 16 whose tiles all point at one stream
    // declaring 180 x 180: refused as the raw's own tile bounds it, however
    // other directories or the raw's entries are laid out. Its tile
    // entries typed 14 (LibRaw reads their values where they point).
    {"dng_tile_stream_beyond_a_tile_typed_14",
     [] {
         return AsBytes(
             testing_support::RawOnAStreamOf180(testing_support::RawDirectoryForm::kTileTyped14, 256));
     },
     "a.dng", kRaw, -8, -1, kSmallAllocation},
    // Its tile table's entry typed 14, under a thumbnail in larger tiles
    // whose table is the raw's.
    {"dng_tile_stream_beyond_the_raws_tile_with_its_table_typed_14_under_a_decoy_thumbnail",
     [] {
         return AsBytes(testing_support::RawOnAStreamOf180(
             testing_support::RawDirectoryForm::kTableTyped14UnderADecoyThumbnail, 256));
     },
     "a.dng", kRaw, -8, -1, kSmallAllocation},
    // A preview in larger tiles on the raw's table second in the chain,
    // ahead of 64 empty directories.
    {"dng_tile_stream_beyond_the_raws_tile_beside_a_decoy_ahead_of_64_empty_directories",
     [] {
         return AsBytes(testing_support::RawOnAStreamOf180(
             testing_support::RawDirectoryForm::kDecoyAheadOf64EmptyDirectories, 256));
     },
     "a.dng", kRaw, -8, -1, kSmallAllocation},
    // The raw's directory reached through a table tag LibRaw parses as a
    // directory, beside a thumbnail in larger tiles on the raw's table.
    {"dng_tile_stream_beyond_the_raws_tile_reached_through_a_table_tag_beside_a_decoy",
     [] {
         return AsBytes(testing_support::RawOnAStreamOf180(
             testing_support::RawDirectoryForm::kRawThroughATableTagBesideADecoyThumbnail, 256));
     },
     "a.dng", kRaw, -8, -1, kSmallAllocation},
    // A raw of 256 x 256 in one tile, one stream declaring 384 x 384: its
    // tile entries typed 14, or declared again by entries LibRaw passes
    // over, as 384 x 384.
    {"dng_one_tile_stream_beyond_a_tile_typed_14",
     [] {
         return AsBytes(testing_support::OneTileRawDng(testing_support::OneTileRawForm::kTileTyped14, 256,
                                                       testing_support::ShortLosslessJpeg(384, 384, 1, 250)));
     },
     "a.dng", kRaw, -8, -1, kSmallAllocation},
    {"dng_one_tile_stream_beyond_its_tile_declared_again_where_libraw_passes_over",
     [] {
         return AsBytes(testing_support::OneTileRawDng(
             testing_support::OneTileRawForm::kTileDeclaredAgainWhereLibRawPassesOver, 256,
             testing_support::ShortLosslessJpeg(384, 384, 1, 250), 384));
     },
     "a.dng", kRaw, -8, -1, kSmallAllocation},
    // A good raw whose chain goes on into directories of 65535 entries,
    // each linking 64 sub-directories: decoded without a buffer for the
    // links.
    {"dng_chain_of_directories_of_sub_directory_links",
     [] {
         return AsBytes(testing_support::WithDirectoriesOfSubDirectoryLinks(
             testing_support::LosslessTiledDng(256, 256, 128, 128), 4));
     },
     "a.dng", kRaw, 0, 0, kSmallAllocation},
    // Every stream within its tile, but each tile reads the one stream's
    // megabytes again: refused before LibRaw decodes any.
    // 65536 tiles of 16 x 16 on one stream with 2 MB of stray bytes.
    {"dng_tiles_reading_one_padded_lossy_stream",
     [] {
         return AsBytes(testing_support::TileStreamDng(4096, 16, 34892,
                                                       testing_support::JpegWithStrayBytes(16, 2 << 20)));
     },
     "a.dng", kRaw, -8, -1, kSmallAllocation},
    // Every tile starts at an offset of its own, yet each reads the same
    // bytes again: 1600 tiles through one JPEG padded with 1 MB before its
    // end, and 1600 tiles through a chain of sixteen 64-KB segments before
    // a frame header.
    {"dng_lossy_tiles_of_their_own_reading_one_padded_stream",
     [] {
         return AsBytes(testing_support::TilesLeadingIntoOneStream(
             40, 16, 34892, testing_support::WithPadBeforeItsEnd(testing_support::FlatRgbJpeg(16), 1 << 20)));
     },
     "a.dng", kRaw, -8, -1, kSmallAllocation},
    {"dng_lossless_tiles_of_their_own_walking_one_segment_chain",
     [] {
         return AsBytes(testing_support::TilesLeadingIntoOneStream(
             40, 16, 7,
             testing_support::WithSegmentChain(testing_support::ShortLosslessJpeg(16, 16, 1, 250), 16)));
     },
     "a.dng", kRaw, -8, -1, kSmallAllocation},
};

// Records the largest single allocation while a decode runs, through the
// address sanitizer's allocation hooks (absent in other builds).
extern "C" __attribute__((weak)) int __sanitizer_install_malloc_and_free_hooks(
    void (*mallocHook)(const volatile void*, size_t), void (*freeHook)(const volatile void*));

std::atomic<bool> g_watching{false};
std::atomic<uint64_t> g_largest{0};

void OnMalloc(const volatile void*, size_t size) {
    if (!g_watching.load(std::memory_order_relaxed)) return;
    uint64_t seen = g_largest.load(std::memory_order_relaxed);
    while (size > seen && !g_largest.compare_exchange_weak(seen, size)) {
    }
}
void OnFree(const volatile void*) {}

class AllocationWatch {
  public:
    static bool Available() {
        static const bool installed = __sanitizer_install_malloc_and_free_hooks != nullptr &&
                                      __sanitizer_install_malloc_and_free_hooks(OnMalloc, OnFree) != 0;
        return installed;
    }
    AllocationWatch() {
        g_largest = 0;
        g_watching = true;
    }
    ~AllocationWatch() { g_watching = false; }
    uint64_t Largest() const { return g_largest; }
};

class HostileInputTest : public ::testing::TestWithParam<HostileRow> {};

TEST_P(HostileInputTest, FailsWithTheExpectedResult) {
    const HostileRow& row = GetParam();
    Bytes data = row.make();
    ASSERT_GE(data.size(), 8u);
    const bool watch = row.largestAllocation != 0 && AllocationWatch::Available();
    if (row.decoder) {
        Record r(row.fileName);
        AllocationWatch allocations;
        EXPECT_EQ(row.decoder(data, r.img), row.decoderResult);
        if (watch) {
            EXPECT_LT(allocations.Largest(), row.largestAllocation);
        }
    }
    // The export on an exact-size heap copy.
    std::unique_ptr<unsigned char[]> copy(new unsigned char[data.size()]);
    std::memcpy(copy.get(), data.data(), data.size());
    Record r(row.fileName);
    AllocationWatch allocations;
    EXPECT_EQ(mickeyplutodagobert(&r.img, copy.get(), int32_t(data.size())), row.exportResult);
    if (watch) {
        EXPECT_LT(allocations.Largest(), row.largestAllocation);
    }
}

TEST_P(HostileInputTest, EveryPrefixIsHandled) {
    const HostileRow& row = GetParam();
    Bytes data = row.make();
    // Prefixes in coarse steps: none may crash or read past its end.
    size_t step = std::max<size_t>(1, data.size() / 24);
    for (size_t n = 8; n < data.size(); n += step) {
        std::unique_ptr<unsigned char[]> copy(new unsigned char[n]);
        std::memcpy(copy.get(), data.data(), n);
        Record r(row.fileName);
        int32_t result = mickeyplutodagobert(&r.img, copy.get(), int32_t(n));
        EXPECT_TRUE(result == 0 || result == -1) << n;
    }
}

INSTANTIATE_TEST_SUITE_P(Rows, HostileInputTest, ::testing::ValuesIn(kRows),
                         [](const auto& info) { return std::string(info.param.fault); });

}  // namespace
