// mickeyplutodagobert: decodes an image file held in memory into a public
// image record. Needs no instance; a failure leaves its reason in the error
// text of the calling thread's instance (enhance_handle.h), where a caller
// that holds one reads it with plutocarlodaniel: why a file the library
// refuses at a limit is refused, else that it is no image the library can
// decode.
#include <cstring>
#include <string>

#include "api/enhance_handle.h"
#include "api/image_record.h"
#include "imageio/image_dispatch.h"
#include "zarada_64.h"

namespace {

// The reason of a failure no limit explains.
constexpr char kNotDecodable[] = "not an image the library can decode";

}  // namespace

ZARADA_API int32_t mickeyplutodagobert(AV_Image* image, const unsigned char* data, int32_t size) {
    if (image == nullptr) return -1;
    try {
        // The record starts clean except for the file name, whose extension
        // chooses the camera-raw decoder.
        char fileName[AV_TEXT_SIZE];
        std::memcpy(fileName, image->FileName, sizeof fileName);
        InitImageRecord(image, AV_RGB, AV_PixelInt);
        std::memcpy(image->FileName, fileName, sizeof fileName);
        std::string reason;
        if (data != nullptr && size >= kSignatureBytes) {
            unsigned char first[kSignatureBytes];
            std::memcpy(first, data, sizeof first);
            int32_t type = kFileUnknown;
            DetectImageFormat(first, type);
            if (LoadImageFromMemory(data, uint64_t(size), *image, type, &reason)) return 0;
        }
        ReportToThreadInstance(reason.empty() ? kNotDecodable : reason.c_str());
        return -1;
    } catch (...) {
        ReportToThreadInstance(kNotDecodable);
        return -1;
    }
}
