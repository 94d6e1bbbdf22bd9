// Pictures and planes for the red-eye region tests: an engine image that
// borrows a pixel vector in any colour order and interleave, and planes drawn
// from text or shapes.
#pragma once

#include <cstdint>
#include <functional>
#include <vector>

#include "pipeline/engine_image.h"
#include "redeye/bit_plane.h"

struct Rgb {
    uint8_t r, g, b;
};

// An image of width x height whose colour at (row, col) is `colour`, laid out
// in `order` and `interleave`; the image borrows `pixels`.
inline void PaintTestImage(AE_Image& image, std::vector<uint8_t>& pixels, int32_t width, int32_t height,
                           int32_t order, int32_t interleave,
                           const std::function<Rgb(int32_t, int32_t)>& colour) {
    const int32_t alpha = AE_Image::AlphaPlacement(order);
    const bool redFirst = order == AV_RGB || order == AV_RGBA || order == AV_ARGB;
    const int64_t channels = interleave == AV_PixelInt ? (alpha != 0 ? 4 : 3) : 1;
    const int64_t bpl = width * channels + 5;  // padded lines
    const int64_t rowStep = interleave == AV_LineInt ? 3 * bpl : bpl;
    const int64_t sampleStep =
        interleave == AV_LineInt ? bpl : (interleave == AV_PlaneInt ? bpl * height : 1);
    pixels.assign(static_cast<size_t>(interleave == AV_PixelInt ? bpl * height : 3 * bpl * height), 0xAA);
    for (int32_t y = 0; y < height; ++y)
        for (int32_t x = 0; x < width; ++x) {
            const Rgb c = colour(y, x);
            uint8_t* p = pixels.data() + y * rowStep + x * channels + (alpha == 2 ? 1 : 0);
            p[0] = redFirst ? c.r : c.b;
            p[sampleStep] = c.g;
            p[2 * sampleStep] = redFirst ? c.b : c.r;
        }
    image.width = static_cast<uint64_t>(width);
    image.height = static_cast<uint64_t>(height);
    image.bytesPerLine = static_cast<uint64_t>(bpl);
    image.data = pixels.data();
    image.ownsData = 0;
    image.colorOrder = order;
    image.interleave = interleave;
}

// A cleared plane with the pixels where `set` holds.
inline void DrawPlane(AE_BitPlane& plane, int32_t width, int32_t height,
                      const std::function<bool(int32_t, int32_t)>& set) {
    AllocBitPlane(plane, width, height);
    ClearBitPlane(plane);
    for (int32_t y = 0; y < height; ++y)
        for (int32_t x = 0; x < width; ++x)
            if (set(y, x)) plane.Set(y, x);
}

inline int64_t CountPixels(const AE_BitPlane& plane) {
    int64_t n = 0;
    for (int32_t y = 0; y < plane.height; ++y)
        for (int32_t x = 0; x < plane.width; ++x) n += plane.Get(y, x);
    return n;
}

// True when every row and every column of the plane's set pixels is one
// unbroken run: the digital form of a convex region.
inline bool RowAndColumnConvex(const AE_BitPlane& plane) {
    for (int32_t y = 0; y < plane.height; ++y) {
        int runs = 0;
        for (int32_t x = 0; x < plane.width; ++x)
            if (plane.Get(y, x) && (x == 0 || !plane.Get(y, x - 1))) ++runs;
        if (runs > 1) return false;
    }
    for (int32_t x = 0; x < plane.width; ++x) {
        int runs = 0;
        for (int32_t y = 0; y < plane.height; ++y)
            if (plane.Get(y, x) && (y == 0 || !plane.Get(y - 1, x))) ++runs;
        if (runs > 1) return false;
    }
    return true;
}
