// The grain-addition step on a 12-megapixel photo: its line kernel as the
// scalar reference and in its 128-bit (SSE2) and 256-bit (AVX2) forms in
// one band of rows, and the widest form under OpenCV's thread setting.
// Throughput in megapixels per second.
#include <benchmark/benchmark.h>
#include <opencv2/core/utility.hpp>

#include <memory>
#include <random>
#include <vector>

#include "pipeline/correction_steps.h"
#include "pipeline/engine_image.h"
#include "pipeline/ga_correction.h"
#include "pipeline/step_masks.h"

namespace {

constexpr int kWidth = 4000;
constexpr int kHeight = 3000;

std::vector<uint8_t> Photo() {
    std::mt19937 rng(3);
    std::vector<uint8_t> v(size_t(kWidth) * kHeight * 3);
    for (size_t i = 0; i < v.size(); ++i) v[i] = uint8_t(40 + (i / 3 % kWidth) * 150 / kWidth + rng() % 9);
    return v;
}

void GrainStep(benchmark::State& state, KernelPath path, int threads) {
    if (path == KernelPath::Wide && !CpuHasAvx2()) {
        state.SkipWithError("no AVX2 on this processor");
        return;
    }
    std::vector<uint8_t> pixels = Photo();
    auto img = std::make_unique<AE_Image>();
    img->width = kWidth;
    img->height = kHeight;
    img->bytesPerLine = kWidth * 3;
    img->colorOrder = AV_RGB;
    img->interleave = AV_PixelInt;
    img->data = pixels.data();
    img->monochrome = 0;
    CAE_GaCorrection ga(1, AV_PixelInt);
    ga.SetStrengths(0.5);
    ga.kernelPath = path;
    const int before = cv::getNumThreads();
    if (threads > 0) cv::setNumThreads(threads);
    for (auto _ : state) {
        // Grain on grain keeps the values spread: no reset between runs.
        img->pendingSteps = kPendingGrain;
        if (GaStep(ga, *img) != 0) state.SkipWithError("grain step failed");
        benchmark::DoNotOptimize(pixels.data());
    }
    cv::setNumThreads(before);
    img->data = nullptr;
    state.counters["Mpix"] =
        benchmark::Counter(kWidth * double(kHeight) / 1e6, benchmark::Counter::kIsIterationInvariantRate);
}

void BM_GaStep_Scalar(benchmark::State& s) { GrainStep(s, KernelPath::Scalar, 1); }
void BM_GaStep_Sse2(benchmark::State& s) { GrainStep(s, KernelPath::Vector, 1); }
void BM_GaStep_Avx2(benchmark::State& s) { GrainStep(s, KernelPath::Wide, 1); }
void BM_GaStep_Avx2Threads(benchmark::State& s) { GrainStep(s, KernelPath::Wide, 0); }

}  // namespace

BENCHMARK(BM_GaStep_Scalar)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_GaStep_Sse2)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_GaStep_Avx2)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_GaStep_Avx2Threads)->Unit(benchmark::kMillisecond)->UseRealTime();

BENCHMARK_MAIN();
