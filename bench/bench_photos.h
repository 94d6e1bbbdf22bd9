// JPEG helpers of the enhancement benchmark and the output fingerprints:
// libjpeg-turbo alone decoding and encoding RGB rows with the settings the
// library's exports use (no fancy upsampling, no block smoothing), and the
// photos both programs work on.
#pragma once

#include <cstddef>  // jpeglib.h needs size_t and FILE declared first
#include <cstdio>

#include <jpeglib.h>

#include <algorithm>
#include <csetjmp>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <opencv2/imgproc.hpp>
#include <string>
#include <vector>

#include "testing/crafted_jpeg.h"
#include "zarada_64.h"

namespace bench_photos {

// Run from the build tree, the library finds the landmark model files only
// through ZIRIDA_DATA_DIR (installed, they lie beside it): point it at the
// build's models unless the caller chose a folder, so that the programs
// measure what an installed library does.
// The default enhancement of the whole image in place, through the process
// export with the default options; the export's code.
inline int32_t EnhanceInPlace(AV_EnhanceHandle* handle, AV_Image& img) {
    AV_ProcessOptions options;
    tweetymickeygoofy(&options);
    options.CropTop = 0;
    options.CropLeft = 0;
    options.CropBottom = img.Height - 1;
    options.CropRight = img.Width - 1;
    return roadrunnermickeygoofy(handle, &img, &img, &options);
}

inline void UseBuildModels() {
#ifdef ZIRIDA_BUILD_MODEL_DIR
    setenv("ZIRIDA_DATA_DIR", ZIRIDA_BUILD_MODEL_DIR, 0);
#endif
}

using Bytes = std::vector<unsigned char>;

struct BenchError {
    jpeg_error_mgr pub;
    jmp_buf jump;
};

inline void BenchErrorExit(j_common_ptr cinfo) {
    longjmp(reinterpret_cast<BenchError*>(cinfo->err)->jump, 1);
}

// Baseline JPEG of RGB rows at the given quality; empty on a libjpeg error.
inline Bytes EncodeRgb(const unsigned char* rgb, int width, int height, int quality) {
    const std::string file = testing_support::EncodeJpeg(rgb, width, height, 3, quality);
    return Bytes(file.begin(), file.end());
}

// RGB pixels of the JPEG in `file`; false on a libjpeg error.
inline bool DecodeRgb(const Bytes& file, std::vector<unsigned char>& rgb, int& width, int& height) {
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

// libjpeg-turbo decoding a JPEG and re-encoding its pixels with everything
// kept from photo to photo, as the library keeps its buffers: one
// decompressor and one compressor, the pixel rows and the output buffer,
// grown only when a photo needs more. The settings are DecodeRgb's and
// EncodeRgb's.
class ReusedRoundTrip {
  public:
    ReusedRoundTrip() {
        d_.err = jpeg_std_error(&derr_.pub);
        derr_.pub.error_exit = BenchErrorExit;
        jpeg_create_decompress(&d_);
        c_.err = jpeg_std_error(&cerr_.pub);
        cerr_.pub.error_exit = BenchErrorExit;
        jpeg_create_compress(&c_);
    }
    ~ReusedRoundTrip() {
        jpeg_destroy_decompress(&d_);
        jpeg_destroy_compress(&c_);
        std::free(out_);
    }
    ReusedRoundTrip(const ReusedRoundTrip&) = delete;
    ReusedRoundTrip& operator=(const ReusedRoundTrip&) = delete;

    // Decodes `file` and encodes it at `quality`; the encoded size, 0 on a
    // libjpeg error. The encoded bytes are Encoded() until the next call.
    size_t Run(const Bytes& file, int quality, int& width, int& height) {
        if (setjmp(derr_.jump)) {
            jpeg_abort_decompress(&d_);
            return 0;
        }
        jpeg_mem_src(&d_, file.data(), file.size());
        jpeg_read_header(&d_, TRUE);
        d_.out_color_space = JCS_RGB;
        d_.do_fancy_upsampling = FALSE;
        d_.do_block_smoothing = FALSE;
        jpeg_start_decompress(&d_);
        width = int(d_.output_width);
        height = int(d_.output_height);
        const size_t stride = size_t(width) * 3;
        if (rgb_.size() < stride * size_t(height)) rgb_.resize(stride * size_t(height));
        while (d_.output_scanline < d_.output_height) {
            JSAMPROW rows[16];
            const JDIMENSION count =
                std::min<JDIMENSION>(JDIMENSION(d_.rec_outbuf_height), d_.output_height - d_.output_scanline);
            for (JDIMENSION i = 0; i < count; ++i) rows[i] = rgb_.data() + (d_.output_scanline + i) * stride;
            jpeg_read_scanlines(&d_, rows, count);
        }
        jpeg_finish_decompress(&d_);

        // Room for any JPEG of these pixels, so libjpeg never grows it.
        const size_t room = stride * size_t(height) + 65536;
        if (capacity_ < room) {
            std::free(out_);
            out_ = static_cast<unsigned char*>(std::malloc(room));
            capacity_ = out_ != nullptr ? room : 0;
            if (out_ == nullptr) return 0;
        }
        unsigned char* buffer = out_;
        unsigned long size = capacity_;
        if (setjmp(cerr_.jump)) {
            jpeg_abort_compress(&c_);
            if (buffer != out_) std::free(buffer);
            return 0;
        }
        jpeg_mem_dest(&c_, &buffer, &size);
        c_.image_width = JDIMENSION(width);
        c_.image_height = JDIMENSION(height);
        c_.input_components = 3;
        c_.in_color_space = JCS_RGB;
        jpeg_set_defaults(&c_);
        jpeg_set_quality(&c_, quality, TRUE);
        jpeg_start_compress(&c_, TRUE);
        while (c_.next_scanline < c_.image_height) {
            JSAMPROW rows[16];
            const JDIMENSION count = std::min<JDIMENSION>(16, c_.image_height - c_.next_scanline);
            for (JDIMENSION i = 0; i < count; ++i) rows[i] = rgb_.data() + (c_.next_scanline + i) * stride;
            jpeg_write_scanlines(&c_, rows, count);
        }
        jpeg_finish_compress(&c_);
        if (buffer != out_) {
            // libjpeg outgrew the room after all: keep its larger buffer.
            std::free(out_);
            out_ = buffer;
            capacity_ = size;
        }
        encoded_ = size;
        return size;
    }
    const unsigned char* Encoded() const { return out_; }

  private:
    jpeg_decompress_struct d_;
    jpeg_compress_struct c_;
    BenchError derr_;
    BenchError cerr_;
    std::vector<unsigned char> rgb_;
    unsigned char* out_ = nullptr;
    size_t capacity_ = 0;
    size_t encoded_ = 0;
};

inline Bytes ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return Bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The JPEG `source` scaled to width x height (bicubic) and encoded at
// quality 92; empty when it does not decode.
inline Bytes Enlargement(const Bytes& source, int width, int height) {
    std::vector<unsigned char> rgb;
    int w = 0, h = 0;
    if (source.empty() || !DecodeRgb(source, rgb, w, h)) return {};
    cv::Mat big;
    cv::resize(cv::Mat(h, w, CV_8UC3, rgb.data()), big, cv::Size(width, height), 0, 0, cv::INTER_CUBIC);
    return EncodeRgb(big.data, width, height, 92);
}

}  // namespace bench_photos
