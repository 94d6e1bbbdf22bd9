// Watcher scan of a hot folder holding 10,000 settled files that have all
// been reported already: the steady-state cost of one poll.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "hotfolder/hot_folder.h"

namespace {

// Drops every report, so the timed scans measure the watcher's own work and not what is done with
// the files.
class NullCallback : public CHotFolderCallback {
  public:
    void OnFile(const std::string&, bool) override {}
    void OnFolder(const std::string&, const std::string&, bool) override {}
    void OnFileBatch(const std::vector<std::string>&) override {}
    void OnLockedFile(const std::string&, bool, HotFolderLock) override {}
    void OnLockedFolder(const std::string&, const std::string&, bool, HotFolderLock) override {}
    void OnLockedFileBatch(const std::vector<std::string>&, std::vector<HotFolderLock>) override {}
};

// Builds the folder, lets one untimed scan report every file, then times scans that find nothing
// new.
void BM_HotFolderScan(benchmark::State& state) {
    const std::filesystem::path dir =
        std::filesystem::temp_directory_path() / ("hf_bench_" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    const int files = static_cast<int>(state.range(0));
    for (int i = 0; i < files; ++i) {
        const std::string path = (dir / ("img" + std::to_string(i) + ".jpg")).string();
        std::ofstream(path) << "x";
        // Every file gets the same access and modification time, one billion seconds after the
        // epoch, so no file's age differs or changes between scans.
        timespec times[2] = {{1000000000, 0}, {1000000000, 0}};
        ::utimensat(AT_FDCWD, path.c_str(), times, 0);
    }
    CHotFolder watcher(false, 0);
    NullCallback callback;
    watcher.Register(&callback, dir.string(), 0, "", true, 16, "");
    watcher.ScanOnce();  // first scan reports everything
    for (auto _ : state) watcher.ScanOnce();
    // Counts files examined: with the 10,000 files and 50 iterations, 500,000 items.
    state.SetItemsProcessed(state.iterations() * files);
    std::filesystem::remove_all(dir);
}
// The one argument is the file count that state.range(0) reads.
BENCHMARK(BM_HotFolderScan)->Arg(10000)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
