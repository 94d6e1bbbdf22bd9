// Column sums and box variance of the noise reduction, scalar reference and
// vector form side by side.  Throughput in megapixels per second.
#include <benchmark/benchmark.h>

#include <random>
#include <vector>

#include "analysis/noise_reduction_kernels.h"

namespace {

constexpr int kWidth = 1920;
constexpr int kRows = 64;

std::vector<uint8_t> Lines() {
    std::mt19937 rng(1);
    std::vector<uint8_t> v(size_t(kWidth) * kRows);
    for (auto& b : v) b = static_cast<uint8_t>(rng());
    return v;
}

void ColumnSums(benchmark::State& state, KernelPath path) {
    const auto lines = Lines();
    std::vector<int32_t> s(kWidth, 0), q(kWidth, 0);
    for (auto _ : state) {
        for (int r = 0; r < kRows; ++r) {
            AddLineToColumnSums(s.data(), q.data(), lines.data() + size_t(r) * kWidth, kWidth, path);
            SubtractLineFromColumnSums(s.data(), q.data(), lines.data() + size_t(r) * kWidth, kWidth, path);
        }
        benchmark::DoNotOptimize(s.data());
    }
    state.counters["Mpix"] =
        benchmark::Counter(2.0 * kWidth * kRows / 1e6, benchmark::Counter::kIsIterationInvariantRate);
}

void BoxVariance(benchmark::State& state, KernelPath path) {
    const int radius = static_cast<int>(state.range(0));
    const auto lines = Lines();
    std::vector<int32_t> s(kWidth, 0), q(kWidth, 0), out(kWidth);
    for (int r = 0; r < 2 * radius + 1; ++r)
        AddLineToColumnSums(s.data(), q.data(), lines.data() + size_t(r % kRows) * kWidth, kWidth);
    for (auto _ : state) {
        for (int r = 0; r < kRows; ++r) BoxVarianceRow(out.data(), s.data(), q.data(), kWidth, radius, path);
        benchmark::DoNotOptimize(out.data());
    }
    state.counters["Mpix"] =
        benchmark::Counter(double(kWidth) * kRows / 1e6, benchmark::Counter::kIsIterationInvariantRate);
}

void BM_ColumnSums_Scalar(benchmark::State& s) { ColumnSums(s, KernelPath::Scalar); }
void BM_ColumnSums_Vector(benchmark::State& s) { ColumnSums(s, KernelPath::Vector); }
void BM_BoxVariance_Scalar(benchmark::State& s) { BoxVariance(s, KernelPath::Scalar); }
void BM_BoxVariance_Vector(benchmark::State& s) { BoxVariance(s, KernelPath::Vector); }

}  // namespace

BENCHMARK(BM_ColumnSums_Scalar);
BENCHMARK(BM_ColumnSums_Vector);
BENCHMARK(BM_BoxVariance_Scalar)->Arg(4)->Arg(8);
BENCHMARK(BM_BoxVariance_Vector)->Arg(4)->Arg(8);

BENCHMARK_MAIN();
