// Application of a colour lookup table to a 12-megapixel image (4000 x 3000,
// three bytes a pixel) in one thread: the library's ApplyLutToImage beside
// the scalar reference of its integer lookup and a plain floating-point
// trilinear lookup. Throughput in megapixels per second (one core).
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstring>
#include <memory>
#include <random>
#include <vector>

#include "pipeline/engine_image.h"
#include "pipeline/enhance_core.h"
#include "pipeline/lut_apply.h"
#include "pipeline/lut_apply_kernels.h"

namespace {

constexpr int kWidth = 4000;
constexpr int kHeight = 3000;
constexpr double kMegapixels = double(kWidth) * kHeight / 1e6;

// Photo-like content: smooth colour gradients with a little noise, so that
// neighbouring pixels fall into neighbouring table cells as in real images.
const std::vector<uint8_t>& Pixels() {
    static const std::vector<uint8_t> pixels = [] {
        std::vector<uint8_t> v(size_t(kWidth) * kHeight * 3);
        std::mt19937 rng(1);
        std::uniform_int_distribution<int> noise(-6, 6);
        for (int y = 0; y < kHeight; ++y)
            for (int x = 0; x < kWidth; ++x) {
                uint8_t* p = &v[(size_t(y) * kWidth + x) * 3];
                const double u = double(x) / kWidth, w = double(y) / kHeight;
                const double base[3] = {128 + 100 * std::sin(6.0 * u + 2.0 * w),
                                        128 + 110 * std::sin(4.0 * w + 1.0),
                                        128 + 120 * std::cos(5.0 * u * w + 3.0 * u)};
                for (int n = 0; n < 3; ++n) {
                    const int value = int(base[n]) + noise(rng);
                    p[n] = uint8_t(value < 0 ? 0 : value > 255 ? 255 : value);
                }
            }
        return v;
    }();
    return pixels;
}

// A working table as the default parameters build it.
std::unique_ptr<CAE_EnhanceCore> Core() {
    std::unique_ptr<CAE_EnhanceCore> core(CAE_EnhanceCore::Create(AV_PixelInt));
    core->UnpackStoredLut();
    AE_ManualFactors manual;
    manual.brightness = 0.2f;
    manual.saturation = 0.3f;
    AE_LocalFactors local;
    local.zones[0].huerotation = 5.0f;
    core->RebuildColorLut(manual, local);
    return core;
}

void Describe(AE_Image& image, uint8_t* data) {
    image.width = kWidth;
    image.height = kHeight;
    image.bytesPerLine = kWidth * 3;
    image.colorOrder = AV_BGR;
    image.interleave = AV_PixelInt;
    image.data = data;
}

void Report(benchmark::State& state) {
    state.counters["MP/s"] = benchmark::Counter(kMegapixels, benchmark::Counter::kIsIterationInvariantRate);
}

void BM_ApplyLutToImage(benchmark::State& state) {
    const auto core = Core();
    std::vector<uint8_t> src = Pixels(), dst(src.size());
    AE_Image in, out;
    Describe(in, src.data());
    Describe(out, dst.data());
    for (auto _ : state) {
        if (ApplyLutToImage(*core, in, out, core->workLut) != 0) state.SkipWithError("refused");
        benchmark::DoNotOptimize(dst.data());
    }
    Report(state);
}

// The same pass, split into channel rows, through one path of the kernel.
void KernelPass(benchmark::State& state, KernelPath path) {
    const auto core = Core();
    const std::vector<uint8_t>& src = Pixels();
    std::vector<uint8_t> dst(src.size()), rows(3 * kWidth);
    const uint8_t* in[3] = {rows.data(), rows.data() + kWidth, rows.data() + 2 * kWidth};
    for (auto _ : state) {
        for (int y = 0; y < kHeight; ++y) {
            const uint8_t* s = &src[size_t(y) * kWidth * 3];
            for (int x = 0; x < kWidth; ++x) {
                rows[x] = s[3 * x];
                rows[kWidth + x] = s[3 * x + 1];
                rows[2 * kWidth + x] = s[3 * x + 2];
            }
            uint8_t* d = &dst[size_t(y) * kWidth * 3];
            uint8_t* out[3] = {d, d + 1, d + 2};
            LookupLutRow(core->workLut, in, out, 3, kWidth, path);
        }
        benchmark::DoNotOptimize(dst.data());
    }
    Report(state);
}

void BM_LookupLutRow_Scalar(benchmark::State& state) { KernelPass(state, KernelPath::Scalar); }
void BM_LookupLutRow_Vector(benchmark::State& state) { KernelPass(state, KernelPath::Vector); }

// A plain scalar trilinear lookup in floating point, as one would write it
// without the weight table: per pixel the cell, the fractions and seven
// linear interpolations per channel, rounded to nearest.
void BM_PlainTrilinear(benchmark::State& state) {
    const auto core = Core();
    const uint8_t* table = core->workLut;
    const std::vector<uint8_t>& src = Pixels();
    std::vector<uint8_t> dst(src.size());
    auto at = [table](int i, int j, int k, int n) { return float(table[((i * 65 + j) * 65 + k) * 4 + n]); };
    for (auto _ : state) {
        for (size_t p = 0; p < src.size(); p += 3) {
            const float f0 = src[p] / 4.0f, f1 = src[p + 1] / 4.0f, f2 = src[p + 2] / 4.0f;
            const int i = int(f0), j = int(f1), k = int(f2);
            const float a = f0 - i, b = f1 - j, c = f2 - k;
            for (int n = 0; n < 3; ++n) {
                const float c00 = at(i, j, k, n) * (1 - c) + at(i, j, k + 1, n) * c;
                const float c01 = at(i, j + 1, k, n) * (1 - c) + at(i, j + 1, k + 1, n) * c;
                const float c10 = at(i + 1, j, k, n) * (1 - c) + at(i + 1, j, k + 1, n) * c;
                const float c11 = at(i + 1, j + 1, k, n) * (1 - c) + at(i + 1, j + 1, k + 1, n) * c;
                const float v = (c00 * (1 - b) + c01 * b) * (1 - a) + (c10 * (1 - b) + c11 * b) * a;
                dst[p + n] = uint8_t(v + 0.5f);
            }
        }
        benchmark::DoNotOptimize(dst.data());
    }
    Report(state);
}

}  // namespace

BENCHMARK(BM_ApplyLutToImage)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LookupLutRow_Vector)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LookupLutRow_Scalar)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PlainTrilinear)->Unit(benchmark::kMillisecond);
BENCHMARK_MAIN();
