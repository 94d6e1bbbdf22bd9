// JPEG files held in memory into the public image record: 8-bit pixels,
// pixel-interleaved, in AV_RGB, AV_Gray or AV_CMYK, with the JFIF resolution,
// the embedded ICC profile and the EXIF facts.
#ifndef ZIRIDA_IMAGEIO_JPEG_DECODER_H
#define ZIRIDA_IMAGEIO_JPEG_DECODER_H

#include <cstddef>  // jpeglib.h needs size_t and FILE declared first
#include <cstdio>

#include <jpeglib.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>

#include "imageio/load_image.h"

// 0, or -8 (size, allocation), -9 (no complete header), -10 (decompression
// does not start), -11 (unsupported colour space), -12 (libjpeg error, line
// height) or the layout conversion's result. The message goes to the codec.
int32_t LoadImageFile_IJG(CAE_LoadJPG& codec, const unsigned char* data, uint64_t size, AV_Image& img);

// Reassembles an ICC profile split over APP2 "ICC_PROFILE" markers. True with
// a malloc'ed profile; false (nothing allocated) when the set is absent,
// inconsistent or incomplete.
bool ReadJpegIccProfile(jpeg_saved_marker_ptr markers, unsigned char*& profile, uint32_t& length);

#endif
