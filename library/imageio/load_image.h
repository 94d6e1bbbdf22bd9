// The codec object of one decode or encode: the layout the caller asked for,
// the message text of the last failure and the EXIF tag store, plus one
// subclass per file format. A codec object lives for one call only.
#ifndef ZIRIDA_IMAGEIO_LOAD_IMAGE_H
#define ZIRIDA_IMAGEIO_LOAD_IMAGE_H

#include <cstddef>  // jpeglib.h needs size_t and FILE declared first
#include <cstdio>

#include <jpeglib.h>

#include <chrono>
#include <csetjmp>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <initializer_list>
#include <string>
#include <vector>

#include "imageio/decode_limits.h"
#include "imageio/exif_tag_store.h"
#include "zarada_64.h"

// Characters of the message text, terminating zero included.
constexpr int kMessageLength = 1024;

class CAE_LoadImage {
  public:
    CAE_LoadImage();
    ~CAE_LoadImage();
    CAE_LoadImage(const CAE_LoadImage&) = delete;
    CAE_LoadImage& operator=(const CAE_LoadImage&) = delete;

    virtual bool isValid() const { return true; }

    // Formats into the message text (printf rules, UTF-8 arguments), cut at
    // kMessageLength characters.
    void SetMessage(const char* format, ...)
#if defined(__GNUC__)
        __attribute__((format(printf, 2, 3)))
#endif
        ;
    void ClearMessage() { m_message[0] = 0; }
    const wchar_t* Message() const { return m_message; }
    std::string MessageUtf8() const;

    // Layout conversions of the record, reporting into the message text.
    int32_t LineToPixelInt(AV_Image& img);
    int32_t PlaneToPixelInt(AV_Image& img);
    int32_t PixelToLineInt(AV_Image& img);
    int32_t PixelToPlaneInt(AV_Image& img);
    void SwapRedBlue(AV_Image& img);
    // Converts a pixel-interleaved decoded image to m_requestedOrder and
    // m_requestedInterleave.
    int32_t ConvertToRequestedLayout(AV_Image& img);

    // One decode's cap: a decoder reserves the sum of the buffers it will
    // hold at once before it allocates the first. 0, or -8 with the
    // allocation message and the limit reason (for the declared size) when
    // the sum would pass kMaxImageBytes (nothing is reserved then).
    int32_t ReserveDecodeBytes(uint64_t bytes);
    // Why the decode was refused at one of its limits, in words for the
    // person who dropped the file ("too large: 11008 x 7504 needs 1024.1 MB
    // to decode, over the 1 GB limit"); empty when no limit refused it.
    const std::string& LimitReason() const { return m_limitReason; }
    // Sets it for a width x height image (or a stream inside the file)
    // whose decode would hold `bytes`.
    void SetOverCapReason(int64_t width, int64_t height, uint64_t bytes);
    void SetLimitReason(const std::string& reason) { m_limitReason = reason; }
    // What the cap leaves after the reservations so far.
    uint64_t DecodeBytesLeft() const { return kMaxImageBytes - m_decodeBytes; }

    int32_t m_requestedOrder = AV_RGB;
    int32_t m_requestedInterleave = AV_PixelInt;
    ExifTagStore m_exif;
    // The pixel size the file's header declares, written by the decoder as
    // soon as it has read the header (0 x 0 before), so that a caller can
    // name the size of an image refused as too large.
    int64_t m_declaredWidth = 0;
    int64_t m_declaredHeight = 0;

  private:
    uint64_t m_decodeBytes = 0;
    std::string m_limitReason;
    int32_t TakeLayoutMessage(int32_t result, const std::string& message);
    wchar_t m_message[kMessageLength];
};

// Sizes and allocates the record's pixel buffer (zero-filled, malloc) and
// alpha plane and, on success, writes the geometry. 0, -8 (negative or too
// large size, failed allocation) or -19 (alpha order in another interleave
// than pixel-interleaved). A buffer of exactly the needed size is kept.
// When the pixel buffer fails, the alpha plane is released, not allocated.
int32_t AllocateMemory(CAE_LoadImage& codec, AV_Image& img, int32_t width, int32_t height, int32_t interleave,
                       int32_t order, bool withAlpha);

