// The per-pixel correction of one red eye: a delta image (three bytes per
// pixel, 128 = no change) that pulls the channels of every red pupil pixel
// toward the mean of blue and green, its smoothing, its scaling by the
// user's strength and its application to the eye window.
#pragma once

#include <cstdint>

#include "redeye/bit_plane.h"

class CAE_RedEyeRemoval;

// Pixel measures of the correction on B, G, R bytes: the sector of reds and
// oranges and colour classes 4 and 5 of the red-eye object.
bool InRedSector(int32_t b, int32_t g, int32_t r);
bool InCorrectionClass(const CAE_RedEyeRemoval& rer, int32_t table, int32_t b, int32_t g, int32_t r);

// Share of class-5 pixels among the sector pixels of `mask` in the B, G, R
// window (0 when the mask holds no sector pixel).
double Class5Share(const CAE_RedEyeRemoval& rer, const uint8_t* bgr, int32_t width, int32_t height,
                   int64_t bytesPerLine, const AE_BitPlane& mask);

// Replaces the B, G, R window by its delta image: pixels outside `mask` or
// outside the sector get (128, 128, 128), the others a weight from chroma,
// brightness, distance from the window centre, colour class 4 and the
// factor `f`, at full weight moving every channel to the mean of B and G.
void ComputeCorrectionDelta(const CAE_RedEyeRemoval& rer, uint8_t* bgr, int32_t width, int32_t height,
                            int64_t bytesPerLine, const AE_BitPlane& mask, float f);

// One [1 2 1] smoothing pass over a delta image of `height` lines of
// 3 x `width` bytes (width > 9): horizontal, then vertical; the outermost
// pixels and lines stay. 0, or -1 when its line buffers are not available.
int SmoothDeltaImage(uint8_t* delta, int32_t width, int32_t height, int64_t bytesPerLine);

// Scales every delta byte around 128 by the strength s (> 0).
void ScaleDeltaImage(uint8_t* delta, int32_t width, int32_t height, int64_t bytesPerLine, float s);

// window byte p = clamp(p + 2 (delta - 128), 0, 255) for the pixels of
// `mask` whose window colour lies in the sector: smoothing spreads the delta
// beyond the pupil, yet nothing outside it may change.
void ApplyDeltaImage(uint8_t* window, int64_t windowBytesPerLine, const uint8_t* delta,
                     int64_t deltaBytesPerLine, int32_t width, int32_t height, const AE_BitPlane& mask);
