// Encoding a public image record into a JPEG, TIFF or PNG file in memory.
// The encoders themselves are members of the codec objects (load_image.h):
// CAE_LoadJPG::SaveImageFile_IJG, CAE_LoadTiff::SaveImageFile_TIFF and
// CAE_LoadPNG::SaveImageFile_PNG, each returning 0 or its negative code with
// the message in the codec object. On success `buffer` holds a malloc'ed
// file of `size` bytes that belongs to the caller; on failure nothing is
// handed over. The caller's pixels, colour order and profiles are only read.
#ifndef ZIRIDA_IMAGEIO_IMAGE_ENCODERS_H
#define ZIRIDA_IMAGEIO_IMAGE_ENCODERS_H

#include <cstdint>

#include "imageio/load_image.h"
#include "zarada_64.h"

// Codes of the encoders.
constexpr int32_t kJpegEncodeFailed = -8;   // memory, layout, record, libjpeg error
constexpr int32_t kTiffOpenFailed = -6;     // memory stream or TIFF not opened
constexpr int32_t kTiffEncodeFailed = -17;  // record, libtiff error, exception
constexpr int32_t kPngEncodeFailed = -18;   // record, libpng error

// Brings the record into pixel interleave as the codec's requested interleave
// says (AV_LineInt and AV_PlaneInt mean the record comes in that layout) and
// checks that it can be encoded. 0, the conversion's code, or `failure` with
// a message naming `encoder`.
int32_t PrepareImageForEncoding(CAE_LoadImage& codec, AV_Image& img, const char* encoder, int32_t failure);

// Creates the codec object for `format` (1 JPEG, 2 TIFF, 3 PNG) with the
// export's settings (order AV_RGB, pixel interleave, resolution mode 0,
// default resolution 0, JPEG quality 98), runs its encoder and destroys it.
// True exactly when the encoder returned 0.
bool SaveImageToMemory(unsigned char*& buffer, uint64_t& size, AV_Image& img, int32_t format);

#endif  // ZIRIDA_IMAGEIO_IMAGE_ENCODERS_H
