// Crafted JPEG files for the tests of the decoders and of the enhancer's
// source check and for the benchmarks: plain JPEGs of given pixels, baseline
// or progressive; a grey image written with a progression of exactly the
// number of scans asked for (every one valid, so libjpeg warns about
// none), and the size fields of a frame header rewritten, so that a few
// hundred bytes declare a huge image.
#pragma once

#include <cstddef>  // jpeglib.h needs size_t and FILE declared first
#include <cstdio>

#include <jpeglib.h>

#include <algorithm>
#include <csetjmp>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

namespace testing_support {

// A progression of `count` scans (at least 2) for one component: the DC
// scan, then passes over the AC coefficients 1 to 63, each pass in as many
// bands as the count needs; later passes refine the bits the earlier ones
// left out (successive approximation).
inline std::vector<jpeg_scan_info> GreyScanScript(int count) {
    std::vector<jpeg_scan_info> scans;
    jpeg_scan_info dc{};
    dc.comps_in_scan = 1;
    dc.component_index[0] = 0;
    scans.push_back(dc);
    const int ac = std::max(1, count - 1);
    const int passes = (ac + 62) / 63;
    for (int pass = 0; pass < passes; ++pass) {
        // Bands of this pass: what is left spread over the passes to come.
        const int left = ac - int(scans.size()) + 1;
        const int bands = (left + (passes - pass) - 1) / (passes - pass);
        for (int b = 0; b < bands; ++b) {
            jpeg_scan_info s{};
            s.comps_in_scan = 1;
            s.component_index[0] = 0;
            s.Ss = 1 + 63 * b / bands;
            s.Se = 63 * (b + 1) / bands;
            s.Ah = pass == 0 ? 0 : passes - pass;
            s.Al = passes - pass - 1;
            scans.push_back(s);
        }
    }
    return scans;
}

struct CraftedJpegError {
    jpeg_error_mgr pub;
    jmp_buf jump;
};

inline void CraftedJpegExit(j_common_ptr cinfo) {
    longjmp(reinterpret_cast<CraftedJpegError*>(cinfo->err)->jump, 1);
}

// A JPEG of width x height rows of `components` bytes a pixel (1 grey,
// 3 RGB, 4 CMYK, which libjpeg marks with an Adobe marker), `stride` bytes
// apart (0: every row the first), at the given quality: with the scan
// script `scans` when it is not empty, else libjpeg's own progression when
// `progressive`, else baseline. Empty on a libjpeg error.
inline std::string EncodeJpegRows(const unsigned char* pixels, size_t stride, int width, int height,
                                  int components, int quality, bool progressive = false,
                                  const std::vector<jpeg_scan_info>& scans = {}) {
    jpeg_compress_struct c;
    CraftedJpegError err;
    c.err = jpeg_std_error(&err.pub);
    err.pub.error_exit = CraftedJpegExit;
    unsigned char* out = nullptr;
    unsigned long outSize = 0;
    if (setjmp(err.jump)) {
        jpeg_destroy_compress(&c);
        std::free(out);
        return std::string();
    }
    jpeg_create_compress(&c);
    jpeg_mem_dest(&c, &out, &outSize);
    c.image_width = JDIMENSION(width);
    c.image_height = JDIMENSION(height);
    c.input_components = components;
    c.in_color_space = components == 1 ? JCS_GRAYSCALE : components == 4 ? JCS_CMYK : JCS_RGB;
    jpeg_set_defaults(&c);
    jpeg_set_quality(&c, quality, TRUE);
    if (!scans.empty()) {
        c.scan_info = scans.data();
        c.num_scans = int(scans.size());
    } else if (progressive) {
        jpeg_simple_progression(&c);
    }
    jpeg_start_compress(&c, TRUE);
    while (c.next_scanline < c.image_height) {
        JSAMPROW row = const_cast<unsigned char*>(pixels) + size_t(c.next_scanline) * stride;
        jpeg_write_scanlines(&c, &row, 1);
    }
    jpeg_finish_compress(&c);
    jpeg_destroy_compress(&c);
    std::string result(reinterpret_cast<const char*>(out), outSize);
    std::free(out);
    return result;
}

// The same for rows that follow one another.
inline std::string EncodeJpeg(const unsigned char* pixels, int width, int height, int components, int quality,
                              bool progressive = false, const std::vector<jpeg_scan_info>& scans = {}) {
    return EncodeJpegRows(pixels, size_t(width) * size_t(components), width, height, components, quality,
                          progressive, scans);
}

// A grey width x height JPEG of a soft pattern; progressive with the given
// scan script when it is not empty, else baseline. Empty on failure.
inline std::string EncodeGreyJpeg(int width, int height, const std::vector<jpeg_scan_info>& scans) {
    std::vector<unsigned char> pixels(size_t(width) * size_t(height));
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) pixels[size_t(y) * width + x] = uint8_t((x * 3 + y * 5) & 0xFF);
    return EncodeJpeg(pixels.data(), width, height, 1, 90, false, scans);
}

// A progressive JPEG of a small image, RGB (three components) or grey,
// whose frame header then declares width x height: the entropy data ends
// long before such an image would.
inline std::string ProgressiveJpegDeclaring(int width, int height, bool rgb) {
    const int side = 16;
    std::vector<unsigned char> pixels(size_t(side) * side * (rgb ? 3 : 1), 0x80);
    std::string file = EncodeJpeg(pixels.data(), side, side, rgb ? 3 : 1, 75, true);
    // SOF2: marker, length (2), precision (1), height (2), width (2).
    const size_t sof = file.find("\xFF\xC2", 0, 2);
    if (sof == std::string::npos || sof + 9 > file.size()) return std::string();
    file[sof + 5] = char(height >> 8);
    file[sof + 6] = char(height & 0xFF);
    file[sof + 7] = char(width >> 8);
    file[sof + 8] = char(width & 0xFF);
    return file;
}

// A baseline RGB JPEG of side x side pixels of one grey, encoded from one
// row.
inline std::string FlatRgbJpeg(int side) {
    const std::vector<unsigned char> row(size_t(side) * 3, 0x80);
    return EncodeJpegRows(row.data(), 0, side, side, 3, 90);
}

// A baseline RGB JPEG of side x side pixels with `stray` bytes that are no
// marker between its frame header and the next segment, which libjpeg
// passes over one by one (with a warning) on every decode.
inline std::string JpegWithStrayBytes(int side, size_t stray) {
    std::string file = FlatRgbJpeg(side);
    const size_t sof = file.find("\xFF\xC0", 0, 2);
    if (sof == std::string::npos || sof + 4 > file.size()) return std::string();
    const size_t length = size_t(uint8_t(file[sof + 2])) << 8 | uint8_t(file[sof + 3]);
    return file.insert(sof + 2 + length, std::string(stray, 'x'));
}

}  // namespace testing_support