// The pixel-buffer half of AllocateMemory for decoders that handle the alpha
// plane themselves: keeps or replaces img.Data for `height` lines of
// `bytesPerLine`; 0 or -8 with the message. Does not write the geometry.
int32_t AllocatePixelBuffer(CAE_LoadImage& codec, AV_Image& img, int32_t width, int32_t height,
                            int64_t bytesPerLine);

// Keeps or replaces the alpha plane for width x height bytes (withAlpha) or
// releases it. 0 or -8 with the message.
int32_t AllocateAlphaPlane(CAE_LoadImage& codec, AV_Image& img, int32_t width, int32_t height,
                           bool withAlpha);

// libjpeg error manager whose fatal-error exit jumps back to the setjmp of the
// call that owns it, and whose warnings and traces are silent.
struct JpegErrorManager {
    jpeg_error_mgr pub;
    jmp_buf jump;
    // A warning said the data ended before the image did (the file is cut
    // short); set by the message hook, cleared by InitJpegErrorManager.
    bool endOfData = false;
};
// Fills the standard routines and replaces error exit and message output.
jpeg_error_mgr* InitJpegErrorManager(JpegErrorManager& manager);
// libjpeg's formatted last message.
std::string JpegLastMessage(j_common_ptr cinfo);

class CAE_LoadJPG : public CAE_LoadImage {
  public:
    CAE_LoadJPG();
    ~CAE_LoadJPG();

    // Settings of the encoder that uses this object.
    double m_defaultSaveResolution = 0.0;
    int32_t m_saveResolutionMode = 0;
    int32_t m_quality = 98;
    // Markers written after the version COM marker, in this order (a caller
    // that copies a source file's markers fills it); the bytes must live
    // until the encoder returns.
    struct ExtraMarker {
        int code;
        const unsigned char* data;
        unsigned int length;
    };
    std::vector<ExtraMarker> m_extraMarkers;
    // False: the pixels are written as they are whatever the EXIF
    // orientation (for a caller that also copies the EXIF block).
    bool m_writeUpright = true;

    // Encodes the record as JPEG into a malloc'ed buffer (image_encoders.h).
    int32_t SaveImageFile_IJG(unsigned char*& buffer, uint64_t& size, AV_Image& img);

    // Decompression object with its own error manager; created by the
    // decoder and destroyed with the codec object.
    JpegErrorManager m_error;
    jpeg_decompress_struct m_decompress;
    bool m_decompressCreated = false;
    // The decoder's progress monitor: a file of too many scans ends the
    // decode with -12.
    JpegScanLimit m_scanLimit{};
};

class CAE_LoadTiff : public CAE_LoadImage {
  public:
    // Encodes the record as TIFF into a malloc'ed buffer (image_encoders.h);
    // `buffer` must be null on entry.
    int32_t SaveImageFile_TIFF(unsigned char*& buffer, uint64_t& size, AV_Image& img);

    double m_defaultSaveResolution = 0.0;
    int32_t m_saveResolutionMode = 0;
};

class CAE_LoadPNG : public CAE_LoadImage {
  public:
    // Encodes the record as PNG into a malloc'ed buffer (image_encoders.h).
    int32_t SaveImageFile_PNG(unsigned char*& buffer, uint64_t& size, AV_Image& img);

    double m_defaultSaveResolution = 0.0;
    int32_t m_saveResolutionMode = 0;
};

class CAE_LoadWEBP : public CAE_LoadImage {};

class CAE_LoadRAW : public CAE_LoadImage {
  public:
    // When the decode of the source this raw decode serves must end: the
    // stream checks before LibRaw and LibRaw itself run under it. The
    // dispatcher sets it when the source's decode starts, on the processor
    // clock of the thread that decodes (decode_limits.h); left unset (zero),
    // the raw decode starts its own kMaxRawDecodeMilliseconds.
    WorkDeadline m_deadline{};
};

#endif
