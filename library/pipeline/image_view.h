// A light description of one buffer of an engine image (its pixels, its
// alpha plane or its residual buffer) and where each channel's samples lie,
// so that crop, nearest neighbour and resampling treat all three alike.
#pragma once

#include <cstdint>

#include "engine_image.h"
#include "image_buffers.h"

struct ImageView {
    uint8_t* data = nullptr;
    int64_t width = 0;
    int64_t height = 0;
    int64_t bytesPerLine = 0;
    int32_t colorOrder = AV_RGB;
    int32_t interleave = AV_PixelInt;
    int32_t alphaMode = 0;  // 1: the alpha byte of a four-byte order is a channel

    // Lines or planes per image row of line- and plane-interleaved data.
    int32_t Planes() const { return colorOrder == AV_Gray ? 1 : (colorOrder == AV_CMYK ? 4 : 3); }
    // Distance between two samples of one channel along a row.
    int32_t Step() const {
        return interleave == AV_PixelInt ? static_cast<int32_t>(InterleavedPixelBytes(colorOrder)) : 1;
    }
    // First sample of `channel` (a byte index in a pixel, or a line or plane)
    // in row y.
    uint8_t* Row(int64_t y, int32_t channel) const {
        if (interleave == AV_PixelInt) return data + y * bytesPerLine + channel;
        if (interleave == AV_LineInt) return data + (y * Planes() + channel) * bytesPerLine;
        return data + (channel * height + y) * bytesPerLine;
    }
    // Image rows of bytes that hold the whole buffer (every line of every
    // plane).
    int64_t Lines() const { return interleave == AV_PixelInt ? height : height * Planes(); }
};

inline ImageView PixelsOf(const AE_Image& img) {
    return ImageView{img.data,
                     static_cast<int64_t>(img.width),
                     static_cast<int64_t>(img.height),
                     static_cast<int64_t>(img.bytesPerLine),
                     img.colorOrder,
                     img.interleave,
                     img.alphaMode == 1 ? 1 : 0};
}

inline bool HasAlphaPlane(const AE_Image& img) { return img.alphaMode == 2 && img.alphaData != nullptr; }

// The alpha plane as a grey plane-interleaved image (bytes per line = width).
inline ImageView AlphaOf(const AE_Image& img) {
    return ImageView{img.alphaData,
                     static_cast<int64_t>(img.width),
                     static_cast<int64_t>(img.height),
                     static_cast<int64_t>(img.width),
                     AV_Gray,
                     AV_PlaneInt,
                     0};
}

inline bool HasResidual(const AE_Image& img) { return img.workLine != nullptr && img.workSize > 0; }

// The residual buffer in its own colour order and bytes per line. Every
// byte of a four-byte residual is a channel: the residual adds to all of
// them.
inline ImageView ResidualOf(const AE_Image& img) {
    return ImageView{img.workLine,
                     static_cast<int64_t>(img.width),
                     static_cast<int64_t>(img.height),
                     static_cast<int64_t>(img.workBytesPerLine),
                     img.workColorOrder,
                     img.interleave,
                     1};
}
