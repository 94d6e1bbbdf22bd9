// The sharpening object: rebuilding its tables (what a strength change
// costs; they are rebuilt only when the strength moves by more than 0.001;
// the table rule has no vector form, throughput in table megabytes per
// second) and the local and global sharpening steps on a 12-megapixel
// photo (megapixels per second; the global step with its scalar line
// kernels and with their 128-bit and 256-bit vector forms in one band, and
// with the widest form and OpenCV's thread setting; the local step with one
// band of lines and with OpenCV's thread setting).
#include <benchmark/benchmark.h>
#include <opencv2/core/utility.hpp>

#include <algorithm>
#include <memory>
#include <random>
#include <vector>

#include "analysis/sharpening.h"
#include "analysis/sharpening_tables.h"
#include "pipeline/engine_image.h"

namespace {

void BM_BuildSharpeningTables(benchmark::State& state) {
    std::vector<uint8_t> storage(kSharpeningTableCount * kSharpeningTableBytes);
    uint8_t* tables[kSharpeningTableCount];
    for (int t = 0; t < kSharpeningTableCount; ++t) tables[t] = storage.data() + t * kSharpeningTableBytes;
    float c = 0.0f;
    for (auto _ : state) {
        BuildSharpeningTables(tables, kDefaultSharpeningParams, 0.8f, c);
        c = c > 0.9f ? 0.0f : c + 0.01f;
        benchmark::DoNotOptimize(storage.data());
    }
    state.counters["MB"] = benchmark::Counter(kSharpeningTableCount * kSharpeningTableBytes / 1e6,
                                              benchmark::Counter::kIsIterationInvariantRate);
}

constexpr int kWidth = 4000;
constexpr int kHeight = 3000;

// A 12-megapixel RGB photo stand-in: smooth gradients with noise, so that
// every branch of the local kernel is taken.
std::vector<uint8_t> Photo() {
    std::mt19937 rng(5);
    std::vector<uint8_t> v(size_t(kWidth) * kHeight * 3);
    for (int y = 0; y < kHeight; ++y)
        for (int x = 0; x < kWidth; ++x) {
            uint8_t* p = v.data() + (size_t(y) * kWidth + size_t(x)) * 3;
            const int n = int(rng() % 17) - 8;
            p[0] = uint8_t(std::min(255, std::max(0, (x * 255) / kWidth + n)));
            p[1] = uint8_t(std::min(255, std::max(0, (y * 255) / kHeight + n)));
            p[2] = uint8_t(std::min(255, std::max(0, ((x + y) * 127) / (kWidth + kHeight) + 60 + n)));
        }
    return v;
}

void Describe(AE_Image& img, std::vector<uint8_t>& pixels) {
    img.width = kWidth;
    img.height = kHeight;
    img.bytesPerLine = kWidth * 3;
    img.colorOrder = AV_RGB;
    img.interleave = AV_PixelInt;
    img.data = pixels.data();
    img.inputMegapixels = kWidth * double(kHeight) / 1e6;
    img.resizeFactorX = img.resizeFactorY = 1.0;
}

void LocalSharpening(benchmark::State& state, KernelPath path, int threads) {
    if (path == KernelPath::Wide && !CpuHasAvx2()) {
        state.SkipWithError("no AVX2 on this processor");
        return;
    }
    const std::vector<uint8_t> photo = Photo();
    std::vector<uint8_t> pixels = photo;
    auto s = std::make_unique<CAE_Sharpening>(1, AV_PixelInt);
    const int before = cv::getNumThreads();
    if (threads > 0) cv::setNumThreads(threads);
    for (auto _ : state) {
        state.PauseTiming();
        pixels = photo;
        AE_Image img;
        Describe(img, pixels);
        state.ResumeTiming();
        s->ProcessLocal(img, path);
        benchmark::DoNotOptimize(pixels.data());
        img.data = nullptr;
    }
    cv::setNumThreads(before);
    state.counters["Mpix"] =
        benchmark::Counter(kWidth * double(kHeight) / 1e6, benchmark::Counter::kIsIterationInvariantRate);
}

void GlobalSharpening(benchmark::State& state, KernelPath path, int threads) {
    if (path == KernelPath::Wide && !CpuHasAvx2()) {
        state.SkipWithError("no AVX2 on this processor");
        return;
    }
    const std::vector<uint8_t> photo = Photo();
    std::vector<uint8_t> pixels = photo;
    auto s = std::make_unique<CAE_Sharpening>(1, AV_PixelInt);
    s->SetStrengths(0.5f, 0.5f);
    const int before = cv::getNumThreads();
    if (threads > 0) cv::setNumThreads(threads);
    for (auto _ : state) {
        AE_Image img;
        Describe(img, pixels);
        s->ProcessGlobal(img, path);
        benchmark::DoNotOptimize(pixels.data());
        img.data = nullptr;
    }
    cv::setNumThreads(before);
    state.counters["Mpix"] =
        benchmark::Counter(kWidth * double(kHeight) / 1e6, benchmark::Counter::kIsIterationInvariantRate);
}

void BM_LocalSharpening_Scalar(benchmark::State& s) { LocalSharpening(s, KernelPath::Scalar, 1); }
void BM_LocalSharpening_Avx2(benchmark::State& s) { LocalSharpening(s, KernelPath::Wide, 1); }
void BM_LocalSharpening_Avx2Threads(benchmark::State& s) { LocalSharpening(s, KernelPath::Wide, 0); }
void BM_GlobalSharpening_Scalar(benchmark::State& s) { GlobalSharpening(s, KernelPath::Scalar, 1); }
void BM_GlobalSharpening_Sse2(benchmark::State& s) { GlobalSharpening(s, KernelPath::Vector, 1); }
void BM_GlobalSharpening_Avx2(benchmark::State& s) { GlobalSharpening(s, KernelPath::Wide, 1); }
void BM_GlobalSharpening_Avx2Threads(benchmark::State& s) { GlobalSharpening(s, KernelPath::Wide, 0); }

}  // namespace

BENCHMARK(BM_BuildSharpeningTables);
BENCHMARK(BM_LocalSharpening_Scalar)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LocalSharpening_Avx2)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LocalSharpening_Avx2Threads)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_GlobalSharpening_Scalar)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_GlobalSharpening_Sse2)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_GlobalSharpening_Avx2)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_GlobalSharpening_Avx2Threads)->Unit(benchmark::kMillisecond)->UseRealTime();

BENCHMARK_MAIN();
