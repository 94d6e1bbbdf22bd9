// Layout conversions and the red/blue exchange on a 24-megapixel RGB image,
// beside a plain memcpy of the same bytes and a memcpy into a fresh buffer
// (what every conversion pays at least, allocating its new buffer).
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "imageio/pixel_layout.h"

namespace {

constexpr int kWidth = 6000;
constexpr int kHeight = 4000;
constexpr int kChannels = 3;

// Source pixels in every layout, built once.
struct Sources {
    AV_Image layout[3];
    std::vector<uint8_t> bytes[3];

    Sources() {
        std::vector<uint8_t> pixels(static_cast<size_t>(kWidth) * kHeight * kChannels);
        for (size_t i = 0; i < pixels.size(); ++i) pixels[i] = static_cast<uint8_t>(i * 2654435761u >> 24);
        std::string message;
        for (int interleave = 0; interleave < 3; ++interleave) {
            AV_Image img{};
            img.Width = kWidth;
            img.Height = kHeight;
            img.BytesPerLine = kWidth * kChannels;
            img.ColorOrder = AV_RGB;
            img.Interleave = AV_PixelInt;
            img.Data = static_cast<uint8_t*>(std::malloc(pixels.size()));
            std::memcpy(img.Data, pixels.data(), pixels.size());
            if (interleave == AV_LineInt) PixelToLineInt(img, message);
            if (interleave == AV_PlaneInt) PixelToPlaneInt(img, message);
            const size_t size =
                static_cast<size_t>(img.BytesPerLine) * kHeight * (interleave == 0 ? 1 : kChannels);
            bytes[interleave].assign(img.Data, img.Data + size);
            std::free(img.Data);
            img.Data = nullptr;
            layout[interleave] = img;
        }
    }
};

const Sources& GetSources() {
    static const Sources sources;
    return sources;
}

// A fresh malloc'ed copy of the source in `interleave`, as a conversion takes it.
AV_Image FreshImage(int interleave) {
    const Sources& s = GetSources();
    AV_Image img = s.layout[interleave];
    img.Data = static_cast<uint8_t*>(std::malloc(s.bytes[interleave].size()));
    std::memcpy(img.Data, s.bytes[interleave].data(), s.bytes[interleave].size());
    return img;
}

using Conversion = int32_t (*)(AV_Image&, std::string&);

void RunConversion(benchmark::State& state, Conversion convert, int sourceInterleave) {
    std::string message;
    for (auto _ : state) {
        state.PauseTiming();
        AV_Image img = FreshImage(sourceInterleave);
        state.ResumeTiming();
        if (convert(img, message) != 0) state.SkipWithError(message.c_str());
        benchmark::DoNotOptimize(img.Data);
        state.PauseTiming();
        std::free(img.Data);
        state.ResumeTiming();
    }
    state.SetBytesProcessed(state.iterations() * int64_t{kWidth} * kHeight * kChannels);
}

void BM_PixelToLineInt(benchmark::State& state) { RunConversion(state, PixelToLineInt, AV_PixelInt); }
void BM_PixelToPlaneInt(benchmark::State& state) { RunConversion(state, PixelToPlaneInt, AV_PixelInt); }
void BM_LineToPixelInt(benchmark::State& state) { RunConversion(state, LineToPixelInt, AV_LineInt); }
void BM_PlaneToPixelInt(benchmark::State& state) { RunConversion(state, PlaneToPixelInt, AV_PlaneInt); }

void BM_SwapRedBlue(benchmark::State& state) {
    AV_Image img = FreshImage(AV_PixelInt);
    for (auto _ : state) {
        SwapRedBlue(img);
        benchmark::ClobberMemory();
    }
    std::free(img.Data);
    state.SetBytesProcessed(state.iterations() * int64_t{kWidth} * kHeight * kChannels);
}

// Floor: the same bytes copied once into an existing buffer.
void BM_MemcpyBaseline(benchmark::State& state) {
    const std::vector<uint8_t>& src = GetSources().bytes[AV_PixelInt];
    std::vector<uint8_t> dst(src.size());
    for (auto _ : state) {
        std::memcpy(dst.data(), src.data(), src.size());
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(src.size()));
}

// Floor of a conversion: a fresh zero-filled buffer of the same size (first
// touch of new pages included), filled by one memcpy and released.
void BM_CallocMemcpyBaseline(benchmark::State& state) {
    const std::vector<uint8_t>& src = GetSources().bytes[AV_PixelInt];
    for (auto _ : state) {
        auto* dst = static_cast<uint8_t*>(std::calloc(src.size(), 1));
        std::memcpy(dst, src.data(), src.size());
        benchmark::DoNotOptimize(dst);
        benchmark::ClobberMemory();
        std::free(dst);
    }
    state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(src.size()));
}

}  // namespace

BENCHMARK(BM_MemcpyBaseline)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CallocMemcpyBaseline)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PixelToLineInt)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PixelToPlaneInt)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LineToPixelInt)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PlaneToPixelInt)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SwapRedBlue)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
