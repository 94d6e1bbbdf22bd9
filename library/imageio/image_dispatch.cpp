/*
 * Picks and runs a decoder for an image held in memory. DetectImageFormat maps the first bytes to
 * a type through a fixed signature table. FileNameExtension and IsCameraRawExtension decide from
 * the record's file name whether the data is camera raw. LoadImageFromMemory combines the two: it
 * runs the decoder for the detected type, each in a codec object made for that call, and falls
 * back to the raw decoder when the extension names a raw format. Every raw attempt of one call
 * shares the deadline taken at its start, and a decode refused at a limit can leave its reason for
 * the caller.
 */
#include "imageio/image_dispatch.h"

#include <strings.h>

#include <chrono>
#include <cstring>

#include "imageio/jpeg_decoder.h"
#include "imageio/png_decoder.h"
#include "imageio/raw_decoder.h"
#include "imageio/tiff_decoder.h"
#include "imageio/webp_decoder.h"

namespace {

// Compared without regard to case against the whole extension, dot included, so the order of
// entries does not matter.
const char* const kCameraRawExtensions[] = {
    ".bay", ".bmq", ".cr2",  ".crw", ".cs1", ".dc2", ".dcr", ".dng", ".erf", ".fff", ".hdr", ".k25", ".kdc",
    ".mdc", ".mos", ".mrw",  ".nef", ".orf", ".pef", ".pxn", ".raf", ".raw", ".rdc", ".sr2", ".srf", ".x3f",
    ".arw", ".3fr", ".cine", ".ia",  ".kc2", ".mef", ".nrw", ".qtk", ".rw2", ".sti", ".rwl"};

struct Signature {
    int32_t type;
    const char* bytes;
    size_t length;
};

// Entries are tried in this order and the first match wins. Each entry compares only its own
// length, so "MM\0*" carries an explicit 4 to include its zero byte. BMP is recognised but has no
// decoder in LoadImageFromMemory.
const Signature kSignatures[] = {
    {kFileJpeg, "\xFF\xD8", 2}, {kFileTiff, "II*", 3}, {kFileTiff, "MM\0*", 4},
    {kFilePng, "\x89PNG", 4},   {kFileBmp, "BM", 2},   {kFileRiff, "RIFF", 4},
};

// A decode refused at a limit leaves its reason in `limitReason`.
int32_t KeepLimitReason(const CAE_LoadImage& codec, int32_t result, std::string* limitReason) {
    // Only a failure with a non-empty reason overwrites the caller's string. A JPEG refused at a
    // limit therefore keeps its reason when the raw fallback then fails without one.
    if (result != 0 && limitReason != nullptr && !codec.LimitReason().empty())
        *limitReason = codec.LimitReason();
    return result;
}

// Runs one decoder in its own codec object.
template <typename Codec, typename Decoder>
int32_t RunDecoder(Decoder decoder, const unsigned char* data, uint64_t size, AV_Image& img,
                   std::string* limitReason) {
    // The codec object lives only for this call, so no state of one decode carries into the next.
    Codec codec;
    return KeepLimitReason(codec, decoder(codec, data, size, img), limitReason);
}

// The raw decode, under the deadline of the source's whole decode.
int32_t RunRaw(const unsigned char* data, uint64_t size, AV_Image& img, std::string* limitReason,
               WorkDeadline deadline) {
    CAE_LoadRAW codec;
    // The raw codec gets the deadline taken once in LoadImageFromMemory, so a raw fallback after a
    // failed JPEG or TIFF decode has only the time that remains.
    codec.m_deadline = deadline;
    return KeepLimitReason(codec, LoadRawFromMemory(codec, data, size, img), limitReason);
}

}  // namespace

bool DetectImageFormat(const unsigned char* first8, int32_t& type) {
    type = kFileUnknown;
    // Data matching no entry leaves kFileUnknown. The return is true in every case, so only `type`
    // tells whether a format was found.
    for (const Signature& s : kSignatures) {
        if (std::memcmp(first8, s.bytes, s.length) == 0) {
            type = s.type;
            break;
        }
    }
    return true;
}

std::string FileNameExtension(const char* fileName) {
    // strnlen stops at AV_TEXT_SIZE, so a name field without a terminator is not read past its
    // end. A null name gives an empty extension.
    size_t length = fileName ? strnlen(fileName, AV_TEXT_SIZE) : 0;
    std::string name(fileName ? fileName : "", length);
    size_t dot = name.rfind('.');
    // The dot counts toward the limit: "photo.tiff" has length 10 and its dot at 5, and 10 - 5 = 5
    // gives ".tiff". "a.jpeg2" gives 7 - 1 = 6 and an empty result.
    if (dot == std::string::npos || length - dot > 5) return std::string();
    return name.substr(dot);
}

bool IsCameraRawExtension(const std::string& extension) {
    if (extension.empty()) return false;
    for (const char* raw : kCameraRawExtensions)
        if (strcasecmp(raw, extension.c_str()) == 0) return true;
    return false;
}

bool LoadImageFromMemory(const unsigned char* data, uint64_t size, AV_Image& img, int32_t type,
                         std::string* limitReason) {
    // One time bound for the whole decode of the source, whichever decoders
    // it takes: the work this thread does for it.
    const WorkDeadline deadline = WorkDeadlineFromNow();
    std::string extension = FileNameExtension(img.FileName);
    bool raw = IsCameraRawExtension(extension);
    int32_t result = 0;
    switch (type) {
        case kFileJpeg:
            result = RunDecoder<CAE_LoadJPG>(LoadImageFile_IJG, data, size, img, limitReason);
            break;
        case kFileTiff:
            // TIFF data decodes as TIFF only under a .tif or .tiff name. A raw extension goes
            // straight to the raw decoder without a TIFF attempt, and any other name is refused.
            if (strcasecmp(extension.c_str(), ".tif") == 0 || strcasecmp(extension.c_str(), ".tiff") == 0)
                result = RunDecoder<CAE_LoadTiff>(LoadTiffFromMemory, data, size, img, limitReason);
            else if (raw)
                return RunRaw(data, size, img, limitReason, deadline) == 0;
            else
                return false;
            break;
        case kFilePng:
            result = RunDecoder<CAE_LoadPNG>(LoadPngFromMemory, data, size, img, limitReason);
            break;
        case kFileRiff:
            result = RunDecoder<CAE_LoadWEBP>(LoadWebpFromMemory, data, size, img, limitReason);
            break;
        case kFileUnknown:
            // Unrecognised data can only be camera raw, and only under a raw extension.
            return raw && RunRaw(data, size, img, limitReason, deadline) == 0;
        default:
            return false;
    }
    // Failed JPEG, TIFF, PNG and WebP decodes all reach the fallback below.
    if (result == 0) return true;
    // A camera-raw file may carry a JPEG or TIFF signature; its extension
    // decides.
    return raw && RunRaw(data, size, img, limitReason, deadline) == 0;
}
