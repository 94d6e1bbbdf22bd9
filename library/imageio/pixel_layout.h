// Pixel layouts of the library's images: the colour orders (which channels a
// pixel has, in which byte order) and the interleaves (pixel, line or plane),
// and the conversions that move an AV_Image between the interleaves.
//
// The conversions replace the record's pixel buffer: the new buffer comes from
// calloc, the old one is released with free, and the record's BytesPerLine and
// Interleave are updated; the colour order is kept. On failure they return a
// negative AV_EnhanceError code, put a message into `message` and leave the
// record exactly as it was.
#pragma once

#include <cstdint>
#include <string>

#include "zarada_64.h"

// Channels of one pixel in every layout computation: 4 for AV_CMYK and the
// four alpha orders, 1 for AV_Gray, 3 for every other order.
int LayoutChannelCount(int32_t colorOrder);

// AV_LineInt -> AV_PixelInt; new BytesPerLine = channels x old BytesPerLine,
// bytes beyond width x channels in a line are 0.
int32_t LineToPixelInt(AV_Image& img, std::string& message);
// AV_PlaneInt -> AV_PixelInt; new BytesPerLine = channels x old BytesPerLine.
int32_t PlaneToPixelInt(AV_Image& img, std::string& message);
// AV_PixelInt -> AV_LineInt; new BytesPerLine = width (no fill bytes).
int32_t PixelToLineInt(AV_Image& img, std::string& message);
// AV_PixelInt -> AV_PlaneInt; new BytesPerLine = width rounded up to a
// multiple of 8, fill bytes 0.
int32_t PixelToPlaneInt(AV_Image& img, std::string& message);

// Exchanges the first and third colour byte of every pixel of a
// pixel-interleaved image of order 0, 1 or 5 to 8 and replaces the order by
// its red/blue partner (0<->1, 5<->6, 7<->8). Any other image, and an image
// whose buffer is missing or whose lines are too short, is left alone.
// Applying it twice restores the image.
void SwapRedBlue(AV_Image& img);

// Brings a pixel-interleaved image into the layout a caller asked for: with
// requestedOrder AV_BGR the red and blue bytes of an RGB-family image are
// exchanged first; then the image is converted to requestedInterleave (0 stays,
// 1 line, anything else plane). -1 without a message for an empty image, one
// that is not pixel-interleaved, or one whose buffer is missing or too short;
// otherwise the result of the conversion used.
int32_t ConvertToRequestedLayout(AV_Image& img, int32_t requestedOrder, int32_t requestedInterleave,
                                 std::string& message);
