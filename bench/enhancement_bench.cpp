// The whole default enhancement of a JPEG in memory (decode export, process
// export with the default options, encode export) beside what a user who
// only re-saves the photo pays: libjpeg-turbo alone decoding and encoding
// the same file with the same settings (RGB, no fancy upsampling, no block
// smoothing, quality 98 like the encode export), its buffers kept between
// photos as the library keeps its own; and the enhancer program's figure
// for a batch of the 12-megapixel photo beside the library's. The aim is an
// enhancement that costs at most twice the bare round trip in processor
// time.
//
// Photos: the shared path-forest.jpg (4 megapixels) and it scaled to
// 4000 x 3000 (12 megapixels) when the shared data is there
// (ZIRIDA_SHARED_DIR or the configured folder), else generated JPEGs of those
// sizes. Each runs on one thread and with OpenCV's default threads; the CPU
// column is the whole process's processor time, and cpu_vs_bare is the
// enhancement's processor time over the bare round trip's for the same photo
// and threads. The %<step> columns are the shares of the wall time that
// decode, each step of the library (as the instance records them) and encode
// took.
// enhancement_digest checks that the output bytes stay the same.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <opencv2/core/utility.hpp>
#include <string>
#include <vector>

#include "api/enhance_handle.h"
#include "bench_photos.h"
#include "testing/shared_data.h"
#include "zarada_64.h"

extern char** environ;

namespace {

using bench_photos::Bytes;
using bench_photos::EncodeRgb;
using bench_photos::Enlargement;
using bench_photos::ReadFile;

constexpr int kWidth = 4000;
constexpr int kHeight = 3000;
constexpr int kQuality = 98;

// Photo 0: the shared forest photo (2560 x 1600) as it is; photo 1: it
// scaled to 4000 x 3000. Without the shared data both are generated.
Bytes GeneratedPhoto(int width, int height) {
    std::vector<unsigned char> rgb(size_t(width) * height * 3);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            for (int c = 0; c < 3; ++c)
                rgb[(size_t(y) * width + x) * 3 + size_t(c)] =
                    uint8_t(40 + x * 120 / width + y * 60 / height + c * 15 + ((x / 300 + y / 200) % 2) * 20);
    return EncodeRgb(rgb.data(), width, height, 92);
}

const bool kBuildModels = (bench_photos::UseBuildModels(), true);

const Bytes& Photo(int index) {
    static const Bytes forest = [] {
        const std::string dir = testing_support::SharedDir();
        const Bytes file = dir.empty() ? Bytes{} : ReadFile(dir + "/testdata/photos/path-forest.jpg");
        return file.empty() ? GeneratedPhoto(2560, 1600) : file;
    }();
    static const Bytes large = [] {
        const Bytes file = Enlargement(forest, kWidth, kHeight);
        return file.empty() ? GeneratedPhoto(kWidth, kHeight) : file;
    }();
    return index == 0 ? forest : large;
}

// Photo and thread setting of a run: the first argument picks the photo,
// the second is OpenCV's thread count (0: its default).
// Instance creation sets OpenCV's thread count from ZIRIDA_THREADS (one
// thread when it is unset); the setting makes creation leave the count
// chosen here.
struct RunSetting {
    explicit RunSetting(const benchmark::State& state) : saved(cv::getNumThreads()) {
        if (state.range(1) > 0) cv::setNumThreads(int(state.range(1)));
        setenv("ZIRIDA_THREADS", "0", 1);
    }
    ~RunSetting() {
        cv::setNumThreads(saved);
        unsetenv("ZIRIDA_THREADS");
    }
    int saved;
};

// Peak resident memory of the process so far, in MB (a counter for the
// runs of the larger photo, which come last).
double PeakMegabytes() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return double(usage.ru_maxrss) / 1024.0;
}

// Both photos, on one thread and with OpenCV's default threads.
void Settings(benchmark::internal::Benchmark* b) {
    b->ArgNames({"photo", "threads"});
    for (int photo : {0, 1})
        for (int threads : {1, 0}) b->Args({photo, threads});
}

// Processor time of the whole process (all threads), in seconds.
double ProcessSeconds() {
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return double(t.tv_sec) + double(t.tv_nsec) * 1e-9;
}

// Processor time per photo of the bare round trip, by photo and thread
// setting, for the enhancement's ratio (the bare runs come first).
double bareSeconds[2][2] = {};

double& BareSeconds(const benchmark::State& state) {
    return bareSeconds[state.range(0) != 0 ? 1 : 0][state.range(1) != 0 ? 1 : 0];
}

// The same for the default enhancement through the library, for the
// enhancer's figure beside it (the enhancement runs come before the
// enhancer's).
double enhancementSeconds[2][2] = {};

void SetRate(benchmark::State& state, double pixels) {
    state.counters["MP/s"] =
        benchmark::Counter(pixels * double(state.iterations()) / 1e6, benchmark::Counter::kIsRate);
}

