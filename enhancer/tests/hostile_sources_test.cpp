// Files a hostile or careless uploader drops into a hot folder, each between
// two good photos of one list, through the real ZiridaCommandline: each gets
// its code (the hot folder keeps a source below -149 and moves it above),
// and the photos around it are enhanced and reported. The program's peak
// memory is measured; it is bounded only where the measure means something
// (not under AddressSanitizer, whose shadow memory is counted with it).
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "enhancer_codes.h"
#include "hostile_files.h"
#include "program_run.h"
#include "result_reader.h"
#include "small_photo.h"
#include "testing/crafted_jpeg.h"
#include "testing/crafted_raw.h"
#include "testing/libraw_reference.h"
#include "testing/temp_file.h"
#include "zarada_64.h"

#if defined(__SANITIZE_ADDRESS__)
#define ZIRIDA_TEST_ASAN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define ZIRIDA_TEST_ASAN 1
#endif
#endif
#ifndef ZIRIDA_TEST_ASAN
#define ZIRIDA_TEST_ASAN 0
#endif

namespace {

namespace fs = std::filesystem;
namespace hf = hostile_files;

std::string ReadAll(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

bool WriteBytes(const fs::path& path, const std::string& bytes) {
    std::ofstream out(path, std::ios::binary);
    out << bytes;
    return bool(out.flush());
}

struct HostileRow {
    const char* name;
    const char* fileName;  // of the hostile source
    // Writes the hostile source; false when it cannot be made.
    bool (*make)(const fs::path& path);
    int32_t code;
    // A part of the reason on the source's progress line; null: not looked at.
    const char* reason = nullptr;
    // The peak memory is bounded beyond the file's own size (which the
    // program reads whole).
    bool boundBeyondItsSize = false;
    // A raw enhanced from what LibRaw's own development of it gives: the
    // output has its size and, within the enhancement's changes, its means.
    bool asLibRawDevelops = false;
};

// How far the enhancement moves the mean of a channel of the crafted raws'
// development, with room for the output's JPEG coding.
constexpr double kEnhancementMeanShift = 40.0;

// The output's size and channel means against LibRaw's own development of
// the source.
void ExpectAsLibRawDevelops(const fs::path& source, const std::string& output) {
    const testing_support::LibRawImage own = testing_support::LibRawDevelop(ReadAll(source));
    ASSERT_FALSE(own.rgb.empty()) << "LibRaw develops " << source;
    const std::string jpeg = ReadAll(output);
    std::unique_ptr<AV_Image> img(new AV_Image);
    goofymickeytweety(img.get(), AV_RGB, AV_PixelInt);
    ASSERT_EQ(mickeyplutodagobert(img.get(), reinterpret_cast<const unsigned char*>(jpeg.data()),
                                  int32_t(jpeg.size())),
              0);
    EXPECT_EQ(img->Width, own.width);
    EXPECT_EQ(img->Height, own.height);
    if (img->Width == own.width && img->Height == own.height) {
        const auto enhanced =
            testing_support::ChannelMeans(img->Data, img->Width, img->Height, size_t(img->BytesPerLine));
        const auto developed =
            testing_support::ChannelMeans(own.rgb.data(), own.width, own.height, size_t(own.width) * 3);
        for (size_t c = 0; c < 3; ++c) {
            EXPECT_NEAR(enhanced[c], developed[c], kEnhancementMeanShift) << "channel " << c;
            std::printf("channel %zu: developed %.1f, enhanced %.1f\n", c, developed[c], enhanced[c]);
        }
    }
    std::free(img->Data);
    std::free(img->Info.IccInputProfile);
    std::free(img->Info.AlphaData);
}

// Makes the hostile source in a child process, so that this process's own
// peak memory (which Linux counts into the program's) does not grow with
// the sources that are large: the bounds of the rows after keep their
// meaning. False when it cannot be made.
bool MakeInAChild(bool (*make)(const fs::path&), const fs::path& path) {
    const pid_t pid = ::fork();
    if (pid == 0) ::_exit(make(path) ? 0 : 1);
    int status = 0;
    return pid > 0 && ::waitpid(pid, &status, 0) == pid && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

class HostileSourceTest : public testing_support::TempFileTest,
                          public ::testing::WithParamInterface<HostileRow> {
  protected:
    HostileSourceTest() : TempFileTest("enhancer_hostile_", "hostile.lst") {}
};

TEST_P(HostileSourceTest, GetsItsCodeAndThePhotosAroundItAreDone) {
    const HostileRow& row = GetParam();
    const fs::path hostile = dir_ / row.fileName;
    ASSERT_TRUE(MakeInAChild(row.make, hostile)) << "cannot make " << hostile;
    const std::string first = (dir_ / "first.jpg").string();
    const std::string last = (dir_ / "last.jpg").string();
    ASSERT_TRUE(small_photo::Write(first));
    ASSERT_TRUE(small_photo::Write(last));
    const fs::path out = dir_ / "out";
    // Every output is a JPEG.
    const std::string hostileOutput = (out / row.fileName).string() + ".jpg";
    Write(first + "|" + (out / "first.jpg").string() + "\n" + hostile.string() + "|" + hostileOutput + "\n" +
          last + "|" + (out / "last.jpg").string() + "\n");

    rusage self{};
    getrusage(RUSAGE_SELF, &self);
    const program_run::Ending ending =
        program_run::Run({ZIRIDA_ENHANCER_PROGRAM, "-l", path_, "-s", "-i", "-b", out.string()},
                         (dir_ / "program.log").string());
    const std::string log = ReadAll(dir_ / "program.log");
    ASSERT_EQ(ending.exitCode, 0) << log;
    const result_reader::Results r = result_reader::Parse(ReadAll(dir_ / "hostile.res"));
    ASSERT_TRUE(r.valid) << log;
    ASSERT_EQ(r.lines.size(), 3u) << log;
    EXPECT_EQ(r.lines[0].code, 0) << log;
    EXPECT_EQ(r.lines[2].code, 0) << log;
    EXPECT_TRUE(fs::is_regular_file(out / "first.jpg"));
    EXPECT_TRUE(fs::is_regular_file(out / "last.jpg"));
    EXPECT_EQ(r.lines[1].code, row.code) << log;
    EXPECT_EQ(r.lines[1].source, hostile.string());
    if (row.code != 0) {
        EXPECT_FALSE(fs::exists(hostileOutput));
    } else {
        EXPECT_TRUE(fs::is_regular_file(hostileOutput));
        if (row.asLibRawDevelops) ExpectAsLibRawDevelops(hostile, hostileOutput);
    }
    EXPECT_EQ(r.processed, row.code == 0 ? 3 : 2);
    if (row.reason != nullptr) {
        const std::string key = "(code " + std::to_string(row.code) + ") " + hostile.string() + ": ";
        const size_t line = log.find(key);
        ASSERT_NE(line, std::string::npos) << log;
        EXPECT_NE(log.substr(line, log.find('\n', line) - line).find(row.reason), std::string::npos) << log;
    }

    std::printf("%s: peak %.1f MB, processor %.2f s (three sources)\n", row.name,
                ending.peakKilobytes / 1024.0, ending.cpuSeconds);
    RecordProperty("peak_kB", std::to_string(ending.peakKilobytes));
    // Linux counts the memory of the process the program was started from
    // into its peak: the bound means something only when that is small.
    const long kBoundKilobytes =
        300 * 1024 + (row.boundBeyondItsSize ? long(fs::file_size(hostile) / 1024) : 0);
    if (ZIRIDA_TEST_ASAN) {
        std::printf("%s: peak memory not bounded under AddressSanitizer\n", row.name);
    } else if (self.ru_maxrss >= kBoundKilobytes / 2) {
        std::printf("%s: peak memory not bounded, this test already holds %ld kB\n", row.name,
                    self.ru_maxrss);
    } else {
        EXPECT_LT(ending.peakKilobytes, kBoundKilobytes);
    }
}

// A source name whose JPEG output name (the source's name + ".jpg") is
// `outputBytes` long: CJK characters of three bytes each, filled up with "x".
std::string LongSourceName(size_t outputBytes) {
    std::string name = "a";
    while (name.size() + 3 + 4 <= outputBytes) name += "\xE5\x86\x99";
    while (name.size() + 4 < outputBytes) name += 'x';
    return name;
}

const std::string kSourceOf243ByteOutput = LongSourceName(243);
const std::string kSourceOf255ByteOutput = LongSourceName(255);

// A camera-layout DNG of 256 x 192 pixels (about 100 kB).
const std::string& CameraDng() {
    static const std::string dng = testing_support::CameraLayoutDng(256, 192);
    return dng;
}

// A TIFF-layout CR2 of 256 x 192 pixels (about 60 kB).
const std::string& Cr2() {
    static const std::string cr2 = testing_support::TiffLayoutCr2(256, 192);
    return cr2;
}

const char kBeyondTheTileOf16[] = "a stream inside the raw declares 180 x 180, more than its tile of 16 x 16";

const HostileRow kHostileRows[] = {
    {"TinyHeaderHugeRgbProgressiveJpeg", "huge-rgb.jpg",
     [](const fs::path& p) {
         return WriteBytes(p, testing_support::ProgressiveJpegDeclaring(60000, 60000, true));
     },
     -1},
    {"TinyHeaderHugeGreyProgressiveJpeg", "huge-grey.jpg",
     [](const fs::path& p) {
         return WriteBytes(p, testing_support::ProgressiveJpegDeclaring(60000, 60000, false));
     },
     -1},
    {"ThreeHundredScanJpeg", "scans-300.jpg",
     [](const fs::path& p) {
         const std::string jpeg =
             testing_support::EncodeGreyJpeg(64, 64, testing_support::GreyScanScript(300));
         return hf::ScanCount(jpeg) == 300 && WriteBytes(p, jpeg);
     },
     kSourceIncomplete},
    {"TenThousandScanJpeg", "scans-10000.jpg",
     [](const fs::path& p) {
         const std::string jpeg = hf::WithScansRepeated(
             testing_support::EncodeGreyJpeg(64, 64, testing_support::GreyScanScript(300)), 10000);
         return hf::ScanCount(jpeg) == 10000 && WriteBytes(p, jpeg);
     },
     kSourceIncomplete},
    {"Fifo", "x.jpg", [](const fs::path& p) { return ::mkfifo(p.c_str(), 0600) == 0; }, kSourceUnreadable},
    {"TiffCutByOneByte", "cut-1.tif",
     [](const fs::path& p) { return WriteBytes(p, hf::CutBy(hf::LibraryEncoded(96, 64, AV_FormatTIFF), 1)); },
     kSourceIncomplete},
    {"TiffCutByHundredBytes", "cut-100.tif",
     [](const fs::path& p) {
         return WriteBytes(p, hf::CutBy(hf::LibraryEncoded(96, 64, AV_FormatTIFF), 100));
     },
     kSourceIncomplete},
    {"TiffCutByTwoHundredBytes", "cut-200.tif",
     [](const fs::path& p) {
         return WriteBytes(p, hf::CutBy(hf::LibraryEncoded(96, 64, AV_FormatTIFF), 200));
     },
     kSourceIncomplete},
    {"TruncatedWebp", "half.webp",
     [](const fs::path& p) {
         const std::string webp = hf::HalfAWebp(96, 64);
         return !webp.empty() && WriteBytes(p, webp);
     },
     kSourceIncomplete},
    {"EmptyFile", "empty.jpg", [](const fs::path& p) { return WriteBytes(p, ""); }, kSourceIncomplete},
    // Output names up to the file system's limit of 255 bytes are written.
    {"OutputNameOf243Bytes", kSourceOf243ByteOutput.c_str(),
     [](const fs::path& p) { return small_photo::Write(p.string()); }, 0},
    {"OutputNameOf255Bytes", kSourceOf255ByteOutput.c_str(),
     [](const fs::path& p) { return small_photo::Write(p.string()); }, 0},
    // Decodes and enhances, but no JPEG can be 70000 pixels wide.
    {"TooWideForJpeg", "wide.tif", [](const fs::path& p) { return WriteBytes(p, hf::PlainTiff(70000, 1)); },
     kOutputNotWritten},
    {"Latin1Name", "caf\xE9.jpg", [](const fs::path& p) { return small_photo::Write(p.string()); }, 0},
    // A few kilobytes declaring a raw mosaic far beyond the decode's cap,
    // every tile read from the same bytes: refused before it is unpacked.
    {"Dng20000SquareThroughSharedTiles", "shared-20000.dng",
     [](const fs::path& p) { return WriteBytes(p, testing_support::SharedTileDng(20000)); }, -1},
    {"Dng30000SquareThroughSharedTiles", "shared-30000.dng",
     [](const fs::path& p) { return WriteBytes(p, testing_support::SharedTileDng(30000)); }, -1},
    // Streams inside a raw of 256 x 256 (512 x 512 in four tiles) declaring
    // far more than their tile, every tile read from the one stream:
    // refused before LibRaw decodes any.
    {"LossyDngTileDeclaring28000Square", "lossy-tile-28000.dng",
     [](const fs::path& p) {
         return WriteBytes(
             p, testing_support::TileStreamDng(
                    256, 256, 34892, testing_support::ProgressiveJpegDeclaring(28000, 28000, true)));
     },
     -1},
    {"LosslessDngTileDeclaring65535SquareSixComponents", "lossless-tile-65535x6.dng",
     [](const fs::path& p) {
         return WriteBytes(p, testing_support::TileStreamDng(
                                  256, 256, 7, testing_support::ShortLosslessJpeg(65535, 65535, 6, 250)));
     },
     -1},
    {"LosslessDngFourTilesDeclaring65535Square", "lossless-tiles-65535.dng",
     [](const fs::path& p) {
         return WriteBytes(p, testing_support::TileStreamDng(
                                  512, 256, 7, testing_support::ShortLosslessJpeg(65535, 65535, 1, 250)));
     },
     -1},
    // The stream's tile declared first in a frame header LibRaw's loader
    // reads past, 65535 x 65535 of 6 samples in the frame it decodes.
    {"LosslessDngTileRedeclaring65535SquareSixComponents", "lossless-tile-redeclared.dng",
     [](const fs::path& p) {
         return WriteBytes(p, testing_support::TileStreamDng(256, 256, 7,
                                                             testing_support::ShortLosslessJpegRedeclared(
                                                                 256, 0xC5, "", 65535, 65535, 6, 250)));
     },
     -1},
    // Every stream within its tile, but 65536 tiles of 16 x 16 read one
    // stream with 2 MB of stray bytes that libjpeg passes over every time.
    {"LossyDngTilesReadingOnePaddedStream", "lossy-tiles-padded.dng",
     [](const fs::path& p) {
         return WriteBytes(p, testing_support::TileStreamDng(
                                  4096, 16, 34892, testing_support::JpegWithStrayBytes(16, 2 << 20)));
     },
     -1},
    // 10,000 tiles, each starting at an offset of its own, all reading on
    // into one stream: a 16 x 16 JPEG padded with 60 MB before its end, or
    // a lossless JPEG behind a chain of 1,000 segments of 64 KB. Each tile
    // would read the whole pad or chain again; the budget of bytes read
    // again refuses the raw before LibRaw starts, long before the time
    // bound.
    {"LossyDngTenThousandTilesOfTheirOwnReadingOnePaddedJpeg", "lossy-tiles-own-starts-padded.dng",
     [](const fs::path& p) { return WriteBytes(p, hf::LossyTilesIntoOnePaddedJpeg()); }, -1,
     "streams again for more than 64 MB"},
    {"LosslessDngTenThousandTilesOfTheirOwnWalkingOneSegmentChain", "lossless-tiles-own-starts-chain.dng",
     [](const fs::path& p) { return WriteBytes(p, hf::LosslessTilesThroughOneSegmentChain()); }, -1,
     "streams again for more than 64 MB"},
    // 82,454,528 tiles of one pixel, every offset pointing at one 53-byte
    // stream, without and with byte counts: the tables would cost many
    // times the raw they describe and are refused before they are read.
    {"OnePixelTilesOf82MegapixelDng", "pixel-tiles.dng",
     [](const fs::path& p) { return hf::WriteOnePixelTileDng(p.string(), 10432, 7904, false); }, -1,
     "tiles need tables of 1259 MB, more than the 158 MB of image they describe", true},
    {"OnePixelTilesWithByteCountsOf82MegapixelDng", "pixel-tiles-counted.dng",
     [](const fs::path& p) { return hf::WriteOnePixelTileDng(p.string(), 10432, 7904, true); }, -1,
     "tiles need tables of 1259 MB, more than the 158 MB of image they describe", true},
    // Tiles reaching past the image's edges hold their declared size.
    {"OneTilePaddedPastTheImageDng", "padded-200x150.dng",
     [](const fs::path& p) { return WriteBytes(p, testing_support::LosslessTiledDng(200, 150, 208, 160)); },
     0, nullptr, false, true},
    {"OneTileLargerThanTheImageDng", "padded-1000.dng",
     [](const fs::path& p) {
         return WriteBytes(p, testing_support::LosslessTiledDng(1000, 1000, 1024, 1024));
     },
     0, nullptr, false, true},
    {"OneRowOfTilesTallerThanTheImageDng", "padded-6000x100.dng",
     [](const fs::path& p) { return WriteBytes(p, testing_support::LosslessTiledDng(6000, 100, 256, 256)); },
     0, nullptr, false, true},
    // As raw converters write it: a thumbnail, then the raw in 40 tiles of
    // 256 x 256 and a preview in a tile of 4096 x 4096 (40 of those would
    // cover more than the cap), in either order. Only the raw's own tiles
    // bound its streams.
    {"RawBeforeAPreviewInA4096TileDng", "preview-after.dng",
     [](const fs::path& p) {
         return WriteBytes(p, testing_support::TiledPreviewDng(2048, 1280, 4096,
                                                               testing_support::FlatRgbJpeg(4096), false));
     },
     0, nullptr, false, true},
    {"PreviewInA4096TileBeforeTheRawDng", "preview-before.dng",
     [](const fs::path& p) {
         return WriteBytes(
             p, testing_support::TiledPreviewDng(2048, 1280, 4096, testing_support::FlatRgbJpeg(4096), true));
     },
     0, nullptr, false, true},
    // A thumbnail in a tile of 1024 x 1024 before a raw whose tiles of
    // 256 x 256 all point at one stream declaring 1024 x 1024.
    {"ThumbnailOfLargerTilesBeforeARawStreamBeyondItsTileDng", "thumbnail-decoy.dng",
     [](const fs::path& p) {
         return WriteBytes(p, testing_support::ThumbnailTileDecoyDng(testing_support::FlatRgbJpeg(1024)));
     },
     -1, "a stream inside the raw declares 1024 x 1024, more than its tile of 256 x 256"},
    // A raw of 2048 x 2048 in tiles of 16 x 16 all pointing at one stream
    // declaring 180 x 180: refused for the raw's own tile whatever else
    // the directories say.
    {"RawTilesOnOneStreamBeyondTheirTileDng", "one-stream.dng",
     [](const fs::path& p) {
         return WriteBytes(
             p, testing_support::RawOnAStreamOf180(testing_support::RawDirectoryForm::kHonest, 2048));
     },
     -1, kBeyondTheTileOf16},
    {"RawTilesOnOneStreamBeyondATileTyped14Dng", "one-stream-tile-14.dng",
     [](const fs::path& p) {
         return WriteBytes(
             p, testing_support::RawOnAStreamOf180(testing_support::RawDirectoryForm::kTileTyped14, 2048));
     },
     -1, kBeyondTheTileOf16},
    {"RawTilesOnOneStreamWithTheirTableTyped14UnderADecoyThumbnailDng", "one-stream-table-14.dng",
     [](const fs::path& p) {
         return WriteBytes(p,
                           testing_support::RawOnAStreamOf180(
                               testing_support::RawDirectoryForm::kTableTyped14UnderADecoyThumbnail, 2048));
     },
     -1, kBeyondTheTileOf16},
    {"RawTilesOnOneStreamBesideADecoyAhead64EmptyDirectoriesDng", "one-stream-decoy-chain.dng",
     [](const fs::path& p) {
         return WriteBytes(p, testing_support::RawOnAStreamOf180(
                                  testing_support::RawDirectoryForm::kDecoyAheadOf64EmptyDirectories, 2048));
     },
     -1, kBeyondTheTileOf16},
    // A good raw whose chain goes on into 14 directories of 65535 entries,
    // each linking 64 sub-directories at zeros (11 MB): enhanced as LibRaw
    // develops it, within the usual memory beyond its size.
    {"DngWithAChainOfDirectoriesOfSubDirectoryLinks", "links.dng",
     [](const fs::path& p) {
         return WriteBytes(p, testing_support::WithDirectoriesOfSubDirectoryLinks(
                                  testing_support::LosslessTiledDng(256, 256, 128, 128), 14));
     },
     0, nullptr, true, true},
    // The raw in one tile padded past it, beside directories LibRaw
    // parses inside a thumbnail's stream or a maker note: enhanced as
    // LibRaw develops it.
    {"OnePaddedTileBesideAJpegThumbnailWithItsOwnExifDng", "beside-thumbnail-exif.dng",
     [](const fs::path& p) {
         return WriteBytes(p, testing_support::RawBesideOtherDirectoriesDng(
                                  250, 250, 256, testing_support::DirectoriesBeside::kJpegThumbnailWithExif));
     },
     0, nullptr, false, true},
    {"OnePaddedTileBesideAMakerNotePreviewDng", "beside-maker-note.dng",
     [](const fs::path& p) {
         return WriteBytes(p, testing_support::RawBesideOtherDirectoriesDng(
                                  250, 250, 256, testing_support::DirectoriesBeside::kMakerNotePreview));
     },
     0, nullptr, false, true},
    {"OnePaddedTileBesideAMakerNoteInPrivateDataDng", "beside-private-maker-note.dng",
     [](const fs::path& p) {
         return WriteBytes(p, testing_support::RawBesideOtherDirectoriesDng(
                                  250, 250, 256, testing_support::DirectoriesBeside::kPrivateMakerNote));
     },
     0, nullptr, false, true},
    // Strip tables of 25,165,824 entries each filling a 96 MB file (a
    // reader keeping 16 bytes a strip would hold 384 MB): a DNG enhanced,
    // a TIFF over the cap refused, within the usual memory beyond its size.
    {"StripTablesFillingA96MegabyteDng", "strip-tables.dng",
     [](const fs::path& p) { return hf::WriteStripTablesFillingTheFile(p.string(), 25165824, 8, true); }, 0,
     nullptr, true},
    {"StripTablesFillingA96MegabyteTiffOverTheCap", "strip-tables.tif",
     [](const fs::path& p) { return hf::WriteStripTablesFillingTheFile(p.string(), 25165824, 16, false); },
     -1, "over the 1 GB limit", true},
    {"TiledTiff", "tiled.tif", [](const fs::path& p) { return WriteBytes(p, hf::TiledGreyTiff(32, 16)); }, -1,
     "not an image the library can decode: tiled TIFF images are not decoded"},
    // Written until the writer closes it, the header names no directory.
    {"LittleEndianTiffWithoutFirstDirectory", "open-le.tif",
     [](const fs::path& p) { return WriteBytes(p, hf::TiffAwaitingItsDirectory(false, 300000)); },
     kSourceIncomplete},
    {"BigEndianTiffWithoutFirstDirectory", "open-be.tif",
     [](const fs::path& p) { return WriteBytes(p, hf::TiffAwaitingItsDirectory(true, 300000)); },
     kSourceIncomplete},
    // Complete, but its images are not decoded.
    {"CompleteBigTiff", "big.tif", [](const fs::path& p) { return WriteBytes(p, hf::GreyBigTiff(96, 64)); },
     -1, "not an image the library can decode: BigTIFF images are not decoded"},
    {"BigTiffWithoutFirstDirectory", "open-big.tif",
     [](const fs::path& p) { return WriteBytes(p, hf::BigTiffAwaitingItsDirectory(false, 300000)); },
     kSourceIncomplete, "no image directory yet"},
    {"BigEndianBigTiffWithoutFirstDirectory", "open-big-be.tif",
     [](const fs::path& p) { return WriteBytes(p, hf::BigTiffAwaitingItsDirectory(true, 300000)); },
     kSourceIncomplete, "no image directory yet"},
    {"DngWithoutFirstDirectory", "open.dng",
     [](const fs::path& p) { return WriteBytes(p, hf::TiffAwaitingItsDirectory(false, 300000)); },
     kSourceIncomplete},
    // Preview first, raw data last: cut anywhere, the raw data or its
    // directory is missing.
    {"CameraDngComplete", "camera.dng", [](const fs::path& p) { return WriteBytes(p, CameraDng()); }, 0},
    {"CameraDngCutByOneByte", "camera-cut-1.dng",
     [](const fs::path& p) { return WriteBytes(p, hf::CutBy(CameraDng(), 1)); }, kSourceIncomplete},
    {"CameraDngCutByFourKilobytes", "camera-cut-4k.dng",
     [](const fs::path& p) { return WriteBytes(p, hf::CutBy(CameraDng(), 4096)); }, kSourceIncomplete},
    {"CameraDngCutByATenth", "camera-cut-tenth.dng",
     [](const fs::path& p) { return WriteBytes(p, hf::CutBy(CameraDng(), CameraDng().size() / 10)); },
     kSourceIncomplete},
    {"CameraDngCutInHalf", "camera-cut-half.dng",
     [](const fs::path& p) { return WriteBytes(p, hf::CutBy(CameraDng(), CameraDng().size() / 2)); },
     kSourceIncomplete},
    // The raw directory last in the chain, its lossless-JPEG data at the end.
    {"TiffLayoutCr2Complete", "camera.cr2", [](const fs::path& p) { return WriteBytes(p, Cr2()); }, 0},
    {"TiffLayoutCr2CutByOneByte", "camera-cut-1.cr2",
     [](const fs::path& p) { return WriteBytes(p, hf::CutBy(Cr2(), 1)); }, kSourceIncomplete},
    {"TiffLayoutCr2CutByFourKilobytes", "camera-cut-4k.cr2",
     [](const fs::path& p) { return WriteBytes(p, hf::CutBy(Cr2(), 4096)); }, kSourceIncomplete},
    {"TiffLayoutCr2CutByATenth", "camera-cut-tenth.cr2",
     [](const fs::path& p) { return WriteBytes(p, hf::CutBy(Cr2(), Cr2().size() / 10)); }, kSourceIncomplete},
    {"TiffLayoutCr2CutInHalf", "camera-cut-half.cr2",
     [](const fs::path& p) { return WriteBytes(p, hf::CutBy(Cr2(), Cr2().size() / 2)); }, kSourceIncomplete},
};

INSTANTIATE_TEST_SUITE_P(Rows, HostileSourceTest, ::testing::ValuesIn(kHostileRows),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
