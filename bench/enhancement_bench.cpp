// The whole default enhancement of a 12-megapixel JPEG in memory (decode
// export, process export with the default options, encode export) beside
// what a user who only re-saves the photo pays: libjpeg-turbo alone decoding
// and encoding the same file with the same settings (RGB, no fancy
// upsampling, no block smoothing, quality 98 like the encode export).
// The aim is an enhancement that costs at most twice the bare round trip.
//
// The photo is the shared path-forest.jpg scaled to 4000 x 3000 when the
// shared data is there (ZIRIDA_SHARED_DIR or the configured folder), else a
// generated 4000 x 3000 JPEG. ZIRIDA_DATA_DIR points the library at its
// networks as for any program; without them the face step is skipped.
#include <benchmark/benchmark.h>
#include <cstddef>  // jpeglib.h needs size_t and FILE declared first
#include <cstdio>

#include <jpeglib.h>

#include <algorithm>
#include <csetjmp>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <memory>
#include <opencv2/imgproc.hpp>
#include <string>
#include <vector>

#include "testing/shared_data.h"
#include "zarada_64.h"

namespace {

using Bytes = std::vector<unsigned char>;

constexpr int kWidth = 4000;
constexpr int kHeight = 3000;
constexpr int kQuality = 98;

struct BenchError {
    jpeg_error_mgr pub;
    jmp_buf jump;
};

void BenchErrorExit(j_common_ptr cinfo) { longjmp(reinterpret_cast<BenchError*>(cinfo->err)->jump, 1); }

// Baseline JPEG of RGB rows at the given quality; empty on a libjpeg error.
Bytes EncodeRgb(const unsigned char* rgb, int width, int height, int quality) {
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
    jpeg_set_quality(&c, quality, TRUE);
    jpeg_start_compress(&c, TRUE);
    const size_t stride = size_t(width) * 3;
    while (c.next_scanline < c.image_height) {
        JSAMPROW row = const_cast<unsigned char*>(rgb) + c.next_scanline * stride;
        jpeg_write_scanlines(&c, &row, 1);
    }
    jpeg_finish_compress(&c);
    jpeg_destroy_compress(&c);
    Bytes file(out, out + size);
    std::free(out);
    return file;
}

// RGB pixels of the JPEG in `file`; false on a libjpeg error.
bool DecodeRgb(const Bytes& file, std::vector<unsigned char>& rgb, int& width, int& height) {
    jpeg_decompress_struct d;
    BenchError err;
    d.err = jpeg_std_error(&err.pub);
    err.pub.error_exit = BenchErrorExit;
    if (setjmp(err.jump)) {
        jpeg_destroy_decompress(&d);
        return false;
    }
    jpeg_create_decompress(&d);
    jpeg_mem_src(&d, file.data(), file.size());
    jpeg_read_header(&d, TRUE);
    d.out_color_space = JCS_RGB;
    d.do_fancy_upsampling = FALSE;
    d.do_block_smoothing = FALSE;
    jpeg_start_decompress(&d);
    width = int(d.output_width);
    height = int(d.output_height);
    const size_t stride = size_t(width) * 3;
    rgb.resize(stride * size_t(height));
    while (d.output_scanline < d.output_height) {
        JSAMPROW rows[16];
        const JDIMENSION count =
            std::min<JDIMENSION>(JDIMENSION(d.rec_outbuf_height), d.output_height - d.output_scanline);
        for (JDIMENSION i = 0; i < count; ++i) rows[i] = rgb.data() + (d.output_scanline + i) * stride;
        jpeg_read_scanlines(&d, rows, count);
    }
    jpeg_finish_decompress(&d);
    jpeg_destroy_decompress(&d);
    return true;
}

Bytes GeneratedPhoto() {
    std::vector<unsigned char> rgb(size_t(kWidth) * kHeight * 3);
    for (int y = 0; y < kHeight; ++y)
        for (int x = 0; x < kWidth; ++x)
            for (int c = 0; c < 3; ++c)
                rgb[(size_t(y) * kWidth + x) * 3 + size_t(c)] = uint8_t(
                    40 + x * 120 / kWidth + y * 60 / kHeight + c * 15 + ((x / 300 + y / 200) % 2) * 20);
    return EncodeRgb(rgb.data(), kWidth, kHeight, 92);
}

const Bytes& Photo() {
    static const Bytes file = [] {
        const std::string dir = testing_support::SharedDir();
        std::ifstream in(dir + "/testdata/photos/path-forest.jpg", std::ios::binary);
        const Bytes source{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
        std::vector<unsigned char> rgb;
        int width = 0, height = 0;
        if (dir.empty() || source.empty() || !DecodeRgb(source, rgb, width, height)) return GeneratedPhoto();
        cv::Mat big;
        cv::resize(cv::Mat(height, width, CV_8UC3, rgb.data()), big, cv::Size(kWidth, kHeight), 0, 0,
                   cv::INTER_CUBIC);
        return EncodeRgb(big.data, kWidth, kHeight, 92);
    }();
    return file;
}

void SetRate(benchmark::State& state, double pixels) {
    state.counters["MP/s"] =
        benchmark::Counter(pixels * double(state.iterations()) / 1e6, benchmark::Counter::kIsRate);
}

// Decode and re-encode with libjpeg-turbo alone: the floor of any JPEG
// file-to-file correction.
void BM_BareJpegRoundTrip(benchmark::State& state) {
    const Bytes& file = Photo();
    std::vector<unsigned char> rgb;
    int width = 0, height = 0;
    for (auto _ : state) {
        // A fresh buffer per photo, as a program going through many photos
        // of different sizes has.
        std::vector<unsigned char>().swap(rgb);
        if (!DecodeRgb(file, rgb, width, height)) {
            state.SkipWithError("decode failed");
            break;
        }
        Bytes out = EncodeRgb(rgb.data(), width, height, kQuality);
        benchmark::DoNotOptimize(out.data());
    }
    SetRate(state, double(width) * height);
}
BENCHMARK(BM_BareJpegRoundTrip)->Unit(benchmark::kMillisecond)->UseRealTime();

struct ImageRecord {
    std::unique_ptr<AV_Image> record{new AV_Image};
    ImageRecord() { goofymickeytweety(record.get(), AV_RGB, AV_PixelInt); }
    ~ImageRecord() { Free(); }
    void Free() {
        AV_Image& img = *record;
        std::free(img.Data);
        std::free(img.Info.IccInputProfile);
        std::free(img.Info.AlphaData);
        for (AV_FaceResult& face : img.Faces) std::free(face.Landmarks);
        goofymickeytweety(record.get(), AV_RGB, AV_PixelInt);
    }
};

// The library's decode and encode exports with nothing between them.
void BM_LibraryRoundTrip(benchmark::State& state) {
    const Bytes& file = Photo();
    ImageRecord image;
    double pixels = 0;
    for (auto _ : state) {
        image.Free();
        if (mickeyplutodagobert(image.record.get(), file.data(), int32_t(file.size())) != 0) {
            state.SkipWithError("decode failed");
            break;
        }
        pixels = double(image.record->Width) * image.record->Height;
        unsigned char* out = nullptr;
        int32_t size = 0;
        if (goofymickeydagobert(image.record.get(), &out, &size, AV_FormatJPEG) != 0) {
            state.SkipWithError("encode failed");
            break;
        }
        std::free(out);
    }
    SetRate(state, pixels);
}
BENCHMARK(BM_LibraryRoundTrip)->Unit(benchmark::kMillisecond)->UseRealTime();

// Decode, the default enhancement (analysis and every default step), encode.
void BM_DefaultEnhancement(benchmark::State& state) {
    const Bytes& file = Photo();
    AV_EnhanceHandle* handle = trackdonaldtick(AV_RGB, AV_PixelInt);
    if (handle == nullptr) {
        state.SkipWithError("no instance");
        return;
    }
    ImageRecord image;
    double pixels = 0;
    double library_seconds = 0;
    for (auto _ : state) {
        image.Free();
        if (mickeyplutodagobert(image.record.get(), file.data(), int32_t(file.size())) != 0) {
            state.SkipWithError("decode failed");
            break;
        }
        AV_Image& img = *image.record;
        pixels = double(img.Width) * img.Height;
        AV_ProcessOptions options;
        tweetymickeygoofy(&options);
        options.CropTop = 0;
        options.CropLeft = 0;
        options.CropBottom = img.Height - 1;
        options.CropRight = img.Width - 1;
        if (roadrunnermickeygoofy(handle, &img, &img, &options) != 0) {
            state.SkipWithError("enhancement failed");
            break;
        }
        library_seconds += img.Seconds;
        unsigned char* out = nullptr;
        int32_t size = 0;
        if (goofymickeydagobert(&img, &out, &size, AV_FormatJPEG) != 0) {
            state.SkipWithError("encode failed");
            break;
        }
        std::free(out);
    }
    SetRate(state, pixels);
    state.counters["enhance_ms"] =
        benchmark::Counter(library_seconds * 1e3 / double(std::max<int64_t>(1, int64_t(state.iterations()))));
    trickdonaldtrick(handle);
}
BENCHMARK(BM_DefaultEnhancement)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
