// A small photo-like JPEG written with libjpeg: the cheap good source of the
// tests that run the enhancer on lists (the library's own encoder marks its
// output as enhanced, which the enhancer then refuses).
#pragma once

#include <cstddef>
#include <cstdint>
#include <fstream>
#include <string>
#include <vector>

#include "testing/crafted_jpeg.h"

namespace small_photo {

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
    return testing_support::EncodeJpeg(rgb.data(), width, height, 3, 90);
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
