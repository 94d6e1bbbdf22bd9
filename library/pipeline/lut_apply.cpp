#include "lut_apply.h"

#include <cstdint>
#include <cstring>
#include <memory>
#include <new>

#include "analysis/aligned_memory.h"
#include "engine_image.h"
#include "enhance_core.h"
#include "lut_apply_kernels.h"

namespace {

// Layout of one channel row: channel n of line y starts at
// data + y * lineStep + n * channelStep.
struct ChannelRows {
    uint64_t lineStep;
    uint64_t channelStep;
};

void LookupChannelRows(const uint8_t* table, const AE_Image& src, AE_Image& dst, ChannelRows rows,
                       int32_t width) {
    for (uint64_t y = 0; y < src.height; ++y) {
        const uint8_t* s = src.data + y * rows.lineStep;
        uint8_t* d = dst.data + y * rows.lineStep;
        const uint8_t* in[3] = {s, s + rows.channelStep, s + 2 * rows.channelStep};
        uint8_t* out[3] = {d, d + rows.channelStep, d + 2 * rows.channelStep};
        LookupLutRow(table, in, out, 1, width);
    }
}

// Pixel-interleaved lines are split into three channel rows first, in a
// 16-byte-aligned work line of three rows of the width rounded up to 16.
int32_t LookupPixels(const uint8_t* table, const AE_Image& src, AE_Image& dst, int32_t width) {
    const int32_t placement = AE_Image::AlphaPlacement(src.colorOrder);
    const int32_t pixelBytes = placement != 0 ? 4 : 3;
    const int32_t first = placement == 2 ? 1 : 0;  // alpha byte first: channels at bytes 1..3
    if (src.bytesPerLine < static_cast<uint64_t>(width) * pixelBytes) return -1;
    const int32_t rowBytes = RoundUpTo16(width);
    if (rowBytes < 0) return -1;
    std::unique_ptr<uint8_t[]> work(new (std::nothrow) uint8_t[3 * static_cast<size_t>(rowBytes)]);
    if (!work) return -1;
    uint8_t* row[3] = {work.get(), work.get() + rowBytes, work.get() + 2 * static_cast<size_t>(rowBytes)};
    const uint8_t* in[3] = {row[0], row[1], row[2]};
    for (uint64_t y = 0; y < src.height; ++y) {
        const uint8_t* s = src.data + y * src.bytesPerLine + first;
        for (int32_t x = 0; x < width; ++x, s += pixelBytes) {
            row[0][x] = s[0];
            row[1][x] = s[1];
            row[2][x] = s[2];
        }
        uint8_t* d = dst.data + y * dst.bytesPerLine + first;
        uint8_t* out[3] = {d, d + 1, d + 2};
        LookupLutRow(table, in, out, pixelBytes, width);
    }
    return 0;
}

}  // namespace

int32_t ApplyLutToImage(const CAE_EnhanceCore& core, const AE_Image& src, AE_Image& dst,
                        const uint8_t* table) {
    if (src.width != dst.width || src.height != dst.height || src.bytesPerLine != dst.bytesPerLine) return -1;
    if (src.width == 0 || src.height == 0) return 0;
    // The kernels count pixels and bytes of a line in 32 bits.
    if (src.data == nullptr || dst.data == nullptr || table == nullptr || src.width > INT32_MAX / 4)
        return -1;
    const int32_t width = static_cast<int32_t>(src.width);
    const uint64_t bpl = src.bytesPerLine;

    switch (core.interleave) {
        case AV_LineInt:
            if (bpl < src.width) return -1;
            LookupChannelRows(table, src, dst, ChannelRows{3 * bpl, bpl}, width);
            return 0;
        case AV_PlaneInt:
            if (bpl < src.width) return -1;
            LookupChannelRows(table, src, dst, ChannelRows{bpl, src.height * bpl}, width);
            return 0;
        default:
            return LookupPixels(table, src, dst, width);
    }
}
