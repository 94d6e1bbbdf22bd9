// Where the colour bytes of one pixel of a public image record lie, shared by
// the image helper's drawing and the display image. Pixel-interleaved: the
// alpha orders and CMYK take 4 bytes a pixel (colour bytes at +1..+3 when
// alpha comes first), every other order 3. Line-interleaved: row y is the
// three lines 3y, 3y+1, 3y+2. Plane-interleaved: three planes of height lines.
#pragma once

#include <cstddef>
#include <cstdint>

#include "zarada_64.h"

namespace viewer {

inline bool IsAlphaOrder(int32_t order) { return order >= AV_BGRA && order <= AV_ARGB; }

// Bytes one pixel takes in a pixel-interleaved line.
inline int32_t PixelStride(int32_t order) { return (order == AV_CMYK || IsAlphaOrder(order)) ? 4 : 3; }

// Bytes of the record's pixel buffer as its own fields describe it.
inline uint64_t BufferBytes(const AV_Image& img) {
    if (img.BytesPerLine <= 0 || img.Height <= 0) return 0;
    return uint64_t(img.BytesPerLine) * uint64_t(img.Height) * (img.Interleave != AV_PixelInt ? 3 : 1);
}

// The layout the addressing uses: the record's own, pixel-interleaved for
// the alpha orders whatever the field says.
inline int32_t AddressedInterleave(const AV_Image& img) {
    return IsAlphaOrder(img.ColorOrder) ? int32_t(AV_PixelInt) : img.Interleave;
}

// True when the record has pixels and its buffer holds every byte of the
// used part of each line under `interleave` (width x pixel stride bytes in
// height lines pixel-interleaved, width bytes in 3 x height lines otherwise).
inline bool CanAddress(const AV_Image& img, int32_t interleave) {
    if (img.Data == nullptr || img.Width <= 0 || img.Height <= 0 || img.BytesPerLine <= 0) return false;
    const uint64_t lineBytes = interleave == AV_PixelInt
                                   ? uint64_t(img.Width) * uint64_t(PixelStride(img.ColorOrder))
                                   : uint64_t(img.Width);
    if (uint64_t(img.BytesPerLine) < lineBytes) return false;
    const uint64_t lines = uint64_t(img.Height) * (interleave == AV_PixelInt ? 1 : 3);
    return lines * uint64_t(img.BytesPerLine) <= BufferBytes(img);
}

inline bool CanAddress(const AV_Image& img) { return CanAddress(img, AddressedInterleave(img)); }

// Offsets of the first, second and third colour byte of pixel (x, y), which
// must be inside a record for which CanAddress holds.
inline void ColourByteOffsets(const AV_Image& img, int32_t x, int32_t y, size_t offsets[3]) {
    const size_t bpl = size_t(img.BytesPerLine);
    const int32_t interleave = AddressedInterleave(img);
    if (interleave == AV_PixelInt) {
        const size_t first = size_t(y) * bpl + size_t(x) * size_t(PixelStride(img.ColorOrder)) +
                             ((img.ColorOrder == AV_ABGR || img.ColorOrder == AV_ARGB) ? 1 : 0);
        offsets[0] = first;
        offsets[1] = first + 1;
        offsets[2] = first + 2;
    } else if (interleave == AV_LineInt) {
        for (size_t c = 0; c < 3; ++c) offsets[c] = (3 * size_t(y) + c) * bpl + size_t(x);
    } else {
        for (size_t c = 0; c < 3; ++c) offsets[c] = (c * size_t(img.Height) + size_t(y)) * bpl + size_t(x);
    }
}

}  // namespace viewer
