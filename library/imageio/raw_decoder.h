// Camera raw files held in memory, developed by LibRaw with the camera's
// white balance into an 8-bit AV_RGB record, with the exposure facts.
#ifndef ZIRIDA_IMAGEIO_RAW_DECODER_H
#define ZIRIDA_IMAGEIO_RAW_DECODER_H

#include <cstdint>

#include "imageio/load_image.h"

// 0, -8 (size, allocation, or a declared size whose decode would hold
// more than kMaxImageBytes, refused before LibRaw unpacks anything), -19
// (LibRaw cannot open the data), -20 (unpack, fatal processing error,
// exception) or LibRaw's code when the processed image cannot be made.
int32_t LoadRawFromMemory(CAE_LoadRAW& codec, const unsigned char* data, uint64_t size, AV_Image& img);

#endif
