/*
 * Implements the codec object's shared services: a message text kept as wide characters (filled
 * from printf-style UTF-8 and read back as UTF-8), a per-decode byte budget under kMaxImageBytes
 * with a readable over-limit reason, and wrappers that run the pixel_layout conversions and copy
 * their message into the codec. It also holds the allocators for a record's pixel buffer and alpha
 * plane, and the libjpeg error manager, whose fatal errors longjmp back to the caller and whose
 * warnings are counted silently. A decoder reserves bytes first, then allocates. AllocateMemory
 * sizes the pixels before the alpha plane, so a failed pixel buffer leaves no alpha plane.
 */
#include "imageio/load_image.h"

#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include <jerror.h>

#include "imageio/frame_memory.h"
#include "imageio/pixel_layout.h"

namespace {

// Decodes UTF-8 into the wide message text; invalid bytes become U+FFFD.
void Utf8ToWide(const char* in, wchar_t* out, int capacity) {
    int n = 0;
    const auto* p = reinterpret_cast<const unsigned char*>(in);
    // Stops one character short of capacity so that the terminating zero always fits.
    while (*p && n < capacity - 1) {
        uint32_t c = *p;
        // The lead byte gives the count of continuation bytes. 0xxxxxxx gives 0, 110xxxxx gives 1,
        // 1110xxxx gives 2 and 11110xxx gives 3. A stray continuation byte or 11111xxx gives -1.
        // For example 0xC3 >> 5 is 6, so it has one extra byte.
        int extra = c < 0x80 ? 0 : (c >> 5) == 6 ? 1 : (c >> 4) == 14 ? 2 : (c >> 3) == 30 ? 3 : -1;
        if (extra < 0) {
            out[n++] = 0xFFFD;
            ++p;
            continue;
        }
        // Keeps only the payload bits of the lead byte: 0x1F, 0x0F or 0x07.
        if (extra > 0) c &= 0x3F >> extra;
        ++p;
        int i = 0;
        // A non-continuation byte ends the loop without being consumed. A cut-short sequence
        // therefore becomes one U+FFFD, and the next byte is decoded afresh. For C3 A9: c = 0xC3 &
        // 0x1F = 3, then (3 << 6) | 0x29 = 0xE9.
        for (; i < extra && (*p & 0xC0) == 0x80; ++i, ++p) c = (c << 6) | (*p & 0x3F);
        out[n++] = i == extra ? wchar_t(c) : wchar_t(0xFFFD);
    }
    out[n] = 0;
}

// libjpeg requires error_exit not to return. The cast holds because cinfo->err points at pub, the
// first member of JpegErrorManager, as set up by InitJpegErrorManager.
void JpegErrorExit(j_common_ptr cinfo) {
    auto* manager = reinterpret_cast<JpegErrorManager*>(cinfo->err);
    longjmp(manager->jump, 1);
}

// Trace and message output is discarded.
void JpegSilentMessage(j_common_ptr) {}
// Warnings (level -1: corrupt or missing data that libjpeg papers over) are
// counted as libjpeg's own handler does, so that a caller can refuse them.
void JpegSilentEmit(j_common_ptr cinfo, int level) {
    // Non-negative levels are trace messages and are not counted.
    if (level >= 0) return;
    ++cinfo->err->num_warnings;
    if (cinfo->err->msg_code == JWRN_JPEG_EOF)
        reinterpret_cast<JpegErrorManager*>(cinfo->err)->endOfData = true;
}

}  // namespace

CAE_LoadImage::CAE_LoadImage() { m_message[0] = 0; }

// Compares against what is left instead of adding first, so m_decodeBytes never passes the cap. A
// refused request reserves nothing.
int32_t CAE_LoadImage::ReserveDecodeBytes(uint64_t bytes) {
    if (bytes > DecodeBytesLeft()) {
        SetMessage("AllocateMemory error. Allocation of %llu bytes (%0.1f MBytes) failed.",
                   static_cast<unsigned long long>(bytes), double(bytes) / 1048576.0);
        // The reason reports everything already held plus this request, not the request alone.
        SetOverCapReason(m_declaredWidth, m_declaredHeight, SaturatingSum({m_decodeBytes, bytes}));
        return -8;
    }
    m_decodeBytes += bytes;
    return 0;
}

