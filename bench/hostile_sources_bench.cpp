// What one hostile or careless file costs the enhancer: each file alone in a
// list through ZiridaCommandline as the hot folder starts it, at the sizes
// that hurt (a frame header claiming 60000 x 60000 pixels on a few blocks,
// 8192 x 8192 progressive JPEGs of 300 and 10,000 scans, image files of a
// few megapixels cut short, a FIFO, an empty file, a 70000 x 1 photo to
// JPEG, DNGs declaring 20000 and 30000 pixels a side in tiles that all
// share one small tile, DNGs of 256 x 256 whose one tile stream declares
// 28000 x 28000 (lossy) or 65535 x 65535 of 6 samples (lossless) and one
// of 512 x 512 whose four tiles read one stream of 65535 x 65535, DNGs of
// 10,000 tiles each starting at an offset of its own but all reading on
// into one JPEG padded with 60 MB (lossy) or through one chain of 1,000
// segments of 64 KB (lossless), a TIFF, a BigTIFF and a DNG whose header
// names no directory yet, a 3-megapixel
// camera-layout DNG whole and cut short, DNGs of 10432 x 7904 in tiles of
// one pixel all pointing at one 53-byte stream, with and without byte
// counts (660 and 330 MB), and a legitimate 82-megapixel lossless DNG of
// the same size in 256 x 256 tiles (76 MB) alone and on a processor
// shared with four busy processes: the enhancer and the busy processes are
// pinned to the processor this program runs on), a 256 x 256 DNG whose
// chain goes on into 14 or 63 directories of 65535 entries, each linking
// 64 sub-directories (11 and 47 MB), and DNGs of 2048 x 2048 in tiles of
// 16 x 16 all pointing at one stream declaring 180 x 180, plain, with
// their tile entries or their tile table typed 14 (the table under a
// thumbnail in larger tiles on it), and beside a decoy in larger tiles on
// their table ahead of 64 empty directories, a 1000 x 664 raw in one tile
// of 1008 x 1008 beside a maker note in DNGPrivateData, and strip tables
// of SHORT values filling a 46 MB DNG (12,000,000 strips), a 96 MB DNG
// and a 96 MB TIFF over the cap (25,165,824 strips). The wall time is the run's (program start included: the
// EmptyList row is that start alone); cpu_s is the program's processor time and
// peak_MB its peak resident memory from wait4, which on Linux includes the
// peak of the process it was started from (start_MB, kept small: the files
// are made in a child process before). code is the source's result code.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <sched.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "enhancer_runs.h"
#include "hostile_files.h"
#include "program_run.h"
#include "small_photo.h"
#include "testing/crafted_jpeg.h"
#include "testing/crafted_raw.h"
#include "zarada_64.h"

