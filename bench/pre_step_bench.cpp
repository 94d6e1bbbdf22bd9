// The pre-step classification (artificial score, monochrome index) of a
// 12-megapixel photo: the shared forest photo enlarged, whose border band is
// varied enough for the full score (row and column profiles and the level
// histogram) to be computed; without the shared data a generated stand-in
// of smooth gradients. On one thread and with OpenCV's default threads;
// throughput in megapixels per second.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <opencv2/core/utility.hpp>
#include <random>
#include <string>
#include <vector>

#include "analysis/pre_step.h"
#include "bench_photos.h"
#include "pipeline/engine_image.h"
#include "testing/shared_data.h"

namespace {

constexpr int kWidth = 4000;
constexpr int kHeight = 3000;

// The shared forest photo scaled to 4000 x 3000 and decoded, when the
// shared data is there; else the generated stand-in.
const std::vector<uint8_t>& Pixels() {
    static const std::vector<uint8_t> pixels = [] {
        const std::string dir = testing_support::SharedDir();
        const bench_photos::Bytes forest =
            dir.empty() ? bench_photos::Bytes{}
                        : bench_photos::ReadFile(dir + "/testdata/photos/path-forest.jpg");
        std::vector<unsigned char> rgb;
        int w = 0, h = 0;
        if (!forest.empty() &&
            bench_photos::DecodeRgb(bench_photos::Enlargement(forest, kWidth, kHeight), rgb, w, h) &&
            w == kWidth && h == kHeight)
            return rgb;
        std::mt19937 rng(3);
        std::vector<uint8_t> p(size_t(kWidth) * kHeight * 3);
        for (int y = 0; y < kHeight; ++y)
            for (int x = 0; x < kWidth; ++x)
                for (int c = 0; c < 3; ++c)
                    p[(size_t(y) * kWidth + x) * 3 + size_t(c)] =
                        uint8_t(60 + x * 12 / kWidth + y * 8 / kHeight + c * 20 + int(rng() % 2));
        return p;
    }();
    return pixels;
}

void BM_PreStepClassify(benchmark::State& state) {
    const int saved = cv::getNumThreads();
    if (state.range(0) > 0) cv::setNumThreads(int(state.range(0)));
    std::vector<uint8_t> pixels = Pixels();
    AE_Image img;
    img.width = kWidth;
    img.height = kHeight;
    img.bytesPerLine = uint64_t(kWidth) * 3;
    img.colorOrder = AV_RGB;
    img.interleave = AV_PixelInt;
    img.data = pixels.data();
    CAE_PreStep detector;
    for (auto _ : state) {
        if (DetectMonochrome(&detector, &img, nullptr) != 0) state.SkipWithError("classification failed");
        if (detector.profilesState != 1) state.SkipWithError("the border share took the shortcut");
        benchmark::DoNotOptimize(img.ArtificialScore());
    }
    img.data = nullptr;
    cv::setNumThreads(saved);
    state.counters["MP/s"] =
        benchmark::Counter(double(kWidth) * kHeight / 1e6, benchmark::Counter::kIsIterationInvariantRate);
}

}  // namespace

BENCHMARK(BM_PreStepClassify)
    ->ArgName("threads")
    ->Arg(1)
    ->Arg(0)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->MeasureProcessCPUTime();
BENCHMARK_MAIN();
