// Layout conversions of AV_Image. All four conversions share one validation,
// one allocation and one copy: a layout is described by the distance between
// two lines, two pixels and two channels of the same image, and a conversion
// splits or joins the pixels of each line between two such descriptions.
#include "imageio/pixel_layout.h"

#include <cstdlib>
#include <cstring>
#include <limits>

#include "imageio/frame_memory.h"

namespace {

constexpr int32_t kConversionFailed = AV_ErrDataMissing;  // -8

bool IsAlphaOrder(int32_t order) { return order >= AV_BGRA && order <= AV_ARGB; }

// Channels as the conversions count them: 4 for CMYK, 3 for every order but
// grey, 0 for grey (refused).
int64_t ConversionChannels(int32_t order) {
    if (order == AV_Gray) return 0;
    return order == AV_CMYK ? 4 : 3;
}

// Distance in bytes between neighbouring lines, pixels and channels.
struct Strides {
    int64_t line;
    int64_t pixel;
    int64_t channel;
};

Strides LayoutStrides(int32_t interleave, int64_t bytesPerLine, int64_t height, int64_t channels) {
    switch (interleave) {
        case AV_PixelInt:
            return {bytesPerLine, channels, 1};
        case AV_LineInt:
            return {channels * bytesPerLine, 1, bytesPerLine};
        default:
            return {bytesPerLine, 1, height * bytesPerLine};
    }
}

// Bytes per line of one plane line in the given target interleave.
int64_t TargetBytesPerLine(int32_t interleave, int64_t width, int64_t oldBytesPerLine, int64_t channels) {
    switch (interleave) {
        case AV_PixelInt:
            return channels * oldBytesPerLine;
        case AV_LineInt:
            return width;
        default:
            return (width + 7) / 8 * 8;
    }
}

bool CheckedMul(int64_t a, int64_t b, int64_t& out) { return !__builtin_mul_overflow(a, b, &out); }

// One image line: the samples of `Ch` channels lying together (pixel side)
// against one run of samples per channel (line or plane side).
template <int Ch>
void SplitLine(const uint8_t* pixels, uint8_t* const channels[], int64_t width) {
    for (int64_t x = 0; x < width; ++x)
        for (int c = 0; c < Ch; ++c) channels[c][x] = pixels[x * Ch + c];
}

template <int Ch>
void JoinLine(const uint8_t* const channels[], uint8_t* pixels, int64_t width) {
    for (int64_t x = 0; x < width; ++x)
        for (int c = 0; c < Ch; ++c) pixels[x * Ch + c] = channels[c][x];
}

// Copies every sample from layout s to layout d; exactly one of the two is
// pixel-interleaved.
template <int Ch>
void CopySamples(const uint8_t* src, const Strides& s, uint8_t* dst, const Strides& d, int64_t width,
                 int64_t height) {
    const bool toPixels = d.pixel == Ch;
    for (int64_t y = 0; y < height; ++y) {
        const uint8_t* in = src + y * s.line;
        uint8_t* out = dst + y * d.line;
        if (toPixels) {
            const uint8_t* channels[Ch];
            for (int c = 0; c < Ch; ++c) channels[c] = in + c * s.channel;
            JoinLine<Ch>(channels, out, width);
        } else {
            uint8_t* channels[Ch];
            for (int c = 0; c < Ch; ++c) channels[c] = out + c * d.channel;
            SplitLine<Ch>(in, channels, width);
        }
    }
}

void CopySamples(const uint8_t* src, const Strides& s, uint8_t* dst, const Strides& d, int64_t width,
                 int64_t height, int64_t channels) {
    if (channels == 4)
        CopySamples<4>(src, s, dst, d, width, height);
    else
        CopySamples<3>(src, s, dst, d, width, height);
}

// Moves img from interleave `from` to interleave `to`. `name` is the name of
// the public operation, used in its messages.
int32_t ConvertInterleave(AV_Image& img, const char* name, int32_t from, int32_t to, std::string& message) {
    const std::string op(name);
    if (img.Interleave != from) {
        message = "Wrong interleave for " + op + ". ";
        return kConversionFailed;
    }
    const int64_t channels = ConversionChannels(img.ColorOrder);
    if (channels == 0) {
        message = op + " implementation for AV_Gray colororder still open. ";
        return kConversionFailed;
    }
    if (IsAlphaOrder(img.ColorOrder)) {
        // Alpha orders exist only pixel-interleaved; three-channel
        // arithmetic on them would scramble the pixels.
        message = op + " does not support alpha colororders. ";
        return kConversionFailed;
    }
    const int64_t width = img.Width;
    const int64_t height = img.Height;
    const int64_t oldBpl = img.BytesPerLine;
    if (width < 1 || height < 1 || oldBpl < 1) {
        message = op + " implementation for AV_Gray colororder still open. ";
        return kConversionFailed;
    }
    const int64_t sourceLineBytes = from == AV_PixelInt ? width * channels : width;
    if (img.Data == nullptr || oldBpl < sourceLineBytes) {
        message = "Image data missing or bytes per line too small in " + op + ". ";
        return kConversionFailed;
    }

    const int64_t newBpl = TargetBytesPerLine(to, width, oldBpl, channels);
    const int64_t lineBytes = to == AV_PixelInt ? newBpl : channels * newBpl;
    int64_t size = 0;
    uint8_t* fresh = nullptr;
    if (newBpl <= std::numeric_limits<int32_t>::max() && CheckedMul(lineBytes, height, size) &&
        static_cast<uint64_t>(size) <= std::numeric_limits<size_t>::max()) {
        fresh = static_cast<uint8_t*>(AllocateFrame(static_cast<size_t>(size)));
    }
    if (fresh == nullptr) {
        message = "Memory allocation error in " + op + ". ";
        return kConversionFailed;
    }

    CopySamples(img.Data, LayoutStrides(from, oldBpl, height, channels), fresh,
                LayoutStrides(to, newBpl, height, channels), width, height, channels);
    std::free(img.Data);
    img.Data = fresh;
    img.BytesPerLine = static_cast<int32_t>(newBpl);
    img.Interleave = to;
    return 0;
}

// Red/blue partner of an RGB-family order, or -1.
int32_t RedBluePartner(int32_t order) {
    switch (order) {
        case AV_BGR:
            return AV_RGB;
        case AV_RGB:
            return AV_BGR;
        case AV_BGRA:
            return AV_RGBA;
        case AV_RGBA:
            return AV_BGRA;
        case AV_ABGR:
            return AV_ARGB;
        case AV_ARGB:
            return AV_ABGR;
        default:
            return -1;
    }
}

// True when the pixel-interleaved buffer of img can be walked safely.
bool PixelBufferUsable(const AV_Image& img) {
    if (img.Data == nullptr || img.Width < 1 || img.Height < 1) return false;
    return static_cast<int64_t>(img.BytesPerLine) >=
           static_cast<int64_t>(img.Width) * LayoutChannelCount(img.ColorOrder);
}

}  // namespace

