/*
 * Derives two one-byte grey planes, redness and brightness, from the eye window's colour pixels.
 * Any earlier planes are replaced first. Both new buffers are allocated before anything is filled,
 * and ShapePlane gives each plane the window's size with ownership of its buffer.
 */
#include "redeye/build_window_planes.h"

#include <algorithm>

#include "redeye/red_eye_allocation.h"
#include "redeye/red_eye_exceptions.h"
#include "redeye/red_eye_removal.h"

namespace {

void ReleasePlane(AE_Image& plane) {
    plane.Release();
    // The pointer is cleared after Release so the plane never keeps its old buffer address.
    plane.data = nullptr;
}

void ShapePlane(AE_Image& plane, const AE_Image& window, uint8_t* data) {
    plane.data = data;
    // The planes take ownership of the new buffers.
    plane.ownsData = 1;
    plane.width = window.width;
    plane.height = window.height;
    plane.bytesPerLine = window.width;
    plane.colorOrder = AV_Gray;
    plane.interleave = AV_PixelInt;
}

}  // namespace

void BuildWindowPlanes(CAE_RedEyeRemoval& rer) {
    const AE_Image& win = rer.winColour;
    const size_t n = static_cast<size_t>(win.width) * static_cast<size_t>(win.height);
    ReleasePlane(rer.winGreyA);
    ReleasePlane(rer.winGreyB);
    auto* a = static_cast<uint8_t*>(AllocateRedEyeBlock(n));
    // The second buffer is tried only when the first succeeded. Both planes were already released,
    // so a throw leaves them empty.
    auto* b = a != nullptr ? static_cast<uint8_t*>(AllocateRedEyeBlock(n)) : nullptr;
    if (b == nullptr) {
        FreeRedEyeBlock(a);
        throw CAE_RERMemoryException(RedEyeDetail(
            "out of memory allocating unsigned int buffer of dimension %d", static_cast<int32_t>(n)));
    }
    ShapePlane(rer.winGreyA, win, a);
    ShapePlane(rer.winGreyB, win, b);
    for (size_t r = 0; r < win.height; ++r) {
        // Source pixels take three bytes each, in blue, green, red order, with rows bytesPerLine
        // apart. The planes have no row padding, so a and b simply advance pixel by pixel.
        const uint8_t* px = win.data + r * win.bytesPerLine;
        for (size_t c = 0; c < win.width; ++c, px += 3, ++a, ++b) {
            // For red 200, green 50 and blue 50, redness is (400 - 100 + 128) / 2 = 214. Any
            // neutral grey gives 64, and brightness peaks at 765 / 4 = 191.
            const int32_t blue = px[0], green = px[1], red = px[2];
            *a = static_cast<uint8_t>(std::clamp((2 * red - green - blue + 128) / 2, 0, 255));
            *b = static_cast<uint8_t>((blue + green + red) / 4);
        }
    }
}
