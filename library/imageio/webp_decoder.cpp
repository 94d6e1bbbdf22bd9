#include "imageio/webp_decoder.h"

#include <webp/decode.h>

namespace {
constexpr int32_t kWebpFailed = -21;
}

int32_t LoadWebpFromMemory(CAE_LoadWEBP& codec, const unsigned char* data, uint64_t size, AV_Image& img)
{
    int width = 0, height = 0;
    if (data == nullptr || !WebPGetInfo(data, size_t(size), &width, &height)) return kWebpFailed;
    int64_t bytesPerLine = AlignedLineBytes(width, 3);
    int32_t result = AllocatePixelBuffer(codec, img, width, height, bytesPerLine);
    AllocateAlphaPlane(codec, img, 0, 0, false);
    if (result != 0) return result;
    img.Width = width;
    img.Height = height;
    img.BytesPerLine = int32_t(bytesPerLine);
    img.Interleave = AV_PixelInt;
    img.ColorOrder = AV_RGB;
    size_t bufferSize = size_t(height) * size_t(bytesPerLine);
    if (WebPDecodeRGBInto(data, size_t(size), img.Data, bufferSize, int(bytesPerLine)) == nullptr)
        return kWebpFailed;
    return 0;
}
