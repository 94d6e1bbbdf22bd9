// Engine images over test-owned pixel buffers, described the way the
// working image describes a caller's record.
#pragma once

#include <cstdint>
#include <random>
#include <vector>

#include "pipeline/engine_image.h"

struct TestImage {
    // `lines` rows of `bytesPerLine` bytes; for line- and plane-interleaved
    // images three times as many.
    TestImage(uint64_t width, uint64_t height, uint64_t bytesPerLine, int32_t colorOrder, int32_t interleave,
              uint32_t seed) {
        const uint64_t rows = interleave == AV_PixelInt ? height : 3 * height;
        pixels.resize(static_cast<size_t>(rows * bytesPerLine));
        std::mt19937 rng(seed);
        for (auto& b : pixels) b = static_cast<uint8_t>(rng());
        image.width = width;
        image.height = height;
        image.bytesPerLine = bytesPerLine;
        image.colorOrder = colorOrder;
        image.interleave = interleave;
        image.data = pixels.data();
    }
    TestImage(const TestImage& other)
        : TestImage(other.image.width, other.image.height, other.image.bytesPerLine, other.image.colorOrder,
                    other.image.interleave, 0) {
        pixels = other.pixels;
        image.data = pixels.data();
    }
    TestImage& operator=(const TestImage&) = delete;

    std::vector<uint8_t> pixels;
    AE_Image image;
};
