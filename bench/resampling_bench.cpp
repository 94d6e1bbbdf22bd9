// Vertical resampling pass: scalar reference, vector form and the same
// reduction by the image library's resize (which also runs its horizontal
// pass over the unchanged width).  Throughput in output megapixels per second.
#include <benchmark/benchmark.h>

#include <opencv2/imgproc.hpp>
#include <random>
#include <vector>

#include "analysis/resampling_kernels.h"

namespace {

constexpr int kWidth = 1920;
constexpr int kSourceRows = 2160;
constexpr int kOutputRows = 1080;

struct Frame {
    cv::Mat source = cv::Mat(kSourceRows, kWidth, CV_8UC1);
    cv::Mat output = cv::Mat(kOutputRows, kWidth, CV_8UC1);
    Frame() { cv::randu(source, 0, 256); }
};

// Weights of a 2:1 reduction with `taps` taps (a triangle over the taps,
// summing to 64), and the first source row of every output row.
std::vector<int16_t> Weights(int taps) {
    std::vector<int16_t> w(taps);
    int sum = 0;
    for (int t = 0; t < taps; ++t) sum += (w[t] = static_cast<int16_t>(1 + std::min(t, taps - 1 - t)));
    int total = 0;
    for (int t = 0; t < taps; ++t) total += (w[t] = static_cast<int16_t>(w[t] * 64 / sum));
    w[taps / 2] = static_cast<int16_t>(w[taps / 2] + 64 - total);
    return w;
}

void VerticalPass(benchmark::State& state, KernelPath path) {
    const int taps = static_cast<int>(state.range(0));
    Frame f;
    const auto w = Weights(taps);
    std::vector<const uint8_t*> rows(taps);
    for (auto _ : state) {
        for (int y = 0; y < kOutputRows; ++y) {
            for (int t = 0; t < taps; ++t) {
                const int r = std::min(std::max(2 * y + t - (taps - 1) / 2, 0), kSourceRows - 1);
                rows[t] = f.source.ptr<uint8_t>(r);
            }
            FilterRowsV(rows.data(), taps, w.data(), f.output.ptr<uint8_t>(y), kWidth, path);
        }
        benchmark::DoNotOptimize(f.output.data);
    }
    state.counters["Mpix"] =
        benchmark::Counter(double(kWidth) * kOutputRows / 1e6, benchmark::Counter::kIsIterationInvariantRate);
}

void BM_FilterRowsV_Scalar(benchmark::State& state) { VerticalPass(state, KernelPath::Scalar); }
void BM_FilterRowsV_Vector(benchmark::State& state) { VerticalPass(state, KernelPath::Vector); }

void BM_CvResize(benchmark::State& state) {
    const int interpolation = state.range(0) == 2 ? cv::INTER_LINEAR : cv::INTER_CUBIC;
    Frame f;
    cv::setNumThreads(1);
    for (auto _ : state) {
        cv::resize(f.source, f.output, f.output.size(), 0, 0, interpolation);
        benchmark::DoNotOptimize(f.output.data);
    }
    state.counters["Mpix"] =
        benchmark::Counter(double(kWidth) * kOutputRows / 1e6, benchmark::Counter::kIsIterationInvariantRate);
}

}  // namespace

BENCHMARK(BM_FilterRowsV_Scalar)->Arg(2)->Arg(4)->Arg(11)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FilterRowsV_Vector)->Arg(2)->Arg(4)->Arg(11)->Unit(benchmark::kMillisecond);
// Taps 2: bilinear; taps 4: bicubic.
BENCHMARK(BM_CvResize)->Arg(2)->Arg(4)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
