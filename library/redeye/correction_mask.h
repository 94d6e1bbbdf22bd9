// The pupil mask of the red-eye correction: resampling and clipping of bit
// masks, and the decision in CIE Lab which pixels of an eye window belong to
// the red pupil.
#pragma once

#include <cstdint>

#include "redeye/bit_plane.h"

// Resamples `source` to the size of `dest`: equal sizes copy the words; an
// empty source leaves `dest` unchanged; otherwise `dest` is cleared and a
// pixel is set where the bilinear blend of the four source pixels around its
// position exceeds 0.5.
void ScaleBitMask(const AE_BitPlane& dest, const AE_BitPlane& source);

// Clears every bit outside rows firstRow..lastRow and columns
// firstCol..lastCol (inclusive, taken as unsigned 16-bit values; the part
// beyond the mask is ignored); an empty rectangle clears the whole mask.
void ClipBitMask(const AE_BitPlane& mask, int32_t firstRow, int32_t lastRow, int32_t firstCol,
                 int32_t lastCol);

// Decides the pupil in a window of 8-bit Lab pixels (L, a, b; `width` x
// `height`, `bytesPerLine` apart) from the grown red region `grown` and the
// candidate's score, into `out` (same size, cleared by the caller): the
// region's pixels and those nearer in (a, b) to the region's median than to
// the surround's, not too far from it and of mid lightness. 0 when `out` was
// built; -1 without pixels inside or outside, -2 when region and surround do
// not differ enough in colour, -3 for a large window with a weak colour
// difference (the last two only for a score below 0.2).
int DecideCorrectionMask(const uint8_t* lab, int32_t width, int32_t height, int64_t bytesPerLine,
                         const AE_BitPlane& grown, const AE_BitPlane& out, float score);
