// Reading JPEG, PNG and TIFF files into a public image record. The decoding
// is the enhancement library's; what the viewer adds is reading from a file,
// trying the three formats in a fixed order whatever the extension, the
// codes and texts it reports, and keeping the markers of the last JPEG read
// in the context for the JPEG writer.
//
// Paths are UTF-16. Every reader returns 0 or a negative code with the text
// in the context's error text, and leaves an image of 8-bit samples in the
// context's colour order and interleave (or grey, CMYK, Lab) with its ICC
// input profile, resolution, source format, EXIF facts and already-processed
// mark.
#pragma once

#include <cstdint>

#include "viewer/driver/image_file_context.h"
#include "zarada_64.h"

namespace viewer {

// Tries JPEG, PNG, then TIFF. -3 missing file, -4 empty file; when all three
// fail, the code and text of the reader the extension names (".jpg",
// "jpeg", ".png"; any other ending the TIFF reader's). Stores the file size on
// success and the UTF-8 path in the record's file name on every return.
int32_t LoadImageFile(ImageFileContext& context, const char16_t* path, AV_Image& img);

// -5 cannot open; -10 no JPEG signature (no text) or decompression did not
// start; -9 header; -11 colour space; -12 decoding fault, corrupt or
// truncated data; -8 memory.
int32_t LoadImageFile_IJG(ImageFileContext& context, const char16_t* path, AV_Image& img);
// -5 cannot open; -15 every other failure.
int32_t LoadImageFile_PNG(ImageFileContext& context, const char16_t* path, AV_Image& img);
// -5 cannot open; -13 unsupported kind of image; -14 missing tag, unreadable
// data; -8 memory.
int32_t LoadImageFile_TIFF(ImageFileContext& context, const char16_t* path, AV_Image& img);

}  // namespace viewer
