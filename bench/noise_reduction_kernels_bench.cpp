// Column sums and box variance of the noise reduction, and the whole
// noise-reduction step on a 12-megapixel photo, scalar reference, 128-bit
// (SSE2) and 256-bit (AVX2) forms side by side, beside OpenCV's bilateral
// filter (d = 9) on the same photo as the reference, on one thread and on
// OpenCV's thread setting.  Throughput in megapixels per second.
#include <benchmark/benchmark.h>

#include <memory>
#include <opencv2/core/utility.hpp>
#include <opencv2/imgproc.hpp>
#include <random>
#include <vector>

#include "analysis/noise_reduction.h"
#include "analysis/noise_reduction_kernels.h"
#include "pipeline/correction_steps.h"
#include "pipeline/engine_image.h"
#include "pipeline/image_buffers.h"
#include "pipeline/step_masks.h"

namespace {

// Each row is as wide as a 1920-pixel frame, and every measured iteration walks 64 such rows.
constexpr int kWidth = 1920;
constexpr int kRows = 64;

// 64 random rows from a fixed seed in one block of 1920 * 64 = 122,880 bytes, with row r starting
// at r * 1920.
std::vector<uint8_t> Lines() {
    std::mt19937 rng(1);
    std::vector<uint8_t> v(size_t(kWidth) * kRows);
    for (auto& b : v) b = static_cast<uint8_t>(rng());
    return v;
}

// False (and the benchmark skipped) when the processor lacks the form.
bool Runs(benchmark::State& state, KernelPath path) {
    // Only the 256-bit form depends on the processor; the scalar and 128-bit forms are never
    // skipped here.
    if (path != KernelPath::Wide || CpuHasAvx2()) return true;
    state.SkipWithError("no AVX2 on this processor");
    return false;
}

void ColumnSums(benchmark::State& state, KernelPath path) {
    if (!Runs(state, path)) return;
    const auto lines = Lines();
    // Column sums and squared sums start at zero; each row is added and then subtracted straight
    // away, so one iteration times both operations on all 64 rows.
    std::vector<int32_t> s(kWidth, 0), q(kWidth, 0);
    for (auto _ : state) {
        for (int r = 0; r < kRows; ++r) {
            AddLineToColumnSums(s.data(), q.data(), lines.data() + size_t(r) * kWidth, kWidth, path);
            SubtractLineFromColumnSums(s.data(), q.data(), lines.data() + size_t(r) * kWidth, kWidth, path);
        }
        benchmark::DoNotOptimize(s.data());
    }
    // Two operations over 64 rows of 1920 give 2 * 1920 * 64 = 245,760 samples per iteration.
    state.counters["Mpix"] =
        benchmark::Counter(2.0 * kWidth * kRows / 1e6, benchmark::Counter::kIsIterationInvariantRate);
}

void BoxVariance(benchmark::State& state, KernelPath path) {
    if (!Runs(state, path)) return;
    // The argument is the box radius, 4 or 8, so the box spans 9 or 17 rows.
    const int radius = static_cast<int>(state.range(0));
    const auto lines = Lines();
    std::vector<int32_t> s(kWidth, 0), q(kWidth, 0), out(kWidth);
    // The sums are filled once, before timing, from the first 2r + 1 rows (r % kRows would wrap
    // past row 63), and every timed call starts from these same sums.
    for (int r = 0; r < 2 * radius + 1; ++r)
        AddLineToColumnSums(s.data(), q.data(), lines.data() + size_t(r % kRows) * kWidth, kWidth);
    for (auto _ : state) {
        // One row computed 64 times, so the pixel count matches the 64-row figure of the
        // column-sum benchmark.
        for (int r = 0; r < kRows; ++r) BoxVarianceRow(out.data(), s.data(), q.data(), kWidth, radius, path);
        benchmark::DoNotOptimize(out.data());
    }
    state.counters["Mpix"] =
        benchmark::Counter(double(kWidth) * kRows / 1e6, benchmark::Counter::kIsIterationInvariantRate);
}

// A 4000 x 3000 RGB photo stand-in: smooth gradients with edges and noise.
constexpr int kPhotoWidth = 4000;
constexpr int kPhotoHeight = 3000;

std::vector<uint8_t> Photo() {
    std::mt19937 rng(2);
    std::normal_distribution<double> noise(0.0, 6.0);
    std::vector<uint8_t> v(size_t(kPhotoWidth) * kPhotoHeight * 3);
    for (int y = 0; y < kPhotoHeight; ++y)
        for (int x = 0; x < kPhotoWidth; ++x)
            for (int c = 0; c < 3; ++c) {
                // A horizontal ramp from 40, rising 150 across the width, plus 20 per channel and
                // 30 on alternate 500 x 400 blocks for edges; at x = 2500, y = 0, channel 2 this
                // gives 40 + 93.75 + 40 + 30 = 203.75 before noise.
                double base = 40 + (x * 150.0 / kPhotoWidth) + c * 20 + ((x / 500 + y / 400) % 2) * 30;
                base += noise(rng);
                // Gaussian noise of deviation 6 can push values outside 0..255, so they are
                // clamped before the cast.
                v[(size_t(y) * kPhotoWidth + x) * 3 + c] = uint8_t(base < 0 ? 0 : (base > 255 ? 255 : base));
            }
    return v;
}

void NoiseReductionStepOnPhoto(benchmark::State& state, KernelPath path) {
    if (!Runs(state, path)) return;
    const std::vector<uint8_t> photo = Photo();
    std::vector<uint8_t> pixels = photo;
    std::unique_ptr<AE_Image> img(new AE_Image());
    img->width = kPhotoWidth;
    img->height = kPhotoHeight;
    img->bytesPerLine = kPhotoWidth * 3;
    img->colorOrder = AV_RGB;
    img->interleave = AV_PixelInt;
    // The record points at the working copy, never at photo, so photo stays the untouched
    // original.
    img->data = pixels.data();
    img->monochrome = 0;
    CAE_NoiseReduction noise(1, AV_PixelInt);
    noise.kernelPath = path;
    noise.noiseProbability = 0.5;
    noise.effectiveStrength = 0.5;  // the default strength
    for (auto _ : state) {
        // With timing paused, the original pixels and the pending-step flag are restored, so every
        // iteration starts from the same image.
        state.PauseTiming();
        pixels = photo;
        img->pendingSteps = kPendingNoiseReduction;
        state.ResumeTiming();
        // A nonzero return marks the run failed.
        if (NoiseReductionStep(noise, *img) != 0) state.SkipWithError("noise reduction failed");
        benchmark::DoNotOptimize(pixels.data());
    }
    state.counters["Mpix"] = benchmark::Counter(double(kPhotoWidth) * kPhotoHeight / 1e6,
                                                benchmark::Counter::kIsIterationInvariantRate);
}

void BM_NoiseReductionStep_Scalar(benchmark::State& s) { NoiseReductionStepOnPhoto(s, KernelPath::Scalar); }
void BM_NoiseReductionStep_Sse2(benchmark::State& s) { NoiseReductionStepOnPhoto(s, KernelPath::Vector); }
void BM_NoiseReductionStep_Avx2(benchmark::State& s) { NoiseReductionStepOnPhoto(s, KernelPath::Wide); }

// Argument: OpenCV threads (0: its setting as it stands).
void BM_OpenCvBilateralFilter_D9(benchmark::State& state) {
    std::vector<uint8_t> photo = Photo();
    // The Mat wraps the vector's memory without copying; bilateralFilter allocates dst on the
    // first call and reuses it afterwards, since the size and type stay the same.
    const cv::Mat src(kPhotoHeight, kPhotoWidth, CV_8UC3, photo.data());
    cv::Mat dst;
    const int before = cv::getNumThreads();
    if (state.range(0) > 0) cv::setNumThreads(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        // Diameter 9, with colour and space sigmas of 75.
        cv::bilateralFilter(src, dst, 9, 75.0, 75.0);
        benchmark::DoNotOptimize(dst.data);
    }
    // Restores the saved count so later benchmarks see OpenCV's own setting.
    cv::setNumThreads(before);
    state.counters["Mpix"] = benchmark::Counter(double(kPhotoWidth) * kPhotoHeight / 1e6,
                                                benchmark::Counter::kIsIterationInvariantRate);
}

void BM_ColumnSums_Scalar(benchmark::State& s) { ColumnSums(s, KernelPath::Scalar); }
void BM_ColumnSums_Sse2(benchmark::State& s) { ColumnSums(s, KernelPath::Vector); }
void BM_ColumnSums_Avx2(benchmark::State& s) { ColumnSums(s, KernelPath::Wide); }
void BM_BoxVariance_Scalar(benchmark::State& s) { BoxVariance(s, KernelPath::Scalar); }
void BM_BoxVariance_Sse2(benchmark::State& s) { BoxVariance(s, KernelPath::Vector); }
void BM_BoxVariance_Avx2(benchmark::State& s) { BoxVariance(s, KernelPath::Wide); }

}  // namespace

BENCHMARK(BM_ColumnSums_Scalar);
BENCHMARK(BM_ColumnSums_Sse2);
BENCHMARK(BM_ColumnSums_Avx2);
// Each box-variance form runs at radius 4 and radius 8.
BENCHMARK(BM_BoxVariance_Scalar)->Arg(4)->Arg(8);
BENCHMARK(BM_BoxVariance_Sse2)->Arg(4)->Arg(8);
BENCHMARK(BM_BoxVariance_Avx2)->Arg(4)->Arg(8);

// Wall time is the figure compared with the OpenCV filter below, which can use several threads.
BENCHMARK(BM_NoiseReductionStep_Scalar)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_NoiseReductionStep_Sse2)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_NoiseReductionStep_Avx2)->Unit(benchmark::kMillisecond)->UseRealTime();
// Argument 1 pins OpenCV to one thread; 0 leaves its setting as it stands.
BENCHMARK(BM_OpenCvBilateralFilter_D9)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond)->UseRealTime();

BENCHMARK_MAIN();