void CAE_LoadImage::SetOverCapReason(int64_t width, int64_t height, uint64_t bytes) {
    // Gigabytes while they tell the need from the cap at one decimal, else
    // megabytes (just over the cap, 1.0 GB would read as no more than it).
    constexpr double kGiB = 1073741824.0;
    char amount[64];
    // UINT64_MAX marks a size too large to compute, as AllocatePixelBuffer sets when the line
    // length does not fit.
    if (bytes == UINT64_MAX)
        std::snprintf(amount, sizeof amount, "more than can be counted");
    else if (double(bytes) / kGiB >= double(kMaxImageBytes) / kGiB + 0.05)
        std::snprintf(amount, sizeof amount, "%.1f GB", double(bytes) / kGiB);
    else
        std::snprintf(amount, sizeof amount, "%.1f MB", double(bytes) / 1048576.0);
    char text[256];
    // Without a declared size, the sentence names no dimensions.
    if (width > 0 && height > 0)
        std::snprintf(text, sizeof text, "too large: %lld x %lld needs %s to decode, over the %.0f GB limit",
                      static_cast<long long>(width), static_cast<long long>(height), amount,
                      double(kMaxImageBytes) / kGiB);
    else
        std::snprintf(text, sizeof text, "too large: the image needs %s to decode, over the %.0f GB limit",
                      amount, double(kMaxImageBytes) / kGiB);
    m_limitReason = text;
}

CAE_LoadImage::~CAE_LoadImage() = default;

// Up to four UTF-8 bytes per wide character. Utf8ToWide then cuts the text at kMessageLength
// characters.
void CAE_LoadImage::SetMessage(const char* format, ...) {
    char narrow[kMessageLength * 4];
    va_list args;
    va_start(args, format);
    // If vsnprintf truncates in the middle of a multibyte character, the broken tail becomes
    // U+FFFD instead of garbage.
    int n = vsnprintf(narrow, sizeof narrow, format, args);
    va_end(args);
    // A negative result is an encoding error; the message becomes empty.
    if (n < 0) narrow[0] = 0;
    Utf8ToWide(narrow, m_message, kMessageLength);
}

// Inverse of Utf8ToWide. Each character is encoded by its range, for example U+00E9 becomes C3 A9.
std::string CAE_LoadImage::MessageUtf8() const {
    std::string out;
    for (const wchar_t* p = m_message; *p; ++p) {
        uint32_t c = uint32_t(*p);
        if (c < 0x80) {
            out += char(c);
        } else if (c < 0x800) {
            out += char(0xC0 | (c >> 6));
            out += char(0x80 | (c & 0x3F));
        } else if (c < 0x10000) {
            out += char(0xE0 | (c >> 12));
            out += char(0x80 | ((c >> 6) & 0x3F));
            out += char(0x80 | (c & 0x3F));
        } else {
            out += char(0xF0 | (c >> 18));
            out += char(0x80 | ((c >> 12) & 0x3F));
            out += char(0x80 | ((c >> 6) & 0x3F));
            out += char(0x80 | (c & 0x3F));
        }
    }
    return out;
}

// An empty message leaves any earlier message text in place; the result code passes through
// unchanged.
int32_t CAE_LoadImage::TakeLayoutMessage(int32_t result, const std::string& message) {
    if (!message.empty()) SetMessage("%s", message.c_str());
    return result;
}

int32_t CAE_LoadImage::LineToPixelInt(AV_Image& img) {
    std::string message;
    return TakeLayoutMessage(::LineToPixelInt(img, message), message);
}

int32_t CAE_LoadImage::PlaneToPixelInt(AV_Image& img) {
    std::string message;
    return TakeLayoutMessage(::PlaneToPixelInt(img, message), message);
}