int LayoutChannelCount(int32_t colorOrder) {
    if (colorOrder == AV_CMYK || IsAlphaOrder(colorOrder)) return 4;
    return colorOrder == AV_Gray ? 1 : 3;
}

int32_t LineToPixelInt(AV_Image& img, std::string& message) {
    return ConvertInterleave(img, "LineToPixelInt", AV_LineInt, AV_PixelInt, message);
}

int32_t PlaneToPixelInt(AV_Image& img, std::string& message) {
    return ConvertInterleave(img, "PlaneToPixelInt", AV_PlaneInt, AV_PixelInt, message);
}

int32_t PixelToLineInt(AV_Image& img, std::string& message) {
    return ConvertInterleave(img, "PixelToLineInt", AV_PixelInt, AV_LineInt, message);
}

int32_t PixelToPlaneInt(AV_Image& img, std::string& message) {
    return ConvertInterleave(img, "PixelToPlaneInt", AV_PixelInt, AV_PlaneInt, message);
}

void SwapRedBlue(AV_Image& img) {
    const int32_t partner = RedBluePartner(img.ColorOrder);
    if (partner < 0 || img.Interleave != AV_PixelInt || !PixelBufferUsable(img)) return;
    const int64_t stride = LayoutChannelCount(img.ColorOrder);
    const int64_t first = (img.ColorOrder == AV_ABGR || img.ColorOrder == AV_ARGB) ? 1 : 0;
    for (int64_t y = 0; y < img.Height; ++y) {
        uint8_t* p = img.Data + y * static_cast<int64_t>(img.BytesPerLine) + first;
        for (int64_t x = 0; x < img.Width; ++x, p += stride) {
            const uint8_t t = p[0];
            p[0] = p[2];
            p[2] = t;
        }
    }
    img.ColorOrder = partner;
}

int32_t ConvertToRequestedLayout(AV_Image& img, int32_t requestedOrder, int32_t requestedInterleave,
                                 std::string& message) {
    if (img.Interleave != AV_PixelInt || !PixelBufferUsable(img)) return -1;
    // Only a red-first image is exchanged: one that already has blue first
    // is in the order asked for.
    const int32_t order = img.ColorOrder;
    if (requestedOrder == AV_BGR && (order == AV_RGB || order == AV_RGBA || order == AV_ARGB))
        SwapRedBlue(img);
    if (requestedInterleave == AV_PixelInt) return 0;
    if (requestedInterleave == AV_LineInt) return PixelToLineInt(img, message);
    return PixelToPlaneInt(img, message);
}