// Decode and re-encode with libjpeg-turbo alone: the floor of any JPEG
// file-to-file correction. Decompressor, compressor, pixel rows and output
// buffer are kept between photos, as the library keeps its buffers, so that
// the floor holds no page faults the library does not pay either.
void BM_BareJpegRoundTrip(benchmark::State& state) {
    const Bytes& file = Photo(int(state.range(0)));
    const RunSetting setting(state);
    bench_photos::ReusedRoundTrip roundTrip;
    int width = 0, height = 0;
    // The first photo grows the buffers; it is not one of the measured.
    if (roundTrip.Run(file, kQuality, width, height) == 0) {
        state.SkipWithError("round trip failed");
        return;
    }
    const double startSeconds = ProcessSeconds();
    for (auto _ : state) {
        if (roundTrip.Run(file, kQuality, width, height) == 0) {
            state.SkipWithError("round trip failed");
            break;
        }
        benchmark::DoNotOptimize(roundTrip.Encoded());
    }
    SetRate(state, double(width) * height);
    const double perPhoto =
        (ProcessSeconds() - startSeconds) / double(std::max<int64_t>(1, int64_t(state.iterations())));
    BareSeconds(state) = perPhoto;
    state.counters["peak_MB"] = PeakMegabytes();
}
BENCHMARK(BM_BareJpegRoundTrip)
    ->Apply(Settings)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->MeasureProcessCPUTime();

struct ImageRecord {
    std::unique_ptr<AV_Image> record{new AV_Image};
    ImageRecord() { goofymickeytweety(record.get(), AV_RGB, AV_PixelInt); }
    ~ImageRecord() { Free(); }
    void Free() {
        AV_Image& img = *record;
        std::free(img.Data);
        std::free(img.Info.IccInputProfile);
        std::free(img.Info.AlphaData);
        for (AV_FaceResult& face : img.Faces) std::free(face.Landmarks);
        goofymickeytweety(record.get(), AV_RGB, AV_PixelInt);
    }
};

// The library's decode and encode exports with nothing between them.
void BM_LibraryRoundTrip(benchmark::State& state) {
    const Bytes& file = Photo(int(state.range(0)));
    const RunSetting setting(state);
    ImageRecord image;
    double pixels = 0;
    for (auto _ : state) {
        image.Free();
        if (mickeyplutodagobert(image.record.get(), file.data(), int32_t(file.size())) != 0) {
            state.SkipWithError("decode failed");
            break;
        }
        pixels = double(image.record->Width) * image.record->Height;
        unsigned char* out = nullptr;
        int32_t size = 0;
        if (goofymickeydagobert(image.record.get(), &out, &size, AV_FormatJPEG) != 0) {
            state.SkipWithError("encode failed");
            break;
        }
        std::free(out);
    }
    SetRate(state, pixels);
    state.counters["peak_MB"] = PeakMegabytes();
}
BENCHMARK(BM_LibraryRoundTrip)
    ->Apply(Settings)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->MeasureProcessCPUTime();

// Decode, the default enhancement (analysis and every default step), encode.
void BM_DefaultEnhancement(benchmark::State& state) {
    const Bytes& file = Photo(int(state.range(0)));
    const RunSetting setting(state);
    AV_EnhanceHandle* handle = trackdonaldtick(AV_RGB, AV_PixelInt);
    if (handle == nullptr) {
        state.SkipWithError("no instance");
        return;
    }
    ImageRecord image;
    double pixels = 0;
    double library_seconds = 0;
    // Wall time of decode, each library step and encode, summed over the runs.
    using Clock = std::chrono::steady_clock;
    double decodeSeconds = 0, encodeSeconds = 0, stepSeconds[kStepCount] = {};
    const auto Since = [](Clock::time_point t) {
        return std::chrono::duration<double>(Clock::now() - t).count();
    };
    const Clock::time_point wallStart = Clock::now();
    const double startSeconds = ProcessSeconds();
    for (auto _ : state) {
        image.Free();
        const Clock::time_point decodeStart = Clock::now();
        const int32_t decoded = mickeyplutodagobert(image.record.get(), file.data(), int32_t(file.size()));
        decodeSeconds += Since(decodeStart);
        if (decoded != 0) {
            state.SkipWithError("decode failed");
            break;
        }
        AV_Image& img = *image.record;
        pixels = double(img.Width) * img.Height;
        if (bench_photos::EnhanceInPlace(handle, img) != 0) {
            state.SkipWithError("enhancement failed");
            break;
        }
        library_seconds += img.Seconds;
        for (int k = 0; k < kStepCount; ++k)
            stepSeconds[k] += double(handle->stepTimes.nanoseconds[k]) * 1e-9;
        unsigned char* out = nullptr;
        int32_t size = 0;
        const Clock::time_point encodeStart = Clock::now();
        const int32_t encoded = goofymickeydagobert(&img, &out, &size, AV_FormatJPEG);
        encodeSeconds += Since(encodeStart);
        if (encoded != 0) {
            state.SkipWithError("encode failed");
            break;
        }
        std::free(out);
    }
    SetRate(state, pixels);
    const double perPhoto =
        (ProcessSeconds() - startSeconds) / double(std::max<int64_t>(1, int64_t(state.iterations())));
    // Processor time against the bare round trip's for the same photo and threads.
    if (BareSeconds(state) > 0) state.counters["cpu_vs_bare"] = perPhoto / BareSeconds(state);
    enhancementSeconds[state.range(0) != 0 ? 1 : 0][state.range(1) != 0 ? 1 : 0] = perPhoto;
    state.counters["enhance_ms"] =
        benchmark::Counter(library_seconds * 1e3 / double(std::max<int64_t>(1, int64_t(state.iterations()))));
    state.counters["peak_MB"] = PeakMegabytes();
    // Step shares: percent of the wall time of the runs, for the steps that
    // took at least half a percent.
    const double wall = Since(wallStart);
    const auto Share = [&](const std::string& name, double seconds) {
        if (wall > 0 && seconds / wall >= 0.005) state.counters["%" + name] = 100.0 * seconds / wall;
    };
    Share("decode", decodeSeconds);
    for (int k = 0; k < kStepCount; ++k) Share(StepName(AV_Step(k)), stepSeconds[k]);
    Share("encode", encodeSeconds);
    trickdonaldtrick(handle);
}
BENCHMARK(BM_DefaultEnhancement)
    ->Apply(Settings)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->MeasureProcessCPUTime();