int32_t CAE_LoadImage::PixelToLineInt(AV_Image& img) {
    std::string message;
    return TakeLayoutMessage(::PixelToLineInt(img, message), message);
}

int32_t CAE_LoadImage::PixelToPlaneInt(AV_Image& img) {
    std::string message;
    return TakeLayoutMessage(::PixelToPlaneInt(img, message), message);
}

void CAE_LoadImage::SwapRedBlue(AV_Image& img) { ::SwapRedBlue(img); }

// Uses the layout the caller stored in m_requestedOrder and m_requestedInterleave.
int32_t CAE_LoadImage::ConvertToRequestedLayout(AV_Image& img) {
    std::string message;
    return TakeLayoutMessage(
        ::ConvertToRequestedLayout(img, m_requestedOrder, m_requestedInterleave, message), message);
}

int32_t AllocatePixelBuffer(CAE_LoadImage& codec, AV_Image& img, int32_t width, int32_t height,
                            int64_t bytesPerLine) {
    if (width < 0 || height < 0) {
        codec.SetMessage("AllocateMemory error (image size %d x %d). ", width, height);
        return -8;
    }
    // Computed in 64 bits, so 32-bit height times line bytes cannot overflow.
    uint64_t size = uint64_t(height) * uint64_t(bytesPerLine);
    // A non-positive line length with a positive width means the line size could not be
    // represented. The size is forced over the cap. A zero width gives size 0 and is allowed.
    if (bytesPerLine <= 0 && width > 0) size = UINT64_MAX;  // line too long for the record
    if (size > kMaxImageBytes) {
        codec.SetMessage("AllocateMemory error. Allocation of %llu bytes (%0.1f MBytes) failed.",
                         static_cast<unsigned long long>(size), double(size) / 1048576.0);
        // The reason prefers the header's size. Here `height` can be a line count, three times the
        // image height for line or plane interleave.
        const bool declared = codec.m_declaredWidth > 0 && codec.m_declaredHeight > 0;
        codec.SetOverCapReason(declared ? codec.m_declaredWidth : width,
                               declared ? codec.m_declaredHeight : height, size);
        return -8;
    }
    // Size of the buffer already held; negative geometry counts as zero.
    uint64_t current = uint64_t(img.BytesPerLine < 0 ? 0 : img.BytesPerLine) *
                       uint64_t(img.Height < 0 ? 0 : img.Height) * (img.Interleave != 0 ? 3 : 1);
    // A matching buffer is reused as it is, with its previous contents.
    if (img.Data != nullptr && current == size) return 0;
    // The old buffer is released first, so a failed allocation leaves img.Data null rather than
    // dangling.
    std::free(img.Data);
    img.Data = static_cast<unsigned char*>(AllocateFrame(size));
    if (img.Data == nullptr) {
        codec.SetMessage("AllocateMemory error. Allocation of %llu bytes (%0.1f MBytes) failed.",
                         static_cast<unsigned long long>(size), double(size) / 1048576.0);
        return -8;
    }
    return 0;
}

int32_t AllocateAlphaPlane(CAE_LoadImage& codec, AV_Image& img, int32_t width, int32_t height,
                           bool withAlpha) {
    AV_ImageInfo& info = img.Info;
    if (!withAlpha) {
        std::free(info.AlphaData);
        info.AlphaData = nullptr;
        info.AlphaSize = 0;
        info.AlphaPresent = 0;
        return 0;
    }
    uint64_t size = uint64_t(width < 0 ? 0 : width) * uint64_t(height < 0 ? 0 : height);
    // One byte per pixel. A plane of exactly this size is kept.
    if (info.AlphaData != nullptr && uint64_t(info.AlphaSize) == size) return 0;
    std::free(info.AlphaData);
    // Sizes over the cap are not attempted. A zero-pixel plane still gets one byte, so it is
    // non-null and counts as present.
    info.AlphaData =
        size <= kMaxImageBytes ? static_cast<unsigned char*>(std::calloc(size ? size : 1, 1)) : nullptr;
    if (info.AlphaData == nullptr) {
        codec.SetMessage(
            "AllocateMemory error. Allocation of %llu bytes (%0.1f MBytes) for alpha channel failed.",
            static_cast<unsigned long long>(size), double(size) / 1048576.0);
        info.AlphaSize = 0;
        info.AlphaPresent = 0;
        return -8;
    }
    info.AlphaSize = int32_t(size);
    info.AlphaPresent = 1;
    return 0;
}

