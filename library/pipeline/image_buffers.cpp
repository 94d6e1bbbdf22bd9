/*
 * Allocates and frees the pixel, alpha and residual buffers of engine images, joins single-channel
 * lines into pixels and copies descriptive attributes. Rows are padded to multiples of 16 bytes.
 * alphaMode 1 marks an alpha byte inside the pixels and 2 marks a separate plane that is freed
 * here with std::free. The residual block is held in workAllocation, while workLine may point up
 * to 15 bytes into it.
 */
#include "image_buffers.h"

#include <cstdlib>
#include <cstring>

#include "analysis/aligned_memory.h"
#include "engine_image.h"
#include "imageio/frame_memory.h"

namespace {

constexpr uint64_t kAlign = 16;
constexpr int32_t kResidualFailed = -4;

uint64_t PadTo16(uint64_t bytes) { return (bytes + kAlign - 1) / kAlign * kAlign; }

bool FourByteOrder(int32_t order) { return order == AV_CMYK || AE_Image::AlphaPlacement(order) != 0; }

}  // namespace

uint32_t InterleavedPixelBytes(int32_t colorOrder) {
    if (colorOrder == AV_Gray) return 1;
    return FourByteOrder(colorOrder) ? 4 : 3;
}

void InterleaveThreePlanes(uint8_t* destination, const uint8_t* const lines[3], int32_t count,
                           int32_t layout) {
    const int step = layout == 0 ? 3 : 4;
    // Layout 2 skips the leading byte of each four-byte pixel; that byte keeps its value.
    uint8_t* out = destination + (layout == 2 ? 1 : 0);
    for (int32_t i = 0; i < count; ++i, out += step) {
        out[0] = lines[0][i];
        out[1] = lines[1][i];
        out[2] = lines[2][i];
    }
}

void InterleaveFourPlanes(uint8_t* destination, const uint8_t* const lines[4], int32_t count) {
    for (int32_t i = 0; i < count; ++i, destination += 4) {
        for (int k = 0; k < 4; ++k) destination[k] = lines[k][i];
    }
}

int32_t AllocateImagePixels(AE_Image& img, int32_t width, int32_t height, int32_t colorOrder,
                            int32_t interleave, bool withAlpha) {
    // Sizes of zero or below count as 0, which gives size 0 and the -1 return. Example: width 10
    // in a three-byte order gives 30 bytes, padded to 32 per line, when pixel-interleaved;
    // otherwise it gives 16 bytes per line times three channels per row.
    const uint64_t w = width > 0 ? uint64_t(width) : 0, h = height > 0 ? uint64_t(height) : 0;
    uint64_t bpl, size;
    if (interleave == AV_PixelInt) {
        bpl = PadTo16(w * InterleavedPixelBytes(colorOrder));
        size = bpl * h;
    } else {
        bpl = PadTo16(w);
        size = bpl * h * (colorOrder == AV_CMYK ? 4 : (colorOrder == AV_Gray ? 1 : 3));
    }
    // Only a mode-2 plane is a separate allocation, so only that one is freed before the pixels
    // are dealt with.
    if (img.alphaData != nullptr && img.alphaMode == 2) std::free(img.alphaData);
    img.alphaData = nullptr;
    img.alphaMode = 0;
    // An owned block of exactly the new size is kept as it is, contents included; only its
    // description changes.
    const bool reuse = img.ownsData != 0 && img.data != nullptr && uint64_t(img.dataSize) == size;
    if (!reuse) {
        img.Release();
        void* block = size > 0 && size <= kMaxEngineImageBytes ? AllocateAligned(size_t(size)) : nullptr;
        if (block == nullptr) {
            img.width = img.height = img.bytesPerLine = 0;
            img.dataSize = 0;
            return -1;
        }
        img.data = static_cast<uint8_t*>(block);
        img.ownsData = 1;
    }
    img.width = w;
    img.height = h;
    img.bytesPerLine = bpl;
    img.colorOrder = colorOrder;
    img.interleave = interleave;
    img.dataSize = int32_t(size < uint64_t(INT32_MAX) ? size : uint64_t(INT32_MAX));
    if (withAlpha) {
        if (AE_Image::AlphaPlacement(colorOrder) != 0) {
            img.alphaMode = 1;
        } else {
            // The plane is width bytes per line with no padding, as AlphaOf reads it. If this
            // allocation fails, the pixels stay allocated.
            img.alphaData = static_cast<uint8_t*>(AllocateAligned(size_t(w * h)));
            if (img.alphaData == nullptr) return -2;
            img.alphaMode = 2;
        }
    }
    return 0;
}

