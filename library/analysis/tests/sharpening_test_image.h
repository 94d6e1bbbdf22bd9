// Pixel-interleaved three-byte test images for the sharpening steps: the
// engine image describes a vector the test owns.
#pragma once

#include <cstdint>
#include <vector>

#include "pipeline/engine_image.h"

// img.data points into pixels, so the image description is valid only while this object is alive.
struct SharpeningTestImage {
    std::vector<uint8_t> pixels;
    AE_Image img;

    SharpeningTestImage(int32_t width, int32_t height, int32_t colorOrder = AV_RGB)
        : pixels(size_t(width) * size_t(height) * (colorOrder >= 5 ? 4 : 3)) {
        const int32_t bytes = colorOrder >= 5 ? 4 : 3;
        img.width = uint64_t(width);
        img.height = uint64_t(height);
        img.bytesPerLine = uint64_t(width) * uint64_t(bytes);
        img.colorOrder = colorOrder;
        img.interleave = AV_PixelInt;
        img.data = pixels.data();
        img.dataSize = static_cast<int32_t>(pixels.size());
    }
    int32_t Bytes() const { return img.colorOrder >= 5 ? 4 : 3; }
    uint8_t* At(int32_t x, int32_t y) {
        return pixels.data() + (size_t(y) * img.width + size_t(x)) * Bytes();
    }
    void Fill(uint8_t r, uint8_t g, uint8_t b) {
        for (int32_t y = 0; y < int32_t(img.height); ++y)
            for (int32_t x = 0; x < int32_t(img.width); ++x) Set(x, y, r, g, b);
    }
    // Writes r, g, b to the first three bytes whatever the colour order; on four-byte orders the
    // last byte keeps the zero the vector was filled with.
    void Set(int32_t x, int32_t y, uint8_t r, uint8_t g, uint8_t b) {
        uint8_t* p = At(x, y);
        p[0] = r;
        p[1] = g;
        p[2] = b;
    }
};
