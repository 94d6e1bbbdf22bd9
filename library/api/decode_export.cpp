// mickeyplutodagobert: decodes an image file held in memory into a public
// image record. Needs no instance.
#include <cstring>

#include "api/image_record.h"
#include "imageio/image_dispatch.h"
#include "zarada_64.h"

ZARADA_API int32_t mickeyplutodagobert(AV_Image* image, const unsigned char* data, int32_t size) {
    if (image == nullptr) return -1;
    try {
        // The record starts clean except for the file name, whose extension
        // chooses the camera-raw decoder.
        char fileName[AV_TEXT_SIZE];
        std::memcpy(fileName, image->FileName, sizeof fileName);
        InitImageRecord(image, AV_RGB, AV_PixelInt);
        std::memcpy(image->FileName, fileName, sizeof fileName);
        if (data == nullptr || size < kSignatureBytes) return -1;
        unsigned char first[kSignatureBytes];
        std::memcpy(first, data, sizeof first);
        int32_t type = kFileUnknown;
        DetectImageFormat(first, type);
        return LoadImageFromMemory(data, uint64_t(size), *image, type) ? 0 : -1;
    } catch (...) {
        return -1;
    }
}