int32_t AllocateMemory(CAE_LoadImage& codec, AV_Image& img, int32_t width, int32_t height, int32_t interleave,
                       int32_t order, bool withAlpha) {
    int32_t result = 0;
    // Alpha orders are the contiguous range AV_BGRA to AV_ARGB.
    bool alphaOrder = order >= AV_BGRA && order <= AV_ARGB;
    int64_t bytesPerLine = 0;
    if (width < 0 || height < 0) {
        codec.SetMessage("AllocateMemory error (image size %d x %d). ", width, height);
        result = -8;
    } else if (interleave != AV_PixelInt && alphaOrder) {
        codec.SetMessage("AllocateMemory error (RGBA only supp. for pix.int).");
        result = -19;
    } else {
        // Line and plane interleave store one channel per line. Pixel interleave stores 4 bytes
        // per pixel for CMYK or alpha orders, else 3.
        int channels = interleave != AV_PixelInt ? 1 : (order == AV_CMYK || alphaOrder) ? 4 : 3;
        bytesPerLine = AlignedLineBytes(width, channels);
        // Line and plane interleave hold three channel lines per image row. For example, 1000 rows
        // in plane interleave need 3000 lines.
        int64_t lines = int64_t(height) * (interleave != AV_PixelInt ? 3 : 1);
        if (lines > INT32_MAX) {
            codec.SetMessage("AllocateMemory error (image size %d x %d). ", width, height);
            result = -8;
        } else {
            result = AllocatePixelBuffer(codec, img, width, int32_t(lines), bytesPerLine);
        }
    }
    // No alpha plane for an image whose pixels could not be held.
    int32_t alpha = AllocateAlphaPlane(codec, img, width, height, withAlpha && result == 0);
    // On pixel failure the alpha call only releases and returns 0, so the pixel error is returned.
    if (alpha != 0) return alpha;
    // Geometry is written only when both buffers succeeded.
    if (result == 0) {
        img.Width = width;
        img.Height = height;
        img.BytesPerLine = int32_t(bytesPerLine);
        img.Interleave = interleave;
        img.ColorOrder = order;
    }
    return result;
}

// jpeg_std_error fills the defaults; only the exit and message hooks are replaced.
jpeg_error_mgr* InitJpegErrorManager(JpegErrorManager& manager) {
    jpeg_error_mgr* err = jpeg_std_error(&manager.pub);
    err->error_exit = JpegErrorExit;
    err->output_message = JpegSilentMessage;
    err->emit_message = JpegSilentEmit;
    manager.endOfData = false;
    return err;
}

// The buffer starts zeroed, so a null cinfo or err yields an empty string.
std::string JpegLastMessage(j_common_ptr cinfo) {
    char buffer[JMSG_LENGTH_MAX] = {0};
    if (cinfo != nullptr && cinfo->err != nullptr) (*cinfo->err->format_message)(cinfo, buffer);
    return buffer;
}

CAE_LoadJPG::CAE_LoadJPG() {
    // Zeroed so that the struct holds no stale pointers before the decoder creates it.
    std::memset(&m_decompress, 0, sizeof m_decompress);
    InitJpegErrorManager(m_error);
}

CAE_LoadJPG::~CAE_LoadJPG() {
    // Destroyed only if the decoder created it, as m_decompressCreated records.
    if (m_decompressCreated) jpeg_destroy_decompress(&m_decompress);
}
