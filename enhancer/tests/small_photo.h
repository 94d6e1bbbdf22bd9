// A small photo-like JPEG written with libjpeg: the cheap good source of the
// tests that run the enhancer on lists (the library's own encoder marks its
// output as enhanced, which the enhancer then refuses).
#pragma once

#include <cstddef>  // jpeglib.h needs size_t and FILE declared first
#include <cstdio>

#include <jpeglib.h>

#include <csetjmp>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

namespace small_photo {

struct Failure {
    jpeg_error_mgr pub;
    jmp_buf jump;
};

inline void JumpOnError(j_common_ptr cinfo) { longjmp(reinterpret_cast<Failure*>(cinfo->err)->jump, 1); }

// width x height RGB: a warm gradient with a few darker blocks, as a
// baseline JPEG of quality 90; empty when libjpeg fails.
inline std::string Jpeg(int width = 96, int height = 64) {
    std::vector<unsigned char> rgb(size_t(width) * size_t(height) * 3);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            const bool block = (x / 16 + y / 16) % 3 == 0;
            unsigned char* p = rgb.data() + (size_t(y) * size_t(width) + size_t(x)) * 3;
            p[0] = uint8_t(60 + x * 120 / width - (block ? 30 : 0));
            p[1] = uint8_t(50 + y * 100 / height - (block ? 20 : 0));
            p[2] = uint8_t(40 + (x + y) * 40 / (width + height));
        }
    jpeg_compress_struct c;
    Failure err;
    c.err = jpeg_std_error(&err.pub);
    err.pub.error_exit = JumpOnError;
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
    while (c.next_scanline < c.image_height) {
        JSAMPROW row = rgb.data() + size_t(c.next_scanline) * size_t(width) * 3;
        jpeg_write_scanlines(&c, &row, 1);
    }
    jpeg_finish_compress(&c);
    jpeg_destroy_compress(&c);
    std::string bytes(reinterpret_cast<const char*>(out), size);
    std::free(out);
    return bytes;
}

// Writes Jpeg() to `path`; false when it cannot be made or written.
inline bool Write(const std::string& path) {
    static const std::string bytes = Jpeg();
    if (bytes.empty()) return false;
    std::ofstream out(path, std::ios::binary);
    out << bytes;
    return bool(out.flush());
}

}  // namespace small_photo
