#include "imageio/webp_decoder.h"

#include <webp/decode.h>

namespace {
constexpr int32_t kWebpFailed = -21;
}

int32_t LoadWebpFromMemory(CAE_LoadWEBP& codec, const unsigned char* data, uint64_t size, AV_Image& img) {
    int width = 0, height = 0;
    if (data == nullptr || !WebPGetInfo(data, size_t(size), &width, &height)) return kWebpFailed;
    const int32_t result = AllocateMemory(codec, img, width, height, AV_PixelInt, AV_RGB, false);
    if (result != 0) return result;
    const size_t bufferSize = size_t(height) * size_t(img.BytesPerLine);
    if (WebPDecodeRGBInto(data, size_t(size), img.Data, bufferSize, img.BytesPerLine) == nullptr)
        return kWebpFailed;
    return 0;
}
