#include "lut_apply.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <memory>
#include <new>
#include <opencv2/core/utility.hpp>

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

// Lines are looked up alone, so the image is cut into bands of lines that
// run in parallel under OpenCV's thread setting; the bytes do not depend on
// the number of bands.
int64_t BandCount(uint64_t height) {
    return std::max<int64_t>(1, std::min<int64_t>(cv::getNumThreads(), static_cast<int64_t>(height / 16)));
}

template <class Lines>
void ForEachBand(uint64_t height, int64_t bands, const Lines& lines) {
    auto run = [&](int64_t band) {
        lines(band, height * uint64_t(band) / uint64_t(bands), height * uint64_t(band + 1) / uint64_t(bands));
    };
    if (bands == 1) {
        run(0);
        return;
    }
    cv::parallel_for_(cv::Range(0, static_cast<int>(bands)), [&](const cv::Range& range) {
        for (int b = range.start; b < range.end; ++b) run(b);
    });
}

void LookupChannelRows(const uint8_t* table, const AE_Image& src, AE_Image& dst, ChannelRows rows,
                       int32_t width) {
    ForEachBand(src.height, BandCount(src.height), [&](int64_t, uint64_t from, uint64_t to) {
        for (uint64_t y = from; y < to; ++y) {
            const uint8_t* s = src.data + y * rows.lineStep;
            uint8_t* d = dst.data + y * rows.lineStep;
            const uint8_t* in[3] = {s, s + rows.channelStep, s + 2 * rows.channelStep};
            uint8_t* out[3] = {d, d + rows.channelStep, d + 2 * rows.channelStep};
            LookupLutRow(table, in, out, 1, width);
        }
    });
}

// Pixel-interleaved lines are split into three channel rows first, in a
// 16-byte-aligned work line of three rows of the width rounded up to 16,
// one work line a band.
int32_t LookupPixels(const uint8_t* table, const AE_Image& src, AE_Image& dst, int32_t width) {
    const int32_t placement = AE_Image::AlphaPlacement(src.colorOrder);
    const int32_t pixelBytes = placement != 0 ? 4 : 3;
    const int32_t first = placement == 2 ? 1 : 0;  // alpha byte first: channels at bytes 1..3
    if (src.bytesPerLine < static_cast<uint64_t>(width) * pixelBytes) return -1;
    const int32_t rowBytes = RoundUpTo16(width);
    if (rowBytes < 0) return -1;
    const int64_t bands = BandCount(src.height);
    const size_t lineBytes = 3 * static_cast<size_t>(rowBytes);
    std::unique_ptr<uint8_t[]> work(new (std::nothrow) uint8_t[lineBytes * static_cast<size_t>(bands)]);
    if (!work) return -1;
    ForEachBand(src.height, bands, [&](int64_t band, uint64_t from, uint64_t to) {
        uint8_t* const line = work.get() + lineBytes * static_cast<size_t>(band);
        uint8_t* row[3] = {line, line + rowBytes, line + 2 * static_cast<size_t>(rowBytes)};
        const uint8_t* in[3] = {row[0], row[1], row[2]};
        for (uint64_t y = from; y < to; ++y) {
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
    });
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
