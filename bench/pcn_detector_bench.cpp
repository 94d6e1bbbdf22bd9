// Face detection (CAE_PCNDetector::Detect at the default strength 0.5) on
// the shared forest photo as it is (2560 x 1600, 4 megapixels) and on it
// with the astronaut's portrait pasted in, scaled to 4000 x 3000 (12
// megapixels); generated patterns of those sizes when the shared data is
// absent (ZIRIDA_SHARED_DIR or the configured folder). Each photo runs on
// one OpenCV thread and with OpenCV's default threads; the CPU column is
// the whole process's processor time.
//
// BM_PcnDetect times later photos of one size on a detector that has
// already seen that size (a camera's batch); BM_PcnFirstDetect times a
// fresh detector's first photo, network loading included. peak_MB is the
// process's peak resident memory so far: run one photo per process
// (--benchmark_filter) to read it per photo.
#include <benchmark/benchmark.h>
#include <sys/resource.h>

#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include <opencv2/core/utility.hpp>
#include <opencv2/imgproc.hpp>

#include "api/image_record.h"
#include "bench_photos.h"
#include "faces/image_to_mat.h"
#include "faces/pcn_detector.h"
#include "pipeline/engine_image.h"
#include "testing/shared_data.h"
#include "zarada_64.h"

namespace {

constexpr int kWidth = 4000, kHeight = 3000;

cv::Mat DecodePhoto(const std::string& file) {
    const std::string dir = testing_support::SharedDir();
    if (dir.empty()) return {};
    const bench_photos::Bytes bytes = bench_photos::ReadFile(dir + "/testdata/photos/" + file);
    if (bytes.empty()) return {};
    auto record = std::make_unique<AV_Image>();
    InitImageRecord(record.get(), AV_RGB, AV_PixelInt);
    cv::Mat color;
    if (mickeyplutodagobert(record.get(), bytes.data(), int32_t(bytes.size())) == 0) {
        AE_Image engine;
        CopyImageToEngine(AV_PixelInt, engine, *record);
        cv::Mat alpha;
        ConvertImageToMat(engine, color, alpha);
        color = color.clone();
    }
    std::free(record->Data);
    std::free(record->Info.IccInputProfile);
    std::free(record->Info.AlphaData);
    return color;
}

cv::Mat GeneratedPhoto(int width, int height) {
    cv::Mat out(height, width, CV_8UC3);
    cv::randu(out, cv::Scalar::all(0), cv::Scalar::all(255));
    cv::GaussianBlur(out, out, cv::Size(9, 9), 3.0);
    return out;
}

// The forest photo as it is.
const cv::Mat& Forest() {
    static const cv::Mat forest = [] {
        const cv::Mat photo = DecodePhoto("path-forest.jpg");
        return photo.empty() ? GeneratedPhoto(2560, 1600) : photo;
    }();
    return forest;
}

// The forest photo with the astronaut's portrait pasted in, scaled to 12 MP.
const cv::Mat& Large() {
    static const cv::Mat large = [] {
        cv::Mat pasted = Forest().clone();
        const cv::Mat astronaut = DecodePhoto("astronaut.png");
        if (!astronaut.empty() && astronaut.cols + 300 <= pasted.cols && astronaut.rows + 200 <= pasted.rows)
            astronaut.copyTo(pasted(cv::Rect(300, 200, astronaut.cols, astronaut.rows)));
        cv::Mat out;
        cv::resize(pasted, out, cv::Size(kWidth, kHeight), 0.0, 0.0, cv::INTER_LINEAR);
        return out;
    }();
    return large;
}

// Photo 0: the forest photo; photo 1: the 12 MP one.
const cv::Mat& Photo(int index) { return index == 0 ? Forest() : Large(); }

// An engine image describing the pixels of `photo` (not owning them).
struct EngineView {
    EngineView(const cv::Mat& photo, int32_t order) : image(std::make_unique<AE_Image>()) {
        image->colorOrder = order;
        image->interleave = AV_PixelInt;
        image->width = uint64_t(photo.cols);
        image->height = uint64_t(photo.rows);
        image->bytesPerLine = uint64_t(photo.step[0]);
        image->data = photo.data;
    }
    ~EngineView() { image->data = nullptr; }
    std::unique_ptr<AE_Image> image;
};

// OpenCV's thread count for one run: the second argument (0: its default).
struct ThreadSetting {
    explicit ThreadSetting(const benchmark::State& state) : saved(cv::getNumThreads()) {
        cv::setNumThreads(state.range(1) > 0 ? int(state.range(1)) : -1);
    }
    ~ThreadSetting() { cv::setNumThreads(saved); }
    int saved;
};

double PeakMegabytes() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return double(usage.ru_maxrss) / 1024.0;
}

// Page faults of the process so far (each fresh page touched costs one;
// they are dear on virtual machines).
double PageFaults() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return double(usage.ru_minflt + usage.ru_majflt);
}

