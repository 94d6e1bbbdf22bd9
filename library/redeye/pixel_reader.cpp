/*
 * Works out where each pixel's samples lie from the interleave, then places red and blue by colour
 * order, so Read finds green one sample step in.
 */
#include "redeye/pixel_reader.h"

#include "pipeline/engine_image.h"

RedEyePixelReader::RedEyePixelReader(const AE_Image& image, int32_t interleave, int32_t alphaPosition)
    : data_(image.data),
      width_(static_cast<int64_t>(image.width)),
      height_(static_cast<int64_t>(image.height)) {
    const int64_t bpl = static_cast<int64_t>(image.bytesPerLine);
    if (interleave == AV_LineInt) {
        // A row holds its three channel lines one after another, so rows are 3 lines apart and
        // channels one line apart.
        pixelStep_ = 1, rowStep_ = 3 * bpl, sampleStep_ = bpl;
    } else if (interleave == AV_PlaneInt) {
        // Each channel is a whole plane, bpl x height bytes after the one before.
        pixelStep_ = 1, rowStep_ = bpl, sampleStep_ = bpl * height_;
    } else {
        pixelStep_ = alphaPosition != 0 ? 4 : 3, rowStep_ = bpl, sampleStep_ = 1;
        if (alphaPosition == 2) data_ += 1;  // alpha byte first
    }
    const int32_t order = image.colorOrder;
    const bool redFirst = order == AV_RGB || order == AV_RGBA || order == AV_ARGB;
    // For the other orders red is the third sample: two sample steps in, byte 2 of a
    // pixel-interleaved pixel.
    redOffset_ = redFirst ? 0 : 2 * sampleStep_;
    blueOffset_ = redFirst ? 2 * sampleStep_ : 0;
}
