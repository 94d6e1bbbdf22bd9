// PNG files held in memory into the public image record: three 8-bit bytes
// per pixel in AV_RGB, transparency in the separate alpha plane, with the ICC
// profile and the physical resolution.
#ifndef ZIRIDA_IMAGEIO_PNG_DECODER_H
#define ZIRIDA_IMAGEIO_PNG_DECODER_H

#include <cstdint>

#include "imageio/load_image.h"

// 0, -15 (not a PNG, unsupported image, libpng error, allocation) or the
// layout conversion's result.
int32_t LoadPngFromMemory(CAE_LoadPNG& codec, const unsigned char* data, uint64_t size, AV_Image& img);

#endif
