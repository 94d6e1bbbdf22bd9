// What a crowded destination costs the enhancer: one list of 1,000 small
// photos through ZiridaCommandline into a destination that already holds
// 50,000 files (months of a hot folder's outputs), beside the same list into
// an empty destination. Before its first photo the enhancer removes the
// hidden parts a killed run may have left beside the listed outputs; that
// must not grow with the number of files already there, so the two wall
// times should stay within a second of each other. The photos are tiny so
// that the figure is about the folder, not the enhancement; cpu_s is the
// program's processor time from wait4 and not_enhanced the number of photos
// that were not enhanced (0 expected).
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "enhancer_runs.h"
#include "program_run.h"
#include "result_reader.h"
#include "small_photo.h"

namespace {

namespace fs = std::filesystem;

constexpr int kPhotos = 1000;
constexpr int kFilesAlreadyThere = 50000;

const fs::path& Folder() {
    static const fs::path dir =
        fs::temp_directory_path() / ("output_folder_scan_bench_" + std::to_string(getpid()));
    return dir;
}

std::string Numbered(const char* stem, int n) {
    char text[32];
    std::snprintf(text, sizeof text, "%s%06d.jpg", stem, n);
    return text;
}

// The sources, the lists and the two destinations, made once.
bool MakeFiles() {
    static const bool made = [] {
        const fs::path& d = Folder();
        fs::remove_all(d);
        fs::create_directories(d / "in");
        fs::create_directories(d / "crowded");
        fs::create_directories(d / "empty");
        const std::string photo = small_photo::Jpeg(32, 24);
        if (photo.empty()) return false;
        std::ofstream crowdedList(d / "crowded.lst", std::ios::binary);
        std::ofstream emptyList(d / "empty.lst", std::ios::binary);
        for (int i = 0; i < kPhotos; ++i) {
            const std::string name = Numbered("new-", i);
            std::ofstream(d / "in" / name, std::ios::binary) << photo;
            crowdedList << (d / "in" / name).string() << "|" << (d / "crowded" / name).string() << "\n";
            emptyList << (d / "in" / name).string() << "|" << (d / "empty" / name).string() << "\n";
        }
        // Earlier outputs: only their names matter to the folder scan.
        for (int i = 0; i < kFilesAlreadyThere; ++i) {
            std::ofstream file(d / "crowded" / Numbered("IMG_", i));
            if (!file) return false;
        }
        return bool(crowdedList.flush()) && bool(emptyList.flush());
    }();
    return made;
}

// The number of result lines whose code is not 0; -1 without a readable
// result file.
int NotEnhanced(const fs::path& res) {
    std::ifstream in(res, std::ios::binary);
    const result_reader::Results r = result_reader::Parse(
        std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()));
    if (!r.valid) return -1;
    int notEnhanced = 0;
    for (const result_reader::Line& line : r.lines) notEnhanced += line.code != 0 ? 1 : 0;
    return notEnhanced;
}

void BM_ListIntoDestination(benchmark::State& state, const char* destination) {
    if (!MakeFiles()) {
        state.SkipWithError("the files could not be made");
        return;
    }
    const fs::path list = Folder() / (std::string(destination) + ".lst");
    const fs::path res = Folder() / (std::string(destination) + ".res");
    const fs::path out = Folder() / destination;
    const std::vector<std::string> args = {
        ZIRIDA_ENHANCER_PROGRAM, "-l", list.string(), "-s", "-i", "-b", out.string()};
    // Every run starts from the same destination: the earlier outputs alone.
    const program_run::Ending ending = enhancer_runs::TimeRuns(state, args, [&] {
        for (int i = 0; i < kPhotos; ++i) fs::remove(out / Numbered("new-", i));
        fs::remove(res);
    });
    state.counters["cpu_s"] = ending.cpuSeconds;
    state.counters["not_enhanced"] = NotEnhanced(res);
}

BENCHMARK_CAPTURE(BM_ListIntoDestination, EmptyDestination, "empty")
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime()
    ->Iterations(1)
    ->Repetitions(3);
BENCHMARK_CAPTURE(BM_ListIntoDestination, DestinationOf50000Files, "crowded")
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime()
    ->Iterations(1)
    ->Repetitions(3);

// The folder's name is made first, so that it is destroyed only after the
// clean-up has used it.
struct Cleanup {
    Cleanup() { Folder(); }
    ~Cleanup() { fs::remove_all(Folder()); }
} cleanup;

}  // namespace

BENCHMARK_MAIN();