#ifdef ZIRIDA_ENHANCER_PROGRAM
// The enhancer as the hot folder runs it: five copies of the 12-megapixel
// photo in one list through one ZiridaCommandline process (on one thread,
// its default), file to file with the default parameters. cpu_ms is the
// program's processor time per photo (user and system, from wait4),
// cpu_vs_bare that over the bare round trip's of the same photo on one
// thread, cpu_vs_library that over the library's default enhancement's on
// one thread: what reading, writing, the program and its start add.
void BM_EnhancerBatch(benchmark::State& state) {
    namespace fs = std::filesystem;
    constexpr int kPhotos = 5;
    const Bytes& file = Photo(1);
    const fs::path dir = fs::temp_directory_path() / ("enhancement_bench_" + std::to_string(getpid()));
    fs::remove_all(dir);
    fs::create_directories(dir / "out");
    std::string list;
    for (int i = 0; i < kPhotos; ++i) {
        const fs::path photo = dir / ("photo" + std::to_string(i) + ".jpg");
        std::ofstream(photo, std::ios::binary)
            .write(reinterpret_cast<const char*>(file.data()), std::streamsize(file.size()));
        list += photo.string() + "|" + (dir / "out" / photo.filename()).string() + "\n";
    }
    const std::string listPath = (dir / "batch.lst").string();
    std::ofstream(listPath) << list;
    std::vector<std::string> args = {ZIRIDA_ENHANCER_PROGRAM, "-l", listPath, "-s", "-i", "-b",
                                     (dir / "out").string()};
    std::vector<char*> argv;
    for (std::string& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    // One thread, as the hot folder starts it.
    unsetenv("ZIRIDA_THREADS");
    double cpuSeconds = 0;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
        pid_t pid = -1;
        const int spawned = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ);
        posix_spawn_file_actions_destroy(&actions);
        int status = 0;
        rusage usage{};
        if (spawned != 0 || wait4(pid, &status, 0, &usage) != pid || !WIFEXITED(status) ||
            WEXITSTATUS(status) != 0) {
            state.SkipWithError("the enhancer did not complete");
            break;
        }
        state.SetIterationTime(
            std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
        cpuSeconds += double(usage.ru_utime.tv_sec) + double(usage.ru_utime.tv_usec) * 1e-6 +
                      double(usage.ru_stime.tv_sec) + double(usage.ru_stime.tv_usec) * 1e-6;
        int enhanced = 0;
        for (const auto& e : fs::directory_iterator(dir / "out")) enhanced += e.path().extension() == ".jpg";
        if (enhanced != kPhotos) {
            state.SkipWithError("not every photo was enhanced");
            break;
        }
    }
    fs::remove_all(dir);
    const double perPhoto = cpuSeconds / double(kPhotos * std::max<int64_t>(1, int64_t(state.iterations())));
    state.counters["cpu_ms"] = perPhoto * 1e3;
    if (bareSeconds[1][1] > 0) state.counters["cpu_vs_bare"] = perPhoto / bareSeconds[1][1];
    if (enhancementSeconds[1][1] > 0) state.counters["cpu_vs_library"] = perPhoto / enhancementSeconds[1][1];
    state.counters["MP/s"] = benchmark::Counter(
        double(kWidth) * kHeight * kPhotos * double(state.iterations()) / 1e6, benchmark::Counter::kIsRate);
}
BENCHMARK(BM_EnhancerBatch)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(2);
#endif

}  // namespace

BENCHMARK_MAIN();
