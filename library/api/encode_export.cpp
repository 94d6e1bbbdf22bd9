// goofymickeydagobert: encodes an image record into a JPEG, TIFF or PNG file
// held in memory. Needs no instance.
#include <cstdlib>

#include "imageio/image_encoders.h"
#include "zarada_64.h"

ZARADA_API int32_t goofymickeydagobert(AV_Image* image, unsigned char** buffer, int32_t* size,
                                       int32_t format) {
    if (image == nullptr || buffer == nullptr || size == nullptr) return -1;
    try {
        // JPEG and PNG overwrite the pointer; TIFF refuses one that is not null.
        unsigned char* encoded = *buffer;
        uint64_t length = 0;
        if (!SaveImageToMemory(encoded, length, *image, format)) return -1;
        if (length > static_cast<uint64_t>(INT32_MAX)) {
            std::free(encoded);
            return -1;
        }
        *buffer = encoded;
        *size = static_cast<int32_t>(length);
        return 0;
    } catch (...) {
        return -1;
    }
}
