// The first image of a TIFF file held in memory into the public image
// record: 8-bit pixels, pixel-interleaved, alpha in the separate plane, with
// resolution, ICC profile and EXIF facts.
#ifndef ZIRIDA_IMAGEIO_TIFF_DECODER_H
#define ZIRIDA_IMAGEIO_TIFF_DECODER_H

#include <cstdint>

#include "imageio/load_image.h"

// Name under which libtiff sees the memory stream.
constexpr char kTiffStreamName[] = "myInput";

// 0, -5 (libtiff cannot open the data), -8 (size, allocation), -13 (a
// combination of photometric interpretation, samples, bits and extra samples
// that is not decoded), -14 (missing tag, tiles, zero size, 3-sample RGB
// with another depth, no rows per strip or separate planes, scanline size,
// unreadable line) or the layout conversion's result.
int32_t LoadTiffFromMemory(CAE_LoadTiff& codec, const unsigned char* data, uint64_t size, AV_Image& img);

#endif
