// Reads the red, green and blue samples of an engine image in its own colour
// order and interleave, as the red-eye region tools rate redness: pixel-
// interleaved images step 3 bytes per pixel (4 with an alpha byte, which is
// skipped), line-interleaved images keep the three channel lines of a row one
// after another, plane-interleaved images whole channel planes. Red is the
// first colour sample for the R,G,B byte orders and the third otherwise.
#pragma once

#include <cstdint>

class AE_Image;

class RedEyePixelReader {
  public:
    // `interleave` is an AV_Interleave; `alphaPosition` 0 none, 1 after the
    // colour bytes, 2 before them (pixel-interleaved images only).
    RedEyePixelReader(const AE_Image& image, int32_t interleave, int32_t alphaPosition);

    void Read(int64_t row, int64_t col, int32_t& r, int32_t& g, int32_t& b) const {
        const uint8_t* p = data_ + row * rowStep_ + col * pixelStep_;
        r = p[redOffset_];
        g = p[sampleStep_];
        b = p[blueOffset_];
    }
    // R - (G + B) / 2, halving truncated.
    int32_t Redness(int64_t row, int64_t col) const {
        int32_t r, g, b;
        Read(row, col, r, g, b);
        return r - (g + b) / 2;
    }
    int64_t Width() const { return width_; }
    int64_t Height() const { return height_; }

  private:
    const uint8_t* data_;
    int64_t width_, height_;
    int64_t pixelStep_, rowStep_, sampleStep_;
    int64_t redOffset_, blueOffset_;
};

// 3R / (R + G + B + 1).
inline float RedShare(int32_t r, int32_t g, int32_t b) {
    return static_cast<float>(3 * r) / static_cast<float>(r + g + b + 1);
}