void FreeResidualBuffer(AE_Image& img) {
    // workAllocation is the block that was allocated; workLine may lie inside it at an offset.
    std::free(img.workAllocation);
    img.workLine = nullptr;
    img.workAllocation = nullptr;
    img.workSize = 0;
    img.workBytesPerLine = 0;
}

void FreeImagePixels(AE_Image& img) {
    img.Release();
    if (img.alphaData != nullptr && img.alphaMode == 2) std::free(img.alphaData);
    img.alphaData = nullptr;
    img.alphaMode = 0;
    FreeResidualBuffer(img);
    img.width = img.height = img.bytesPerLine = 0;
    img.dataSize = 0;
}

void CopyImageAttributes(const AE_Image& from, AE_Image& to) {
    to.exif = from.exif;
    to.infoReserved = from.infoReserved;
    to.sharpeningScale = from.sharpeningScale;
    std::memcpy(to.fileName, from.fileName, sizeof to.fileName);
    to.doneMask = from.doneMask;
    to.pendingSteps = from.pendingSteps;
    to.resolutionUnit = from.resolutionUnit;
    to.resolutionX = from.resolutionX;
    to.resolutionY = from.resolutionY;
    to.fileFormat = from.fileFormat;
}

int32_t EnsureAlignedBuffer(AE_Image& img, int32_t colorOrder) {
    const bool planar = img.interleave != AV_PixelInt;
    uint64_t bpl = img.bytesPerLine;
    // Line- and plane-interleaved data holds three lines per image row, hence the factor 3.
    uint64_t size = img.data == nullptr ? 0 : bpl * img.height * (planar ? 3 : 1);
    if (FourByteOrder(colorOrder)) {
        if (planar) {
            FreeResidualBuffer(img);
            return kResidualFailed;
        }
        if (bpl < 4 * img.width) {
            // Keep the image's line offset modulo 16 so that residual and
            // pixel lines stay equally aligned.
            const uint64_t need = 4 * img.width, remainder = bpl % kAlign;
            // Example: width 10 with 36 bytes per line (remainder 4) needs 40 bytes, so bpl
            // becomes (40 - 4 + 15) / 16 x 16 + 4 = 52.
            bpl = (need - remainder + kAlign - 1) / kAlign * kAlign + remainder;
            size = bpl * img.height;
        }
    }
    const uint64_t misalignment = reinterpret_cast<uintptr_t>(img.data) % kAlign;
    size += misalignment;
    if (size > uint64_t(INT32_MAX) - kAlign) {
        FreeResidualBuffer(img);
        return kResidualFailed;
    }
    // A block of the same size whose first line already has the right offset modulo 16 is kept,
    // and only its bytes per line are updated.
    if (img.workAllocation != nullptr && uint64_t(img.workSize) == size &&
        reinterpret_cast<uintptr_t>(img.workLine) % kAlign == misalignment) {
        img.workBytesPerLine = int32_t(bpl);
        return 0;
    }
    FreeResidualBuffer(img);
    // The residual is freed with std::free wherever it ends up; the extra
    // block makes room for the offset of the first line.
    uint8_t* block = static_cast<uint8_t*>(AllocateFrame(size_t(size + kAlign)));
    if (block == nullptr) return kResidualFailed;
    const uint64_t have = reinterpret_cast<uintptr_t>(block) % kAlign;
    img.workAllocation = block;
    // Example: a block at 8 mod 16 and pixels at 4 mod 16 give an offset of (4 + 16 - 8) % 16 =
    // 12, which puts workLine at 4 mod 16. The offset is at most 15, so it stays within the 16
    // extra bytes.
    img.workLine = block + (misalignment + kAlign - have) % kAlign;
    img.workSize = int32_t(size);
    img.workBytesPerLine = int32_t(bpl);
    img.workColorOrder = colorOrder;
    return 0;
}
