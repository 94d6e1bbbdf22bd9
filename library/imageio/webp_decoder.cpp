/*
 * Decodes a WebP image held in memory into the record as 8-bit RGB. The header gives the size, the
 * codec reserves the decode's memory, the record is allocated, and libwebp decodes straight into
 * the record's lines.
 */
#include "imageio/webp_decoder.h"

#include <webp/decode.h>

namespace {
constexpr int32_t kWebpFailed = -21;
}

int32_t LoadWebpFromMemory(CAE_LoadWEBP& codec, const unsigned char* data, uint64_t size, AV_Image& img) {
    int width = 0, height = 0;
    if (data == nullptr || !WebPGetInfo(data, size_t(size), &width, &height)) return kWebpFailed;
    // A lossless image is decoded whole into libwebp's own ARGB buffer before
    // it reaches the record: both count against the decode's cap.
    codec.m_declaredWidth = width;
    codec.m_declaredHeight = height;
    WebPBitstreamFeatures features;
    const bool lossless =
        WebPGetFeatures(data, size_t(size), &features) == VP8_STATUS_OK && features.format == 2;
    // A format of 2 is lossless, so a 100 x 50 lossless image reserves the RGB buffer plus 20000
    // bytes, while a lossy one reserves only the RGB buffer.
    const int32_t reserved = codec.ReserveDecodeBytes(SaturatingSum(
        {PixelBufferBytes(width, height, 3), lossless ? 4 * uint64_t(width) * uint64_t(height) : 0}));
    if (reserved != 0) return reserved;
    const int32_t result = AllocateMemory(codec, img, width, height, AV_PixelInt, AV_RGB, false);
    if (result != 0) return result;
    // Covers every line at the record's stride, so libwebp writes into padded rows.
    const size_t bufferSize = size_t(height) * size_t(img.BytesPerLine);
    if (WebPDecodeRGBInto(data, size_t(size), img.Data, bufferSize, img.BytesPerLine) == nullptr)
        return kWebpFailed;
    return 0;
}
