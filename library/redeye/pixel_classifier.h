// The pixel classifier of red-eye detection: a running box mean over a
// square window centred on each pixel (computed in two rounded stages, column
// means then row means, with the image's border rows and columns repeated
// outwards) and the two classification passes that compare each pixel's
// colour, and its detail value (colour minus local mean plus 128), with
// colour-class bit tables.
#pragma once

#include <cstdint>

#include "analysis/kernel_path.h"

// Largest window radius; the window is 2r + 1 pixels square.
constexpr int32_t kMaxClassifierRadius = 64;
constexpr int32_t kMaxClassifierWindow = 2 * kMaxClassifierRadius + 1;

struct AE_PixelClassifier {
    int32_t windowSize = 0;  // n = 2r + 1
    int32_t radius = 0;      // r
    int32_t lineStride = 0;  // bytes of one buffer line
    int32_t width = 0;
    int32_t height = 0;
    int32_t bytesPerLine = 0;
    int32_t wordsPerLine = 0;  // of the output bit planes
    const uint32_t* class1Table = nullptr;
    const uint32_t* class2Table = nullptr;
    int32_t class1Lower = 0;
    int32_t class1Upper = 0;
    int32_t class2Lower = 0;
    int32_t class2Upper = 0;
    int32_t lineCounter = 0;                            // lines received since the window was last complete
    float windowPercent = 0.0f;                         // window radius as a percentage of the shorter side
    int32_t interleave = 0;                             // AV_Interleave of the image
    uint8_t division[kMaxClassifierWindow * 256] = {};  // q[k] = k / n rounded

    // Lines in the buffer: raw colour lines (a ring of 2r + 2 per plane), the
    // running 16-bit column sums (one per plane), the mean lines (a ring of
    // r + 1 per plane, computed r lines ahead), a zero line and the kernel's
    // scratch line.
    uint8_t* raw[3][2 * kMaxClassifierRadius + 2] = {};
    uint16_t* sums[3] = {};
    uint8_t* mean[3][kMaxClassifierRadius + 1] = {};
    uint8_t* zero = nullptr;
    uint16_t* scratch = nullptr;
    int64_t linesFed = 0;   // image lines taken into the raw ring
    int64_t meansMade = 0;  // lines whose mean line exists
    int64_t linesClassified = 0;
    uint8_t* buffer = nullptr;  // owned, 16-byte aligned
};

// Window radius for an image: round(min(width, height) / 100 x percent),
// limited to 1 .. 64.
int32_t ClassifierRadius(int32_t width, int32_t height, float windowPercent);

// Sets the classifier up for an image and returns the window size n. The
// tables are colour-class bit tables (256 rows of 8 words), the limits bound
// the byte sum of a triple. Throws CAE_RERMemoryException "out of memory
// allocating unsigned int buffer of dimension N" (the byte count).
int32_t InitPixelClassifier(AE_PixelClassifier& c, int32_t width, int32_t height, int32_t bytesPerLine,
                            int32_t wordsPerLine, const uint32_t* class1Table, int32_t class1Lower,
                            int32_t class1Upper, const uint32_t* class2Table, int32_t class2Lower,
                            int32_t class2Upper, int32_t interleave);

// Takes the next image line (its first byte; the other channel lines follow
// from the interleave) into the raw ring. 1 when the window has just become
// complete (the mean lines of the first r + 1 lines are then made), else 0.
int32_t BoxFilterAddLine(AE_PixelClassifier& c, const uint8_t* line, int32_t alphaPosition);

// Both passes give identical results for every path: KernelPath::Scalar is
// the streaming reference (a ring of copied lines, scalar steps); the
// other paths run the banded form, in row bands under OpenCV's thread
// setting with work areas from the classifier's buffer, its line kernels
// in their 256-bit form for KernelPath::Wide on processors with AVX2.

// Pass 1 over the whole image: sets in `planeSeg` (cleared by the caller)
// the pixels whose colour is in class 1, and returns the number of pixels
// whose detail values are in class 2 with their mean detail values (each
// 0 when there is none).
int64_t ClassifyImagePass1(AE_PixelClassifier& c, const uint8_t* data, uint32_t* planeSeg, uint32_t& mean0,
                           uint32_t& mean1, uint32_t& mean2, int32_t interleave, int32_t alphaPosition,
                           KernelPath path = KernelPath::Wide);

// Pass 2: every set pixel of `plane` stays set only when its detail values
// are in the class of `table` with the given sum limits.
void ClassifyImagePass2(AE_PixelClassifier& c, const uint8_t* data, const uint32_t* table, int32_t lower,
                        int32_t upper, uint32_t* plane, int32_t interleave, int32_t alphaPosition,
                        KernelPath path = KernelPath::Wide);

// Row bands the banded passes use now for an image of that layout
// (OpenCV's thread count, bands of at least max(64, 4r) lines, as many as
// the buffer holds); 0 without buffer or when a band's work area does not
// fit (a line far narrower than the window: the passes then stream).
int64_t ClassifierBandCount(const AE_PixelClassifier& c, int32_t interleave, int32_t alphaPosition);

// Releases the buffer and clears its pointer.
void FreeClassifierBuffer(AE_PixelClassifier& c);

// Whether the triple is in the colour class of `table` with sum limits
// [lower, upper]: the code row (a0 - a1 + 255) >> 1, column
// (a2 - a1 + 255) >> 1.
inline bool InColourClass(const uint32_t* table, int32_t lower, int32_t upper, int32_t a0, int32_t a1,
                          int32_t a2) {
    const int32_t sum = a0 + a1 + a2;
    if (sum < lower || sum > upper) return false;
    const int32_t row = (a0 - a1 + 255) >> 1, col = (a2 - a1 + 255) >> 1;
    return (table[row * 8 + (col >> 5)] >> (col & 31)) & 1u;
}
