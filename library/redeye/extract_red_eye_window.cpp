/*
 * Writes the B, G, R eye window back into the image at (row0, col0), clipped to the image. x0..x1
 * and y0..y1 are the window columns and rows that land inside the image. Sample addressing follows
 * the image layout: pixel interleave steps 3 or 4 bytes per pixel, line interleave keeps three
 * channel lines per image row, and planar images keep one full plane per channel. colourOrder 1
 * writes the red byte first.
 */
#include "redeye/extract_red_eye_window.h"

#include <algorithm>

#include "pipeline/engine_image.h"
#include "redeye/red_eye_removal.h"

void ExtractRedEyeWindow(const CAE_RedEyeRemoval& rer, AE_Image& image, int32_t row0, int32_t col0) {
    const AE_Image& win = rer.winColour;
    if (win.data == nullptr || image.data == nullptr) return;
    const int64_t winW = static_cast<int64_t>(win.width), winH = static_cast<int64_t>(win.height);
    const int64_t imgW = static_cast<int64_t>(image.width), imgH = static_cast<int64_t>(image.height);
    // With col0 = -5, a window 20 wide and an image 100 wide, x0 = 5 and x1 = 20, so the first
    // five window columns are skipped.
    const int64_t x0 = std::max<int64_t>(0, -int64_t{col0}), x1 = std::min<int64_t>(winW, imgW - col0);
    const int64_t y0 = std::max<int64_t>(0, -int64_t{row0}), y1 = std::min<int64_t>(winH, imgH - row0);
    if (x0 >= x1 || y0 >= y1) return;

    const bool redFirst = rer.colourOrder == 1;
    const int64_t bpl = static_cast<int64_t>(image.bytesPerLine);
    const int32_t alpha = AE_Image::AlphaPlacement(image.colorOrder);
    int64_t pixelStep = 1, rowStep = bpl, sampleStep = 1, first = 0;
    if (image.interleave == AV_PixelInt) {
        pixelStep = alpha != 0 ? 4 : 3;
        // For alpha placement 2 the colour samples start one byte into each pixel.
        first = alpha == 2 ? 1 : 0;
    } else if (image.interleave == AV_LineInt) {
        // The three channel lines of a row lie bpl apart, so one image row spans 3 bpl.
        rowStep = 3 * bpl;
        sampleStep = bpl;
    } else {
        // Planar channels lie one whole plane, bpl times the image height, apart.
        sampleStep = bpl * imgH;
    }
    for (int64_t y = y0; y < y1; ++y) {
        const uint8_t* src = win.data + y * static_cast<int64_t>(win.bytesPerLine) + 3 * x0;
        uint8_t* dst = image.data + (row0 + y) * rowStep + (col0 + x0) * pixelStep + first;
        for (int64_t x = x0; x < x1; ++x, src += 3, dst += pixelStep) {
            dst[0] = redFirst ? src[2] : src[0];
            dst[sampleStep] = src[1];
            dst[2 * sampleStep] = redFirst ? src[0] : src[2];
        }
    }
}
