/*
 * Wraps record-level memory and layout work around one ImageFileContext. Allocation goes through
 * the image loader's AllocateMemory and copies its message into the context's error text, while
 * freeing, profile and alpha copying, pixel copies and line widening manage C-heap buffers
 * directly. CreateCopy sizes and fills the pixel buffer, then hands the rest to CopyMetaData,
 * which reuses SetImageIccProfile for both profiles. ReadFileToMemory keeps its buffer in the
 * context, so the pointer it hands out lives until the next read replaces it. The profile
 * colour-order lookup and the layout conversion take the colour order and interleave from the
 * context.
 */
#include "viewer/driver/image_records.h"

#include <lcms2.h>

#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>

#include "imageio/encode_support.h"
#include "imageio/load_image.h"
#include "imageio/pixel_layout.h"
#include "inifile/ini_file.h"
#include "platform/files/file_services.h"

namespace viewer {

namespace {

// Bytes of a record's pixel buffer: three channel lines or planes per row
// when it is not pixel-interleaved.
uint64_t PixelBytes(const AV_Image& img) {
    // A non-positive line length or height means no buffer. For example, 100 lines of 304 bytes
    // give 30400 bytes pixel-interleaved and 91200 in any other interleave.
    if (img.BytesPerLine <= 0 || img.Height <= 0) return 0;
    return uint64_t(img.BytesPerLine) * uint64_t(img.Height) * (img.Interleave != AV_PixelInt ? 3 : 1);
}

// The slot is left null with length 0, so the record never keeps a dangling profile pointer or a
// stale size.
void ReleaseProfile(unsigned char*& data, int32_t& length) {
    std::free(data);
    data = nullptr;
    length = 0;
}

}  // namespace

// The loader's routine reports into its own message object. On failure its UTF-8 text is copied
// into the context, so callers read this failure from the same place as the others.
int32_t AllocateMemory(ImageFileContext& context, AV_Image& img, int32_t width, int32_t height,
                       int32_t interleave, int32_t colorOrder, bool withAlpha) {
    CAE_LoadImage messages;
    const int32_t result = ::AllocateMemory(messages, img, width, height, interleave, colorOrder, withAlpha);
    if (result != 0) SetErrorText(context, "%s", messages.MessageUtf8().c_str());
    return result;
}

// Each pointer is nulled after it is freed, so a second call, or a later allocation on the same
// record, frees nothing twice.
void FreeImageMemory(ImageFileContext&, AV_Image& img) {
    std::free(img.Data);
    img.Data = nullptr;
    img.Width = img.Height = img.BytesPerLine = 0;
    std::memset(img.FileName, 0, sizeof img.FileName);
    AV_ImageInfo& info = img.Info;
    ReleaseProfile(info.IccInputProfile, info.IccInputProfileSize);
    ReleaseProfile(info.IccOutputProfile, info.IccOutputProfileSize);
    std::free(info.AlphaData);
    info.AlphaData = nullptr;
    info.AlphaSize = 0;
    dagobertdaisydaniel(&info);
    // The library hangs landmark arrays on the face results of a processed
    // record; whoever discards the record frees them.
    for (AV_FaceResult& face : img.Faces) {
        if (face.LandmarkCount != 0 && face.Landmarks != nullptr) std::free(face.Landmarks);
        // Pointer and count are cleared for every face, including those whose arrays were not
        // freed above.
        face.Landmarks = nullptr;
        face.LandmarkCount = 0;
    }
}

int32_t SetImageIccProfile(ImageFileContext& context, AV_Image& img, bool input, const unsigned char* data,
                           int32_t length) {
    // References to the chosen slot and its length let one body serve both profiles. The release
    // and allocation below write through them into the record.
    unsigned char*& slot = input ? img.Info.IccInputProfile : img.Info.IccOutputProfile;
    int32_t& slotLength = input ? img.Info.IccInputProfileSize : img.Info.IccOutputProfileSize;
    if (length <= 0 || data == nullptr) {
        ReleaseProfile(slot, slotLength);
        return 0;
    }
    // An existing buffer of exactly this length is reused and overwritten. Any other length is
    // released and reallocated, so replacing a 3144-byte profile with a 560-byte one frees the old
    // buffer first.
    if (slot == nullptr || slotLength != length) {
        ReleaseProfile(slot, slotLength);
        slot = static_cast<unsigned char*>(std::calloc(size_t(length), 1));
        if (slot == nullptr) {
            SetErrorText(context, "Error allocating %d bytes of memory for ICC %s profile", length,
                         input ? "input" : "output");
            // The slot was already released, so the record is left without this profile rather
            // than with a partly copied one.
            return -8;
        }
    }
    // The source may be the slot itself (a record copied onto itself).
    if (slot != data) std::memmove(slot, data, size_t(length));
    slotLength = length;
    return 0;
}

int32_t CopyMetaData(ImageFileContext& context, const AV_Image& source, AV_Image& destination) {
    // A record copied onto itself needs nothing. Without this return, its file name and alpha
    // plane would be memcpy'd onto themselves.
    if (&source == &destination) return 0;
    std::memcpy(destination.FileName, source.FileName, sizeof destination.FileName);
    destination.EngineImage = source.EngineImage;
    const AV_ImageInfo& from = source.Info;
    AV_ImageInfo& to = destination.Info;
    to.Orientation = from.Orientation;
    to.Flash = from.Flash;
    to.LightSource = from.LightSource;
    to.Sharpness = from.Sharpness;
    to.Contrast = from.Contrast;
    to.Saturation = from.Saturation;
    to.ISOSpeedRatings = from.ISOSpeedRatings;
    to.ShutterSpeedValue = from.ShutterSpeedValue;
    to.ExposureTime = from.ExposureTime;
    to.ApertureValue = from.ApertureValue;
    to.FNumber = from.FNumber;
    to.BrightnessValue = from.BrightnessValue;
    to.AlreadyProcessed = from.AlreadyProcessed;
    to.InfoReserved = from.InfoReserved;
    to.SharpeningScale = from.SharpeningScale;
    to.AlphaPresent = from.AlphaPresent;

    int32_t alphaResult = 0;
    // The source's alpha counts only when it has both bytes and a positive size; otherwise the
    // length is 0 and the destination's plane is released to match.
    const int32_t alphaLength = from.AlphaData != nullptr && from.AlphaSize > 0 ? from.AlphaSize : 0;
    // A destination buffer of exactly this length is overwritten in place. For example, equal
    // 12000-byte planes keep their buffer, while a 12000-byte source over a 0-byte destination
    // allocates anew.
    if (to.AlphaSize != alphaLength || (alphaLength > 0 && to.AlphaData == nullptr)) {
        std::free(to.AlphaData);
        to.AlphaData = nullptr;
        to.AlphaSize = 0;
        if (alphaLength > 0) {
            to.AlphaData = static_cast<unsigned char*>(std::calloc(size_t(alphaLength), 1));
            if (to.AlphaData == nullptr) {
                SetErrorText(context, "Error allocating %d bytes of memory for alpha channel data",
                             alphaLength);
                // The AlphaPresent value copied above is cleared, so the record does not claim a
                // plane it lacks.
                to.AlphaPresent = 0;
                alphaResult = -8;
            }
        }
    }
    if (alphaResult == 0 && alphaLength > 0) {
        std::memcpy(to.AlphaData, from.AlphaData, size_t(alphaLength));
        to.AlphaSize = alphaLength;
    }

    // Both profiles are still copied after an alpha failure, and each result is kept so that the
    // first failure can be returned.
    const int32_t inputResult =
        SetImageIccProfile(context, destination, true, from.IccInputProfile, from.IccInputProfileSize);
    const int32_t outputResult =
        SetImageIccProfile(context, destination, false, from.IccOutputProfile, from.IccOutputProfileSize);
    to.ResolutionUnit = from.ResolutionUnit;
    to.ResolutionX = from.ResolutionX;
    to.ResolutionY = from.ResolutionY;
    to.FileFormat = from.FileFormat;
    // An alpha failure wins, then the input profile's, then the output profile's. The error text
    // holds whichever failure was written last.
    if (alphaResult != 0) return alphaResult;
    return inputResult != 0 ? inputResult : outputResult;
}

int32_t CreateCopy(ImageFileContext& context, const AV_Image& source, AV_Image& destination) {
    if (&source == &destination) return 0;
    // The size follows the source's interleave: a planar record carries three times its line
    // bytes.
    const uint64_t size = PixelBytes(source);
    // A change of geometry or buffer size, or a missing buffer, forces a fresh zeroed buffer. A
    // matching buffer is overwritten in place.
    if (destination.Height != source.Height || destination.Width != source.Width ||
        destination.BytesPerLine != source.BytesPerLine || destination.Data == nullptr ||
        PixelBytes(destination) != size) {
        std::free(destination.Data);
        // At least one byte is requested, so an empty source still leaves a non-null buffer.
        destination.Data = static_cast<unsigned char*>(std::calloc(size ? size : 1, 1));
        if (destination.Data == nullptr) {
            SetErrorText(context, "Error allocating %llu bytes of memory.",
                         static_cast<unsigned long long>(size));
            // The data pointer is null here and the geometry is zeroed, which leaves a consistent
            // empty record.
            destination.Width = destination.Height = destination.BytesPerLine = 0;
            return -8;
        }
    }
    destination.Height = source.Height;
    destination.Width = source.Width;
    destination.BytesPerLine = source.BytesPerLine;
    // A source without pixels leaves the buffer zero-filled.
    if (size > 0 && source.Data != nullptr) std::memcpy(destination.Data, source.Data, size);
    destination.Interleave = source.Interleave;
    destination.ColorOrder = source.ColorOrder;
    // Metadata follows the pixels, so a metadata failure returns with the pixels already copied.
    return CopyMetaData(context, source, destination);
}

int32_t WidenImageLines(ImageFileContext& context, AV_Image& img, int32_t bytesPerPixel) {
    // Only pixel-interleaved records are widened, because each of their lines is one run of bytes.
    if (img.Interleave != AV_PixelInt) return -19;
    const int64_t wanted = int64_t(bytesPerPixel) * img.Width;
    // Lines that are already long enough stay as they are. For example, width 100 at 4 bytes needs
    // 400, so a 416-byte line is kept and a 300-byte one is widened.
    if (img.BytesPerLine >= wanted) return 0;
    // A line longer than INT32_MAX could not be stored in BytesPerLine, and a negative height is
    // refused together with it.
    if (wanted > INT32_MAX || img.Height < 0) {
        SetErrorText(context, "Error allocating %lld bytes of memory.",
                     static_cast<long long>(wanted) * (img.Height < 0 ? 0 : img.Height));
        return -8;
    }
    const uint64_t size = uint64_t(wanted) * uint64_t(img.Height);
    auto* widened = static_cast<unsigned char*>(std::calloc(size ? size : 1, 1));
    if (widened == nullptr) {
        SetErrorText(context, "Error allocating %llu bytes of memory.",
                     static_cast<unsigned long long>(size));
        return -8;
    }
    // Each old line goes to the start of its wider line and the tail stays zero. A record without
    // data simply receives the zeroed buffer.
    if (img.Data != nullptr && img.BytesPerLine > 0) {
        for (int32_t y = 0; y < img.Height; ++y)
            std::memcpy(widened + size_t(y) * size_t(wanted), img.Data + size_t(y) * size_t(img.BytesPerLine),
                        size_t(img.BytesPerLine));
    }
    std::free(img.Data);
    img.Data = widened;
    img.BytesPerLine = int32_t(wanted);
    return 0;
}

int32_t SwapRedBlue(ImageFileContext&, AV_Image& img) {
    const int32_t order = img.ColorOrder;
    // Grey, CMYK and Lab have no red and blue to swap, so they count as done.
    if (order == AV_Gray || order == AV_CMYK || order == AV_Lab) return 1;
    if (order < AV_BGR || order > AV_ARGB) return 0;
    if (img.Interleave != AV_PixelInt) return 0;
    const int64_t line = int64_t(img.Width) * LayoutChannelCount(order);
    // Without data, only an empty size passes. With data, each line must hold width times channel
    // count bytes; for example, width 100 in a four-channel order needs at least 400.
    if (img.Data == nullptr ? img.Width > 0 && img.Height > 0 : img.BytesPerLine < line) return 0;
    ::SwapRedBlue(img);
    return 1;
}

int32_t ConvertToWantedLayout(ImageFileContext& context, AV_Image& img) {
    std::string message;
    const int32_t result =
        ::ConvertToRequestedLayout(img, RequestedOrder(context), context.interleave, message);
    // The library's message is copied only when it has text, so a failure without text leaves the
    // earlier error text in place.
    if (result != 0 && !message.empty()) SetErrorText(context, "%s", message.c_str());
    return result;
}

bool GetProfileColorOrder(ImageFileContext& context, const unsigned char* profile, int32_t length,
                          int32_t& colorOrder) {
    // colorOrder is written only on a true result.
    if (profile == nullptr || length <= 0) return false;
    // A context of its own keeps Little CMS's error reports out of the
    // process-wide handler.
    cmsContext cms = cmsCreateContext(nullptr, nullptr);
    if (cms == nullptr) return false;
    cmsHPROFILE handle = cmsOpenProfileFromMemTHR(cms, profile, cmsUInt32Number(length));
    bool known = false;
    if (handle != nullptr) {
        known = true;
        switch (cmsGetColorSpace(handle)) {
            case cmsSigCmykData:
                colorOrder = AV_CMYK;
                break;
            case cmsSigGrayData:
                colorOrder = AV_Gray;
                break;
            case cmsSigLabData:
                colorOrder = AV_Lab;
                break;
            case cmsSigRgbData:
                // For RGB the answer follows the context's colour order rather than a fixed value.
                colorOrder = context.colorOrder;
                break;
            default:
                known = false;
                break;
        }
        // The profile is closed before its Little CMS context is deleted, which is the order that
        // library requires.
        cmsCloseProfile(handle);
    }
    cmsDeleteContext(cms);
    return known;
}

int32_t ShouldEmbedOutputProfile(ImageFileContext&, const AV_Image& img) {
    return HasEmbeddableOutputProfile(img);
}

int32_t GetSaveResolution(ImageFileContext& context, const AV_Image& img, double& x, double& y) {
    return ::GetSaveResolution(context.DPIResolutionSaveMode, context.DPIResolutionSaveDefault, img, x, y);
}

int32_t ReadFileToMemory(ImageFileContext& context, const char16_t* path, const unsigned char*& data,
                         uint64_t& length) {
    // The previous buffer is released and the outputs are cleared first, so after any failure the
    // caller holds no pointer into freed memory.
    std::free(context.fileBuffer);
    context.fileBuffer = nullptr;
    context.fileBufferSize = 0;
    data = nullptr;
    length = 0;
    if (path == nullptr || path[0] == 0) return -7;
    std::string utf8;
    WideToUtf8String(utf8, path);
    platform::ReadOnlyFile file;
    if (file.Open(utf8) != 0) return -7;
    // One extra zero byte follows the contents, so text read this way ends in a terminator, and an
    // empty file still gets a one-byte buffer.
    auto* buffer = static_cast<unsigned char*>(std::calloc(size_t(file.Size()) + 1, 1));
    if (buffer == nullptr) return -7;
    if (file.Size() > 0) std::memcpy(buffer, file.Data(), size_t(file.Size()));
    context.fileBuffer = buffer;
    context.fileBufferSize = file.Size();
    data = buffer;
    length = file.Size();
    return 0;
}

}  // namespace viewer
