// Buffer services of engine images that the resize, the grain addition and
// the sharpening share: allocation of work images with their alpha plane,
// the residual buffer of colour management, the descriptive attributes and
// the joining of single-channel lines into pixels.
//
// Buffers made here are 16-byte aligned with rows padded to 16 bytes.
// Residual buffers come from std::calloc (the colour-management object takes
// them over with the same deallocator); FreeImagePixels is for images whose
// buffers AllocateImagePixels and EnsureAlignedBuffer made.
#pragma once

#include <cstdint>

class AE_Image;

// Bytes per pixel of pixel-interleaved data: 4 for AV_CMYK and the orders
// with an alpha byte, 1 for AV_Gray, 3 otherwise.
uint32_t InterleavedPixelBytes(int32_t colorOrder);

// Layout 0: three-byte pixels, byte k of pixel i from lines[k]; layout 1:
// bytes 0..2 of four-byte pixels; layout 2: bytes 1..3. The other byte of a
// four-byte pixel stays.
void InterleaveThreePlanes(uint8_t* destination, const uint8_t* const lines[3], int32_t count,
                           int32_t layout);
// Four-byte pixels, byte k from lines[k].
void InterleaveFourPlanes(uint8_t* destination, const uint8_t* const lines[4], int32_t count);

// Gives `img` pixels of width x height in the colour order and interleave,
// with an alpha plane when `withAlpha` (orders with an alpha byte get alpha
// state 1 instead). 0; -1 when the pixels cannot be allocated (geometry
// zeroed); -2 when the alpha plane cannot be.
int32_t AllocateImagePixels(AE_Image& img, int32_t width, int32_t height, int32_t colorOrder,
                            int32_t interleave, bool withAlpha);
// Frees the pixels, alpha plane and residual buffer; geometry becomes 0.
void FreeImagePixels(AE_Image& img);
// Frees the residual buffer only and zeroes its description.
void FreeResidualBuffer(AE_Image& img);

// Copies the descriptive attributes: EXIF values and the words kept with
// them, the file name, the done and pending masks, the resolution and the
// file format. Pixels, geometry, colour order, interleave, companion buffers,
// faces and red eyes are not copied.
void CopyImageAttributes(const AE_Image& from, AE_Image& to);

// Makes sure `img` has a residual buffer for `colorOrder` with the image's
// geometry, its first line at the pixels' address modulo 16. 0, or -4 when
// it cannot be allocated or a four-byte order meets a line- or
// plane-interleaved image.
int32_t EnsureAlignedBuffer(AE_Image& img, int32_t colorOrder);
