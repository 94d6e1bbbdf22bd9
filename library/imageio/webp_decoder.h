// WebP files held in memory into the public image record as 8-bit AV_RGB,
// pixel-interleaved, without alpha plane (an alpha channel is dropped).
#ifndef ZIRIDA_IMAGEIO_WEBP_DECODER_H
#define ZIRIDA_IMAGEIO_WEBP_DECODER_H

#include <cstdint>

#include "imageio/load_image.h"

// 0, -8 (size, allocation) or -21 (libwebp cannot read or decode the data).
int32_t LoadWebpFromMemory(CAE_LoadWEBP& codec, const unsigned char* data, uint64_t size, AV_Image& img);

#endif
