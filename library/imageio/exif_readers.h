// The EXIF facts of a decoded file: the JPEG reader parses the APP1 "Exif"
// markers into the codec object's tag store, the TIFF reader asks libtiff.
#ifndef ZIRIDA_IMAGEIO_EXIF_READERS_H
#define ZIRIDA_IMAGEIO_EXIF_READERS_H

#include <cstddef>  // jpeglib.h needs size_t and FILE declared first
#include <cstdio>

#include <jpeglib.h>

#include <tiffio.h>

#include <cstddef>
#include <cstdio>

#include "imageio/exif_tag_store.h"
#include "zarada_64.h"

class CAE_LoadJPG;
class CAE_LoadImage;

// Text that marks a file written by this library (compared without regard
// to case at the start of the Software tag, a COM marker or the TIFF
// ImageDescription).
constexpr char kProcessedMark[] = "ZIRIDA";
bool BeginsWithProcessedMark(const char* text, size_t length);

// Parses every APP1 EXIF marker of the list into the store and fills the
// facts of `info` (fields the file does not carry stay as they are). The
// markers must stay alive while the store is used.
void ReadExifMarkers(ExifTagStore& store, jpeg_saved_marker_ptr markers, AV_ImageInfo& info);

// The JPEG reader on the markers kept by the codec object's decompression
// object. Always 0.
int ReadJpegExifInfo(CAE_LoadJPG& codec, AV_ImageInfo* info);

// The TIFF reader: the processed mark from the current directory's
// ImageDescription, then the facts of the EXIF directory, and the current
// directory's Orientation when the EXIF directory has none. Leaves libtiff
// on the EXIF directory when there is one.
void ReadTiffExifInfo(CAE_LoadImage& codec, AV_ImageInfo* info, TIFF* tif);

#endif
