// The whole default enhancement of a JPEG in memory (decode export, process
// export with the default options, encode export) beside what a user who
// only re-saves the photo pays: libjpeg-turbo alone decoding and encoding
// the same file with the same settings (RGB, no fancy upsampling, no block
// smoothing, quality 98 like the encode export). The aim is an enhancement
// that costs at most twice the bare round trip in processor time.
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
#include <sys/resource.h>
#include <time.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <memory>
#include <opencv2/core/utility.hpp>
#include <string>
#include <vector>

#include "api/enhance_handle.h"
#include "bench_photos.h"
#include "testing/shared_data.h"
#include "zarada_64.h"

namespace {

using bench_photos::Bytes;
using bench_photos::DecodeRgb;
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

void SetRate(benchmark::State& state, double pixels) {
    state.counters["MP/s"] =
        benchmark::Counter(pixels * double(state.iterations()) / 1e6, benchmark::Counter::kIsRate);
}

// Decode and re-encode with libjpeg-turbo alone: the floor of any JPEG
// file-to-file correction.
void BM_BareJpegRoundTrip(benchmark::State& state) {
    const Bytes& file = Photo(int(state.range(0)));
    const RunSetting setting(state);
    std::vector<unsigned char> rgb;
    int width = 0, height = 0;
    const double startSeconds = ProcessSeconds();
    for (auto _ : state) {
        // A fresh buffer per photo, as a program going through many photos
        // of different sizes has.
        std::vector<unsigned char>().swap(rgb);
        if (!DecodeRgb(file, rgb, width, height)) {
            state.SkipWithError("decode failed");
            break;
        }
        Bytes out = EncodeRgb(rgb.data(), width, height, kQuality);
        benchmark::DoNotOptimize(out.data());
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

}  // namespace

BENCHMARK_MAIN();
