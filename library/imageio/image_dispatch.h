// Recognises the format of an image file held in memory from its first
// bytes and runs the decoder for it in a codec object made for the call.
#ifndef ZIRIDA_IMAGEIO_IMAGE_DISPATCH_H
#define ZIRIDA_IMAGEIO_IMAGE_DISPATCH_H

#include <cstdint>
#include <string>

#include "zarada_64.h"

// Format types of DetectImageFormat.
enum ImageFileType : int32_t {
    kFileUnknown = 0,  // camera raw when the extension says so
    kFileJpeg = 1,
    kFileTiff = 2,  // "II*" or "MM\0*"
    kFilePng = 3,
    kFileBmp = 4,  // recognised, never decoded
    kFileRiff = 5  // WebP
};

constexpr int kSignatureBytes = 8;

// Type of the data from its first kSignatureBytes bytes. Always true.
bool DetectImageFormat(const unsigned char* first8, int32_t& type);

// Extension of a record's file name: from the last '.' to the end when that
// is at most 5 characters, else empty. Reads at most AV_TEXT_SIZE bytes.
std::string FileNameExtension(const char* fileName);
// Whether the extension (dot included, any case) names a camera-raw format.
bool IsCameraRawExtension(const std::string& extension);

// Runs the decoder for `type` (camera raw by extension, also as fallback
// after a failed decode) into the record initialised by the caller. True
// when a decoder succeeded. When one was refused at a limit of the decode
// (CAE_LoadImage::LimitReason), its reason goes to `limitReason` if given.
bool LoadImageFromMemory(const unsigned char* data, uint64_t size, AV_Image& img, int32_t type,
                         std::string* limitReason = nullptr);

#endif
