// The decode export on a JPEG against plain libjpeg-turbo decoding the same
// file with the same settings (RGB output, no fancy upsampling, no block
// smoothing). Reports megapixels per second. Uses the shared photo
// path-forest.jpg when ZIRIDA_SHARED_DIR points to the shared data, else a
// generated 2560 x 1600 JPEG.
#include <benchmark/benchmark.h>
#include <cstddef>  // jpeglib.h needs size_t and FILE declared first
#include <cstdio>

#include <jpeglib.h>

#include <csetjmp>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "zarada_64.h"

namespace {

using Bytes = std::vector<unsigned char>;

struct BenchError {
    jpeg_error_mgr pub;
    jmp_buf jump;
};

void BenchErrorExit(j_common_ptr cinfo) { longjmp(reinterpret_cast<BenchError*>(cinfo->err)->jump, 1); }

Bytes GeneratedJpeg(int width, int height) {
    jpeg_compress_struct c;
    BenchError err;
    c.err = jpeg_std_error(&err.pub);
    err.pub.error_exit = BenchErrorExit;
    unsigned char* out = nullptr;
    unsigned long size = 0;
    if (setjmp(err.jump)) {
        jpeg_destroy_compress(&c);
        std::free(out);
        return {};
    }
    jpeg_create_compress(&c);
    jpeg_mem_dest(&c, &out, &size);
    c.image_width = JDIMENSION(width);
    c.image_height = JDIMENSION(height);
    c.input_components = 3;
    c.in_color_space = JCS_RGB;
    jpeg_set_defaults(&c);
    jpeg_set_quality(&c, 90, TRUE);
    jpeg_start_compress(&c, TRUE);
    std::vector<unsigned char> line(size_t(width) * 3);
    while (c.next_scanline < c.image_height) {
        for (int x = 0; x < width * 3; ++x)
            line[size_t(x)] = uint8_t((x * 7 + int(c.next_scanline) * 3) ^ (x >> 5));
        JSAMPROW row = line.data();
        jpeg_write_scanlines(&c, &row, 1);
    }
    jpeg_finish_compress(&c);
    jpeg_destroy_compress(&c);
    Bytes file(out, out + size);
    std::free(out);
    return file;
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
    double pixels = 0;
    for (auto _ : state) {
        jpeg_decompress_struct d;
        BenchError err;
        d.err = jpeg_std_error(&err.pub);
        err.pub.error_exit = BenchErrorExit;
        unsigned char* pixelsBuffer = nullptr;
        if (setjmp(err.jump)) {
            jpeg_destroy_decompress(&d);
            std::free(pixelsBuffer);
            state.SkipWithError("decode failed");
            break;
        }
        jpeg_create_decompress(&d);
        jpeg_mem_src(&d, file.data(), file.size());
        jpeg_read_header(&d, TRUE);
        d.out_color_space = JCS_RGB;
        d.do_fancy_upsampling = FALSE;
        d.do_block_smoothing = FALSE;
        jpeg_start_decompress(&d);
        size_t stride = size_t(d.output_width) * 3;
        pixelsBuffer = static_cast<unsigned char*>(std::malloc(stride * d.output_height));
        while (d.output_scanline < d.output_height) {
            JSAMPROW rows[16];
            JDIMENSION count =
                std::min<JDIMENSION>(JDIMENSION(d.rec_outbuf_height), d.output_height - d.output_scanline);
            for (JDIMENSION i = 0; i < count; ++i) rows[i] = pixelsBuffer + (d.output_scanline + i) * stride;
            jpeg_read_scanlines(&d, rows, count);
        }
        pixels = double(d.output_width) * d.output_height;
        jpeg_finish_decompress(&d);
        jpeg_destroy_decompress(&d);
        std::free(pixelsBuffer);
    }
    SetRate(state, pixels);
}
BENCHMARK(BM_PlainLibjpeg)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
