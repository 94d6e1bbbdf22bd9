// The JPEG encoding export against plain libjpeg-turbo compressing the same
// pixels at the same quality into memory.
#include <benchmark/benchmark.h>
#include <cstddef>  // jpeglib.h needs size_t and FILE declared first
#include <cstdio>

#include <jpeglib.h>

#include <cstdio>
#include <cstdlib>
#include <vector>

#include "api/image_record.h"
#include "zarada_64.h"

namespace {

// The image size of the comparison: 2400 x 1600 = 3,840,000 pixels at three bytes each, so the
// pixel buffer holds 11,520,000 bytes.
constexpr int kWidth = 2400;
constexpr int kHeight = 1600;
// The plain libjpeg run passes this to jpeg_set_quality, so both sides encode at the same setting.
constexpr int kQuality = 98;  // the export's quality

// Builds the same interleaved three-byte image on every call, with each channel a slow ramp plus a
// short repeating pattern; the cast wraps values modulo 256, so at x = 2399, y = 6 the first byte
// is 239 + 18 = 257, stored as 1.
std::vector<unsigned char> Pixels() {
    std::vector<unsigned char> pixels(static_cast<size_t>(kWidth) * kHeight * 3);
    for (int y = 0; y < kHeight; ++y) {
        for (int x = 0; x < kWidth; ++x) {
            unsigned char* p = &pixels[(static_cast<size_t>(y) * kWidth + x) * 3];
            p[0] = static_cast<unsigned char>(x / 10 + (y % 7) * 3);
            p[1] = static_cast<unsigned char>(y / 7 + (x % 5) * 5);
            p[2] = static_cast<unsigned char>((x + y) / 16);
        }
    }
    return pixels;
}

void BM_EncodeExport(benchmark::State& state) {
    std::vector<unsigned char> pixels = Pixels();
    AV_Image img;
    // The benchmark argument (AV_RGB or AV_BGR) becomes the record's colour order, over
    // pixel-interleaved data.
    InitImageRecord(&img, static_cast<int32_t>(state.range(0)), AV_PixelInt);
    img.Width = kWidth;
    img.Height = kHeight;
    // Rows are packed without padding: 2400 * 3 = 7,200 bytes per line.
    img.BytesPerLine = kWidth * 3;
    img.Data = pixels.data();
    for (auto _ : state) {
        unsigned char* buffer = nullptr;
        int32_t size = 0;
        // A nonzero result marks the run failed; the buffer is still freed below.
        if (goofymickeydagobert(&img, &buffer, &size, AV_FormatJPEG) != 0)
            state.SkipWithError("encode failed");
        benchmark::DoNotOptimize(buffer);
        std::free(buffer);
    }
    // Both benchmarks count pixels, so their rates compare directly.
    state.SetItemsProcessed(state.iterations() * kWidth * kHeight);
}
BENCHMARK(BM_EncodeExport)->Arg(AV_RGB)->Arg(AV_BGR)->Unit(benchmark::kMillisecond);

void BM_PlainLibjpeg(benchmark::State& state) {
    std::vector<unsigned char> pixels = Pixels();
    for (auto _ : state) {
        jpeg_compress_struct cinfo;
        jpeg_error_mgr err;
        cinfo.err = jpeg_std_error(&err);
        jpeg_create_compress(&cinfo);
        unsigned char* buffer = nullptr;
        unsigned long size = 0;
        // jpeg_mem_dest allocates the output itself; after jpeg_finish_compress, buffer and size
        // describe the encoded data, which the caller frees.
        jpeg_mem_dest(&cinfo, &buffer, &size);
        cinfo.image_width = kWidth;
        cinfo.image_height = kHeight;
        cinfo.input_components = 3;
        cinfo.in_color_space = JCS_RGB;
        // jpeg_set_defaults needs the size, component count and colour space set first, and
        // jpeg_set_quality must come after it, or the defaults would replace the quality tables.
        jpeg_set_defaults(&cinfo);
        jpeg_set_quality(&cinfo, kQuality, TRUE);
        jpeg_start_compress(&cinfo, TRUE);
        // next_scanline advances by the rows written, so each call's row pointer is derived from
        // it.
        while (cinfo.next_scanline < cinfo.image_height) {
            JSAMPROW row = &pixels[static_cast<size_t>(cinfo.next_scanline) * kWidth * 3];
            jpeg_write_scanlines(&cinfo, &row, 1);
        }
        jpeg_finish_compress(&cinfo);
        jpeg_destroy_compress(&cinfo);
        benchmark::DoNotOptimize(buffer);
        std::free(buffer);
    }
    state.SetItemsProcessed(state.iterations() * kWidth * kHeight);
}
BENCHMARK(BM_PlainLibjpeg)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
