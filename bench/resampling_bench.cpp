// Resampling: the vertical pass alone (scalar reference and vector form),
// and whole resizes of a 1920 x 1080 RGB picture by the resize object next
// to the image library's resize with the nearest interpolation it offers:
// half size cubic, a fifth with the windowed sine (its eight-tap Lanczos),
// twice the size linear.  Throughput in output megapixels per second, one
// thread on both sides.
#include <benchmark/benchmark.h>

#include <cstring>
#include <memory>
#include <opencv2/imgproc.hpp>
#include <random>
#include <vector>

#include "analysis/resampling_kernels.h"
#include "pipeline/engine_image.h"
#include "pipeline/image_buffers.h"
#include "pipeline/resize.h"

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

constexpr int kPictureWidth = 1920;
constexpr int kPictureHeight = 1080;

// The resize cases: output size as a fraction of the picture, the kernel of
// the resize object and the library's interpolation.
struct ResizeCase {
    double factor;
    int32_t kernel;
    int interpolation;
};

const ResizeCase kCases[] = {
    {0.5, kKernelCubic, cv::INTER_CUBIC},
    {0.2, kKernelWindowedSine, cv::INTER_LANCZOS4},
    {2.0, kKernelLinear, cv::INTER_LINEAR},
};

// A smooth picture with some detail, the same bytes for both sides.
cv::Mat Picture() {
    cv::Mat m(kPictureHeight, kPictureWidth, CV_8UC3);
    std::mt19937 rng(11);
    for (int y = 0; y < kPictureHeight; ++y) {
        uint8_t* row = m.ptr<uint8_t>(y);
        for (int x = 0; x < kPictureWidth * 3; ++x)
            row[x] = static_cast<uint8_t>((x / 3 * 255 / kPictureWidth + y % 64 + int(rng() % 24)) & 255);
    }
    return m;
}

void BM_Resize(benchmark::State& state) {
    const ResizeCase& c = kCases[state.range(0)];
    const cv::Mat picture = Picture();
    const int dw = int(kPictureWidth * c.factor), dh = int(kPictureHeight * c.factor);
    std::unique_ptr<AE_Image> src(new AE_Image()), dst(new AE_Image());
    if (AllocateImagePixels(*src, kPictureWidth, kPictureHeight, AV_RGB, AV_PixelInt, false) != 0 ||
        AllocateImagePixels(*dst, dw, dh, AV_RGB, AV_PixelInt, false) != 0) {
        state.SkipWithError("allocation failed");
        return;
    }
    for (int y = 0; y < kPictureHeight; ++y)
        std::memcpy(src->data + y * src->bytesPerLine, picture.ptr<uint8_t>(y), kPictureWidth * 3);
    CAE_Resize resize;
    for (auto _ : state) {
        if (resize.Resample(*src, *dst, c.kernel, -1.0) != 0) state.SkipWithError("resample failed");
        benchmark::DoNotOptimize(dst->data);
    }
    state.counters["Mpix"] =
        benchmark::Counter(double(dw) * dh / 1e6, benchmark::Counter::kIsIterationInvariantRate);
    FreeImagePixels(*src);
    FreeImagePixels(*dst);
}

void BM_CvResizeRgb(benchmark::State& state) {
    const ResizeCase& c = kCases[state.range(0)];
    const cv::Mat picture = Picture();
    const int dw = int(kPictureWidth * c.factor), dh = int(kPictureHeight * c.factor);
    cv::Mat out(dh, dw, CV_8UC3);
    cv::setNumThreads(1);
    for (auto _ : state) {
        cv::resize(picture, out, out.size(), 0, 0, c.interpolation);
        benchmark::DoNotOptimize(out.data);
    }
    state.counters["Mpix"] =
        benchmark::Counter(double(dw) * dh / 1e6, benchmark::Counter::kIsIterationInvariantRate);
}

}  // namespace

// Argument: 0 half size cubic, 1 a fifth windowed sine / Lanczos, 2 twice
// the size linear.
BENCHMARK(BM_Resize)->DenseRange(0, 2)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CvResizeRgb)->DenseRange(0, 2)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FilterRowsV_Scalar)->Arg(2)->Arg(4)->Arg(11)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FilterRowsV_Vector)->Arg(2)->Arg(4)->Arg(11)->Unit(benchmark::kMillisecond);
// Taps 2: bilinear; taps 4: bicubic.
BENCHMARK(BM_CvResize)->Arg(2)->Arg(4)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
