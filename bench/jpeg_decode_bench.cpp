// The decode export on a JPEG against plain libjpeg-turbo decoding the same
// file with the same settings (RGB output, no fancy upsampling, no block
// smoothing). Reports megapixels per second. Uses the shared photo
// path-forest.jpg when ZIRIDA_SHARED_DIR points to the shared data, else a
// generated 2560 x 1600 JPEG.
#include <benchmark/benchmark.h>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "bench_photos.h"
#include "zarada_64.h"

namespace {

using bench_photos::Bytes;

// A 2560 x 1600 pattern at quality 90, for machines without the shared photo.
Bytes GeneratedJpeg(int width, int height) {
    std::vector<unsigned char> rgb(size_t(width) * 3 * size_t(height));
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width * 3; ++x)
            rgb[size_t(y) * size_t(width) * 3 + size_t(x)] = uint8_t((x * 7 + y * 3) ^ (x >> 5));
    return bench_photos::EncodeRgb(rgb.data(), width, height, 90);
}

const Bytes& TestFile() {
    static const Bytes file = [] {
        const char* dir = std::getenv("ZIRIDA_SHARED_DIR");
        if (dir && *dir) {
            std::ifstream in(std::string(dir) + "/testdata/photos/path-forest.jpg", std::ios::binary);
            if (in) return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
        }
        return GeneratedJpeg(2560, 1600);
    }();
    return file;
}

void SetRate(benchmark::State& state, double pixels) {
    state.counters["MP/s"] =
        benchmark::Counter(pixels * double(state.iterations()) / 1e6, benchmark::Counter::kIsRate);
}

void BM_DecodeExport(benchmark::State& state) {
    const Bytes& file = TestFile();
    AV_Image* img = new AV_Image;
    double pixels = 0;
    for (auto _ : state) {
        std::memset(img->FileName, 0, sizeof img->FileName);
        if (mickeyplutodagobert(img, file.data(), int32_t(file.size())) != 0) {
            state.SkipWithError("decode failed");
            break;
        }
        pixels = double(img->Width) * img->Height;
        std::free(img->Data);
        std::free(img->Info.IccInputProfile);
        std::free(img->Info.AlphaData);
    }
    SetRate(state, pixels);
    delete img;
}
BENCHMARK(BM_DecodeExport)->Unit(benchmark::kMillisecond);

void BM_PlainLibjpeg(benchmark::State& state) {
    const Bytes& file = TestFile();
    std::vector<unsigned char> rgb;
    double pixels = 0;
    for (auto _ : state) {
        int width = 0, height = 0;
        if (!bench_photos::DecodeRgb(file, rgb, width, height)) {
            state.SkipWithError("decode failed");
            break;
        }
        pixels = double(width) * height;
    }
    SetRate(state, pixels);
}
BENCHMARK(BM_PlainLibjpeg)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