void Settings(benchmark::internal::Benchmark* b) {
    b->ArgNames({"photo", "threads"});
    for (int photo : {0, 1})
        for (int threads : {1, 0}) b->Args({photo, threads});
}

void BM_PcnDetect(benchmark::State& state) {
    const cv::Mat& photo = Photo(int(state.range(0)));
    const ThreadSetting threads(state);
    EngineView view(photo, AV_RGB);
    CAE_PCNDetector detector;
    if (!CAE_PCNDetector::NetworksEmbedded()) state.SkipWithError("library built without the face networks");
    detector.Detect(*view.image, 0.5f);
    const double faults = PageFaults();
    for (auto _ : state) {
        detector.Detect(*view.image, 0.5f);
        benchmark::DoNotOptimize(view.image->faceCount);
    }
    state.counters["faults"] = benchmark::Counter(PageFaults() - faults, benchmark::Counter::kAvgIterations);
    state.counters["faces"] = view.image->faceCount;
    state.counters["MP"] = double(photo.total()) / 1e6;
    state.counters["peak_MB"] = PeakMegabytes();
}
BENCHMARK(BM_PcnDetect)
    ->Apply(Settings)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->MeasureProcessCPUTime();

// A fresh detector per photo: network loading and every first-use cost.
void BM_PcnFirstDetect(benchmark::State& state) {
    const cv::Mat& photo = Photo(int(state.range(0)));
    const ThreadSetting threads(state);
    EngineView view(photo, AV_RGB);
    if (!CAE_PCNDetector::NetworksEmbedded()) state.SkipWithError("library built without the face networks");
    const double faults = PageFaults();
    for (auto _ : state) {
        CAE_PCNDetector detector;
        detector.Detect(*view.image, 0.5f);
        benchmark::DoNotOptimize(view.image->faceCount);
    }
    state.counters["faults"] = benchmark::Counter(PageFaults() - faults, benchmark::Counter::kAvgIterations);
    state.counters["faces"] = view.image->faceCount;
    state.counters["peak_MB"] = PeakMegabytes();
}
BENCHMARK(BM_PcnFirstDetect)
    ->Apply(Settings)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->MeasureProcessCPUTime();

// Reading the three networks from the embedded data, as a fresh detector's
// first photo does (stage 1's smaller levels read one more the same way).
void BM_PcnInitNetworks(benchmark::State& state) {
    if (!CAE_PCNDetector::NetworksEmbedded()) state.SkipWithError("library built without the face networks");
    for (auto _ : state) {
        CAE_PCNDetector detector;
        benchmark::DoNotOptimize(detector.InitNetworks());
    }
}
BENCHMARK(BM_PcnInitNetworks)->Unit(benchmark::kMillisecond)->UseRealTime()->MeasureProcessCPUTime();

// The 12 MP photo in blue, green, red order: the detector resamples it
// where it lies, without a converted frame-sized copy.
void BM_PcnDetectBgr(benchmark::State& state) {
    cv::Mat photo;
    cv::cvtColor(Photo(1), photo, cv::COLOR_RGB2BGR);
    const ThreadSetting threads(state);
    EngineView view(photo, AV_BGR);
    CAE_PCNDetector detector;
    if (!CAE_PCNDetector::NetworksEmbedded()) state.SkipWithError("library built without the face networks");
    detector.Detect(*view.image, 0.5f);
    for (auto _ : state) {
        detector.Detect(*view.image, 0.5f);
        benchmark::DoNotOptimize(view.image->faceCount);
    }
    state.counters["faces"] = view.image->faceCount;
}
BENCHMARK(BM_PcnDetectBgr)
    ->Args({1, 1})
    ->ArgNames({"photo", "threads"})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->MeasureProcessCPUTime();

// A narrow strip of noise (width x height from the arguments), one thread:
// the working image stays within the detector's pixel budget.
void BM_PcnDetectStrip(benchmark::State& state) {
    cv::Mat strip(int(state.range(1)), int(state.range(0)), CV_8UC3);
    cv::randu(strip, cv::Scalar::all(0), cv::Scalar::all(255));
    const int saved = cv::getNumThreads();
    cv::setNumThreads(1);
    EngineView view(strip, AV_RGB);
    CAE_PCNDetector detector;
    if (!CAE_PCNDetector::NetworksEmbedded()) state.SkipWithError("library built without the face networks");
    detector.InitNetworks();
    for (auto _ : state) {
        detector.Detect(*view.image, 0.5f);
        benchmark::DoNotOptimize(view.image->faceCount);
    }
    cv::setNumThreads(saved);
}
BENCHMARK(BM_PcnDetectStrip)
    ->Args({8000, 32})
    ->Args({32, 8000})
    ->Args({70000, 40})
    ->Args({40, 70000})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->MeasureProcessCPUTime();

}  // namespace

BENCHMARK_MAIN();