namespace {

namespace fs = std::filesystem;
namespace hf = hostile_files;

const fs::path& Folder() {
    static const fs::path dir =
        fs::temp_directory_path() / ("hostile_sources_bench_" + std::to_string(getpid()));
    return dir;
}

bool WriteBytes(const fs::path& path, const std::string& bytes) {
    std::ofstream out(path, std::ios::binary);
    out << bytes;
    return !bytes.empty() && bool(out.flush());
}

// Makes every file in a child process, so that this process's own peak
// memory (which Linux adds to the enhancer's) stays that of its start.
bool MakeFiles() {
    static const bool made = [] {
        fs::remove_all(Folder());
        fs::create_directories(Folder() / "out");
        const pid_t pid = fork();
        if (pid == 0) {
            const fs::path& d = Folder();
            const std::string tiff = hf::LibraryEncoded(2000, 1500, AV_FormatTIFF);
            const std::string flat = hf::ProgressiveJpeg(8192, 8192, 1, {}, true);
            const bool ok = WriteBytes(d / "huge-rgb.jpg",
                                       testing_support::ProgressiveJpegDeclaring(60000, 60000, true)) &&
                            WriteBytes(d / "huge-grey.jpg",
                                       testing_support::ProgressiveJpegDeclaring(60000, 60000, false)) &&
                            WriteBytes(d / "scans-300.jpg", hf::WithScansRepeated(flat, 300)) &&
                            WriteBytes(d / "scans-10000.jpg", hf::WithScansRepeated(flat, 10000)) &&
                            mkfifo((d / "x.jpg").c_str(), 0600) == 0 &&
                            WriteBytes(d / "cut-1.tif", hf::CutBy(tiff, 1)) &&
                            WriteBytes(d / "cut-100.tif", hf::CutBy(tiff, 100)) &&
                            WriteBytes(d / "cut-200.tif", hf::CutBy(tiff, 200)) &&
                            WriteBytes(d / "half.webp", hf::HalfAWebp(2000, 1500)) &&
                            std::ofstream(d / "empty.jpg").good() &&
                            WriteBytes(d / "wide.tif", hf::PlainTiff(70000, 1)) &&
                            WriteBytes(d / "caf\xE9.jpg", small_photo::Jpeg());
            const std::string dng = testing_support::CameraLayoutDng(2000, 1500);
            const bool raws =
                WriteBytes(d / "shared-20000.dng", testing_support::SharedTileDng(20000)) &&
                WriteBytes(d / "shared-30000.dng", testing_support::SharedTileDng(30000)) &&
                WriteBytes(
                    d / "lossy-tile-28000.dng",
                    testing_support::TileStreamDng(
                        256, 256, 34892, testing_support::ProgressiveJpegDeclaring(28000, 28000, true))) &&
                WriteBytes(d / "lossless-tile-65535x6.dng",
                           testing_support::TileStreamDng(
                               256, 256, 7, testing_support::ShortLosslessJpeg(65535, 65535, 6, 250))) &&
                WriteBytes(d / "lossless-tiles-65535.dng",
                           testing_support::TileStreamDng(
                               512, 256, 7, testing_support::ShortLosslessJpeg(65535, 65535, 1, 250))) &&
                WriteBytes(d / "lossy-tiles-own-starts-padded.dng", hf::LossyTilesIntoOnePaddedJpeg()) &&
                WriteBytes(d / "lossless-tiles-own-starts-chain.dng",
                           hf::LosslessTilesThroughOneSegmentChain()) &&
                WriteBytes(d / "open.tif", hf::TiffAwaitingItsDirectory(false, 3000000)) &&
                WriteBytes(d / "open-big.tif", hf::BigTiffAwaitingItsDirectory(false, 3000000)) &&
                WriteBytes(d / "open.dng", hf::TiffAwaitingItsDirectory(false, 3000000)) &&
                WriteBytes(d / "camera.dng", dng) && WriteBytes(d / "camera-cut-1.dng", hf::CutBy(dng, 1)) &&
                WriteBytes(d / "camera-cut-half.dng", hf::CutBy(dng, dng.size() / 2)) &&
                hf::WriteOnePixelTileDng((d / "pixel-tiles.dng").string(), 10432, 7904, false) &&
                hf::WriteOnePixelTileDng((d / "pixel-tiles-counted.dng").string(), 10432, 7904, true) &&
                WriteBytes(d / "tiled-82mp.dng", testing_support::LosslessTiledDng(10432, 7904, 256, 256)) &&
                WriteBytes(d / "links-14.dng",
                           testing_support::WithDirectoriesOfSubDirectoryLinks(
                               testing_support::LosslessTiledDng(256, 256, 128, 128), 14)) &&
                WriteBytes(d / "links-63.dng",
                           testing_support::WithDirectoriesOfSubDirectoryLinks(
                               testing_support::LosslessTiledDng(256, 256, 128, 128), 63)) &&
                WriteBytes(d / "one-stream.dng", testing_support::RawOnAStreamOf180(
                                                     testing_support::RawDirectoryForm::kHonest, 2048)) &&
                WriteBytes(d / "one-stream-tile-14.dng",
                           testing_support::RawOnAStreamOf180(testing_support::RawDirectoryForm::kTileTyped14,
                                                              2048)) &&
                WriteBytes(d / "one-stream-table-14.dng",
                           testing_support::RawOnAStreamOf180(
                               testing_support::RawDirectoryForm::kTableTyped14UnderADecoyThumbnail, 2048)) &&
                WriteBytes(d / "one-stream-decoy-chain.dng",
                           testing_support::RawOnAStreamOf180(
                               testing_support::RawDirectoryForm::kDecoyAheadOf64EmptyDirectories, 2048)) &&
                WriteBytes(d / "beside-private-maker-note.dng",
                           testing_support::RawBesideOtherDirectoriesDng(
                               1000, 664, 1008, testing_support::DirectoriesBeside::kPrivateMakerNote)) &&
                hf::WriteStripTablesFillingTheFile((d / "strip-tables-46.dng").string(), 12000000, 8, true) &&
                hf::WriteStripTablesFillingTheFile((d / "strip-tables-96.dng").string(), 25165824, 8, true) &&
                hf::WriteStripTablesFillingTheFile((d / "strip-tables-96.tif").string(), 25165824, 16, false);
            _exit(ok && raws ? 0 : 1);
        }
        int status = 0;
        return pid > 0 && waitpid(pid, &status, 0) == pid && WIFEXITED(status) && WEXITSTATUS(status) == 0;
    }();
    return made;
}

// The code of the first result line of a UTF-16LE result file; 1 when there
// is none.
int FirstCode(const fs::path& res) {
    std::ifstream in(res, std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::string narrow;
    for (size_t i = 0; i + 1 < bytes.size(); i += 2) narrow += bytes[i + 1] == 0 ? bytes[i] : '?';
    const std::string marker = "START_IMAGES\n";
    const size_t at = narrow.find(marker);
    if (at == std::string::npos || at + marker.size() >= narrow.size() || narrow[at + marker.size()] == 'E')
        return 1;
    return std::atoi(narrow.c_str() + at + marker.size());
}

// Busy processes pinned, with this one, to the processor this one runs on,
// for as long as this lives: what the enhancer started meanwhile shares
// that processor with them. The earlier processor set comes back after.
class SharedProcessor {
  public:
    explicit SharedProcessor(int busy) {
        sched_getaffinity(0, sizeof before_, &before_);
        if (busy == 0) return;
        cpu_set_t one;
        CPU_ZERO(&one);
        CPU_SET(sched_getcpu(), &one);
        sched_setaffinity(0, sizeof one, &one);
        for (int i = 0; i < busy; ++i) {
            const pid_t pid = fork();
            if (pid == 0) {
                volatile unsigned long n = 0;
                for (;;) n = n + 1;
            }
            if (pid > 0) children_.push_back(pid);
        }
    }
    ~SharedProcessor() {
        for (const pid_t pid : children_) {
            kill(pid, SIGKILL);
            waitpid(pid, nullptr, 0);
        }
        sched_setaffinity(0, sizeof before_, &before_);
    }
    SharedProcessor(const SharedProcessor&) = delete;
    SharedProcessor& operator=(const SharedProcessor&) = delete;

  private:
    cpu_set_t before_;
    std::vector<pid_t> children_;
};

void BM_HostileSource(benchmark::State& state, const char* name, int busy = 0) {
    if (!MakeFiles()) {
        state.SkipWithError("the files could not be made");
        return;
    }
    const fs::path list = Folder() / "one.lst";
    {
        std::ofstream out(list);
        if (*name != '\0')
            out << (Folder() / name).string() << "|" << (Folder() / "out" / name).string() << ".jpg\n";
    }
    std::vector<std::string> args = {ZIRIDA_ENHANCER_PROGRAM,    "-l", list.string(), "-s", "-i", "-b",
                                     (Folder() / "out").string()};
    rusage self{};
    getrusage(RUSAGE_SELF, &self);
    const SharedProcessor shared(busy);
    const program_run::Ending ending =
        enhancer_runs::TimeRuns(state, args, [] { fs::remove(Folder() / "one.res"); });
    state.counters["cpu_s"] = ending.cpuSeconds;
    state.counters["peak_MB"] = double(ending.peakKilobytes) / 1024.0;
    state.counters["start_MB"] = double(self.ru_maxrss) / 1024.0;
    state.counters["code"] = FirstCode(Folder() / "one.res");
}

#define HOSTILE(label, file)                         \
    BENCHMARK_CAPTURE(BM_HostileSource, label, file) \
        ->Unit(benchmark::kMillisecond)              \
        ->UseManualTime()                            \
        ->Iterations(1)

HOSTILE(EmptyList, "");
HOSTILE(TinyHeaderHugeRgbProgressiveJpeg, "huge-rgb.jpg");
HOSTILE(TinyHeaderHugeGreyProgressiveJpeg, "huge-grey.jpg");
HOSTILE(ThreeHundredScans8192, "scans-300.jpg");
HOSTILE(TenThousandScans8192, "scans-10000.jpg");
HOSTILE(Fifo, "x.jpg");
HOSTILE(TiffCutByOneByte, "cut-1.tif");
HOSTILE(TiffCutByHundredBytes, "cut-100.tif");
HOSTILE(TiffCutByTwoHundredBytes, "cut-200.tif");
HOSTILE(TruncatedWebp, "half.webp");
HOSTILE(EmptyFile, "empty.jpg");
HOSTILE(TooWideForJpeg, "wide.tif");
HOSTILE(Latin1Name, "caf\xE9.jpg");
HOSTILE(Dng20000SquareThroughSharedTiles, "shared-20000.dng");
HOSTILE(Dng30000SquareThroughSharedTiles, "shared-30000.dng");
HOSTILE(LossyDngTileDeclaring28000Square, "lossy-tile-28000.dng");
HOSTILE(LosslessDngTileDeclaring65535SquareSixComponents, "lossless-tile-65535x6.dng");
HOSTILE(LosslessDngFourTilesDeclaring65535Square, "lossless-tiles-65535.dng");
HOSTILE(LossyDngTenThousandTilesOfTheirOwnReadingOnePaddedJpeg, "lossy-tiles-own-starts-padded.dng");
HOSTILE(LosslessDngTenThousandTilesOfTheirOwnWalkingOneSegmentChain, "lossless-tiles-own-starts-chain.dng");
HOSTILE(TiffWithoutFirstDirectory, "open.tif");
HOSTILE(BigTiffWithoutFirstDirectory, "open-big.tif");
HOSTILE(DngWithoutFirstDirectory, "open.dng");
HOSTILE(CameraDng2000x1500, "camera.dng");
HOSTILE(CameraDngCutByOneByte, "camera-cut-1.dng");
HOSTILE(CameraDngCutInHalf, "camera-cut-half.dng");
HOSTILE(OnePixelTilesOf82MegapixelDng, "pixel-tiles.dng");
HOSTILE(OnePixelTilesWithByteCountsOf82MegapixelDng, "pixel-tiles-counted.dng");
HOSTILE(TiledDng82Megapixel, "tiled-82mp.dng");
HOSTILE(DngWithAChainOf14DirectoriesOfSubDirectoryLinks, "links-14.dng");
HOSTILE(DngWithAChainOf63DirectoriesOfSubDirectoryLinks, "links-63.dng");
HOSTILE(RawTilesOnOneStreamBeyondTheirTile, "one-stream.dng");
HOSTILE(RawTilesOnOneStreamBeyondATileTyped14, "one-stream-tile-14.dng");
HOSTILE(RawTilesOnOneStreamWithTheirTableTyped14UnderADecoyThumbnail, "one-stream-table-14.dng");
HOSTILE(RawTilesOnOneStreamBesideADecoyAhead64EmptyDirectories, "one-stream-decoy-chain.dng");
HOSTILE(OnePaddedTileBesideAMakerNoteInPrivateData, "beside-private-maker-note.dng");
HOSTILE(StripTablesFillingA46MegabyteDng, "strip-tables-46.dng");
HOSTILE(StripTablesFillingA96MegabyteDng, "strip-tables-96.dng");
HOSTILE(StripTablesFillingA96MegabyteTiffOverTheCap, "strip-tables-96.tif");
BENCHMARK_CAPTURE(BM_HostileSource, TiledDng82MegapixelOnAProcessorSharedWithFourBusyProcesses,
                  "tiled-82mp.dng", 4)
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime()
    ->Iterations(1);

// The folder's name is made first, so that it is destroyed only after the
// clean-up has used it.
struct Cleanup {
    Cleanup() { Folder(); }
    ~Cleanup() { fs::remove_all(Folder()); }
} cleanup;

}  // namespace

BENCHMARK_MAIN();
