// The enhancement line filter: its window-sum and local-range kernels,
// scalar reference and vector form side by side, and a whole 12-megapixel
// image through the filter. Throughput in megapixels per second.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <opencv2/core/utility.hpp>
#include <random>
#include <vector>

#include "pipeline/line_filter.h"
#include "zarada_64.h"

namespace {

// Row length of the kernel benchmarks and the width of the whole-image run.
constexpr int kWidth = 4000;
// The window spans 2 * 21 + 1 = 43 samples.
constexpr int kRadius = 21;

// The fixed seed gives every run the same bytes; the cast keeps the low 8 bits of each 32-bit
// draw.
std::vector<uint8_t> RandomBytes(size_t n, uint32_t seed) {
    std::mt19937 rng(seed);
    std::vector<uint8_t> v(n);
    for (auto& b : v) b = static_cast<uint8_t>(rng());
    return v;
}

void WindowSum(benchmark::State& state, KernelPath path) {
    const auto add = RandomBytes(kWidth, 1), remove = RandomBytes(kWidth, 2);
    std::vector<uint8_t> table(512 * kRadius + 256), out(kWidth);
    // The table has 512 * 21 + 256 = 11,008 entries; entry s holds s divided by the window length
    // 43, rounded by adding the radius first, so s = 64 gives (64 + 21) / 43 = 1.
    for (size_t s = 0; s < table.size(); ++s)
        table[s] = static_cast<uint8_t>((s + kRadius) / (2 * kRadius + 1));
    // Every sum starts at 255 * 21 = 5,355, which fits a uint16_t and indexes inside the table.
    std::vector<uint16_t> sums(kWidth, 255 * kRadius), scratch(kWidth);
    for (auto _ : state) {
        // The same sums buffer is passed as both input and output, and the second call swaps the
        // roles of the two rows.
        WindowSumKernel(add.data(), remove.data(), sums.data(), sums.data(), out.data(), table.data(),
                        scratch.data(), kRadius, kWidth, path);
        WindowSumKernel(remove.data(), add.data(), sums.data(), sums.data(), out.data(), table.data(),
                        scratch.data(), kRadius, kWidth, path);
        benchmark::DoNotOptimize(out.data());
    }
    // Each iteration covers two rows, 2 * 4000 = 8,000 pixels; kIsIterationInvariantRate
    // multiplies this by the iterations and divides by the time, giving megapixels per second.
    state.counters["Mpix"] =
        benchmark::Counter(2.0 * kWidth / 1e6, benchmark::Counter::kIsIterationInvariantRate);
}

void LocalRange(benchmark::State& state, KernelPath path) {
    std::vector<std::vector<uint8_t>> rows;
    // Seeds 10 to 18 give nine different rows, grouped below as three rows each for above, middle
    // and below.
    for (uint32_t i = 0; i < 9; ++i) rows.push_back(RandomBytes(kWidth, 10 + i));
    const uint8_t* above[3] = {rows[0].data(), rows[1].data(), rows[2].data()};
    const uint8_t* middle[3] = {rows[3].data(), rows[4].data(), rows[5].data()};
    const uint8_t* below[3] = {rows[6].data(), rows[7].data(), rows[8].data()};
    std::vector<uint8_t> range(kWidth);
    for (auto _ : state) {
        LocalRangeRow(above, middle, below, 14, kWidth, range.data(), path);
        benchmark::DoNotOptimize(range.data());
    }
    state.counters["Mpix"] = benchmark::Counter(kWidth / 1e6, benchmark::Counter::kIsIterationInvariantRate);
}

// A 4000 x 3000 image through identity curves, an identity table and the
// default blend, pixel-interleaved, with the given form of the line kernels
// (Vector: the 128-bit forms; Wide: the 256-bit ones where a kernel has
// them), on OpenCV's thread count of the argument (0: its default).
void WholeImage(benchmark::State& state, KernelPath path) {
    // The count is restored at the end, so this setting does not carry into the benchmarks that
    // run later.
    const int savedThreads = cv::getNumThreads();
    if (state.range(0) > 0) cv::setNumThreads(static_cast<int>(state.range(0)));
    const int64_t w = kWidth, h = 3000;
    // 4000 * 3000 * 3 = 36,000,000 bytes of random interleaved pixels.
    std::vector<uint8_t> pixels = RandomBytes(static_cast<size_t>(w * h * 3), 3);
    // A 65-point cube of four bytes per entry (1,098,500 bytes); entry (i, j, k) holds 4i, 4j, 4k
    // clamped to 255, so point 64 gives 255 rather than 256, and the fourth byte stays 0.
    std::vector<uint8_t> lut(65 * 65 * 65 * 4);
    for (int i = 0; i < 65; ++i)
        for (int j = 0; j < 65; ++j)
            for (int k = 0; k < 65; ++k) {
                uint8_t* p = lut.data() + ((i * 65 + j) * 65 + k) * 4;
                p[0] = static_cast<uint8_t>(std::min(4 * i, 255));
                p[1] = static_cast<uint8_t>(std::min(4 * j, 255));
                p[2] = static_cast<uint8_t>(std::min(4 * k, 255));
            }
    // Static keeps the three 256 x 256 tables (196,608 bytes) off the stack; every call refills
    // them with the same values.
    static uint8_t curve[256], first[256][256], second[256][256], final[256][256];
    for (int r = 0; r < 256; ++r) {
        curve[r] = static_cast<uint8_t>(r);
        // The weight grows with r and is capped at 1 from r = 84 (84 * 0.6 / 50 = 1.008); the tiny
        // addend keeps products that are exact in theory from truncating one below.
        const double weight = std::min(r * 0.6 / 50.0, 1.0);
        for (int v = 0; v < 256; ++v) {
            first[r][v] = static_cast<uint8_t>(weight * v + 0.0000001);
            second[r][v] = static_cast<uint8_t>((1.0 - weight) * v + 0.0000001);
            final[r][v] = static_cast<uint8_t>(v);
        }
    }
    AE_LineFilter filter;
    for (auto _ : state) {
        // Work buffers are made and freed inside the loop, so their cost is part of each timed
        // iteration.
        if (InitAnalysisBuffers(filter, w, h, w * 3, AV_PixelInt) < 0) state.SkipWithError("no work memory");
        for (auto& c : filter.curves) c = curve;
        filter.lut = lut.data();
        filter.finalTable = final;
        filter.blendFirst = first;
        filter.blendSecond = second;
        filter.path = path;
        // Source and destination are the same buffer, so the filter runs in place on the previous
        // iteration's result.
        FilterImageLines(filter, pixels.data(), pixels.data(), 0);
        FreeAnalysisBuffers(filter);
        benchmark::DoNotOptimize(pixels.data());
    }
    cv::setNumThreads(savedThreads);
    // Reports 4000 * 3000 = 12 megapixels per iteration as a rate.
    state.counters["Mpix"] =
        benchmark::Counter(static_cast<double>(w * h) / 1e6, benchmark::Counter::kIsIterationInvariantRate);
}

void BM_WindowSumKernel_Scalar(benchmark::State& s) { WindowSum(s, KernelPath::Scalar); }
void BM_WindowSumKernel_Vector(benchmark::State& s) { WindowSum(s, KernelPath::Vector); }
void BM_LocalRangeRow_Scalar(benchmark::State& s) { LocalRange(s, KernelPath::Scalar); }
void BM_LocalRangeRow_Vector(benchmark::State& s) { LocalRange(s, KernelPath::Vector); }
void BM_FilterImageLines_12MP_Vector(benchmark::State& s) { WholeImage(s, KernelPath::Vector); }
void BM_FilterImageLines_12MP_Avx2(benchmark::State& s) { WholeImage(s, KernelPath::Wide); }

}  // namespace

BENCHMARK(BM_WindowSumKernel_Scalar);
BENCHMARK(BM_WindowSumKernel_Vector);
BENCHMARK(BM_LocalRangeRow_Scalar);
BENCHMARK(BM_LocalRangeRow_Vector);
// Runs once on one thread and once on OpenCV's default; real time alongside process CPU time shows
// how the work spreads over threads.
BENCHMARK(BM_FilterImageLines_12MP_Vector)
    ->ArgName("threads")
    ->Arg(1)
    ->Arg(0)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->MeasureProcessCPUTime();
BENCHMARK(BM_FilterImageLines_12MP_Avx2)
    ->ArgName("threads")
    ->Arg(1)
    ->Arg(0)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->MeasureProcessCPUTime();
BENCHMARK_MAIN();
