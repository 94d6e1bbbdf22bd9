#include "viewer/driver/image_file_reading.h"

#include <png.h>
#include <strings.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <string>

#include "imageio/jpeg_decoder.h"
#include "imageio/png_decoder.h"
#include "imageio/tiff_decoder.h"
#include "inifile/ini_file.h"
#include "platform/files/file_services.h"

namespace viewer {

namespace {

constexpr int kSignatureProbe = 16;
constexpr int kPngSignature = 8;

std::string Utf8Path(const char16_t* path) {
    std::string out;
    if (path != nullptr) WideToUtf8String(out, path);
    return out;
}

// Decoders hang a new input profile on the record without looking at the
// old one.
void ReleaseInputProfile(AV_Image& img) {
    std::free(img.Info.IccInputProfile);
    img.Info.IccInputProfile = nullptr;
    img.Info.IccInputProfileSize = 0;
}

void ReleaseProfiles(AV_Image& img) {
    ReleaseInputProfile(img);
    std::free(img.Info.IccOutputProfile);
    img.Info.IccOutputProfile = nullptr;
    img.Info.IccOutputProfileSize = 0;
}

// The EXIF thumbnail's place in the APP1 block of the last JPEG read.
int32_t ThumbnailValue(const ExifTagStore& store, uint16_t tag) {
    const ExifTagRecord* record = store.Find(tag);
    double value = 0.0;
    if (record == nullptr || ExifTagStore::ToNumber(*record, value) != kExifOk) return 0;
    return value >= 0.0 && value <= double(INT32_MAX) ? int32_t(value) : 0;
}

template <typename Codec>
void RequestLayout(const ImageFileContext& context, Codec& codec) {
    codec.m_requestedOrder = RequestedOrder(context);
    codec.m_requestedInterleave = context.interleave;
}

// The file size the record keeps (32 bits; larger files keep the largest).
int32_t StoredFileSize(uint64_t size) { return size > uint64_t(INT32_MAX) ? INT32_MAX : int32_t(size); }

void SetLoadFailure(ImageFileContext& context, LoadFailure reason, int64_t width = 0, int64_t height = 0) {
    context.loadFailure = reason;
    context.loadFailureWidth = reason == LoadFailure::TooLarge ? width : 0;
    context.loadFailureHeight = reason == LoadFailure::TooLarge ? height : 0;
}

// The reason of a failed decode of a file whose signature the reader knows:
// a declared size beyond the decode cap (or a refused allocation after the
// header was read) is too large; -11 and -13 are kinds of image the viewer
// does not read; anything else is damaged data.
void SetDecodeFailure(ImageFileContext& context, const CAE_LoadImage& codec, int32_t result) {
    const int64_t w = codec.m_declaredWidth;
    const int64_t h = codec.m_declaredHeight;
    const bool declared = w > 0 && h > 0;
    if (declared && (result == -8 || PixelBufferBytes(w, h, 3) > kMaxImageBytes))
        SetLoadFailure(context, LoadFailure::TooLarge, w, h);
    else if (result == -11 || result == -13)
        SetLoadFailure(context, LoadFailure::NotAnImage);
    else
        SetLoadFailure(context, LoadFailure::Damaged);
}

bool IsTiffSignature(const unsigned char* data, uint64_t size) {
    if (size < 4) return false;
    const bool intel = data[0] == 'I' && data[1] == 'I' && (data[2] == 42 || data[2] == 43) && data[3] == 0;
    const bool motorola =
        data[0] == 'M' && data[1] == 'M' && data[2] == 0 && (data[3] == 42 || data[3] == 43);
    return intel || motorola;
}

bool EndsWith(const std::u16string& path, const char* ending) {
    const size_t n = std::strlen(ending);
    if (path.size() <= 4 || path.size() < n) return false;
    std::string tail;
    WideToUtf8String(tail, path.substr(path.size() - n).c_str());
    return strcasecmp(tail.c_str(), ending) == 0;
}

}  // namespace

int32_t LoadImageFile_IJG(ImageFileContext& context, const char16_t* path, AV_Image& img) {
    const std::string utf8 = Utf8Path(path);
    platform::ReadOnlyFile file;
    const int error = file.Open(utf8);
    if (error != 0) {
        SetErrorText(context, "Error in fopen when loading image %s, error=%d", utf8.c_str(), error);
        SetLoadFailure(context, LoadFailure::Unreadable);
        return -5;
    }
    const bool signature =
        file.Size() >= 3 && file.Data()[0] == 0xFF && file.Data()[1] == 0xD8 && file.Data()[2] == 0xFF;
    // A file of another kind is refused at once; its text says so rather
    // than leaving the text of an earlier failure.
    if (file.Size() >= kSignatureProbe && !signature) {
        SetErrorText(context, "Error in LoadImageFile_IJG: %s is not a JPEG file ", utf8.c_str());
        SetLoadFailure(context, LoadFailure::NotAnImage);
        return -10;
    }

    // The markers of the file read before stay with the context until this
    // read has succeeded: a failed read leaves that image in its record, and
    // its save still takes them.
    auto decoded = std::make_unique<CAE_LoadJPG>();
    CAE_LoadJPG& codec = *decoded;
    RequestLayout(context, codec);
    ReleaseInputProfile(img);
    int32_t result = ::LoadImageFile_IJG(codec, file.Data(), file.Size(), img);
    // libjpeg papers over missing and corrupt data with a warning and made-up
    // rows; such a file is not loaded.
    if (result == 0 && codec.m_decompressCreated && codec.m_error.pub.num_warnings > 0) {
        SetErrorText(context, "Error in LoadImageFile_IJG while loading image %s (%s).", utf8.c_str(),
                     codec.m_error.endOfData ? "truncated JPEG data" : "corrupt JPEG data");
        SetLoadFailure(context, codec.m_error.endOfData ? LoadFailure::Truncated : LoadFailure::Damaged);
        return -12;
    }
    if (result != 0) {
        const std::string message = codec.MessageUtf8();
        SetErrorText(context, "%s", !message.empty() ? message.c_str() : "Error in LoadImageFile_IJG");
        if (!signature)
            SetLoadFailure(context, LoadFailure::NotAnImage);
        else if (codec.m_error.endOfData)
            SetLoadFailure(context, LoadFailure::Truncated);
        else
            SetDecodeFailure(context, codec, result);
        return result;
    }
    context.thumbnailOffset = ThumbnailValue(codec.m_exif, 513);
    context.thumbnailLength = ThumbnailValue(codec.m_exif, 514);
    context.jpeg = std::move(decoded);
    context.jpegSource = utf8;
    return 0;
}

int32_t LoadImageFile_PNG(ImageFileContext& context, const char16_t* path, AV_Image& img) {
    const std::string utf8 = Utf8Path(path);
    platform::ReadOnlyFile file;
    if (file.Open(utf8) != 0) {
        SetErrorText(context, "Error opening image file %s ", utf8.c_str());
        SetLoadFailure(context, LoadFailure::Unreadable);
        return -5;
    }
    if (file.Size() < kPngSignature || png_sig_cmp(file.Data(), 0, kPngSignature) != 0) {
        SetErrorText(context, "Error reading file: %s is not a PNG file ", utf8.c_str());
        SetLoadFailure(context, LoadFailure::NotAnImage);
        return -15;
    }
    CAE_LoadPNG codec;
    RequestLayout(context, codec);
    ReleaseInputProfile(img);
    const int32_t result = LoadPngFromMemory(codec, file.Data(), file.Size(), img);
    if (result != 0) {
        const std::string message = codec.MessageUtf8();
        SetErrorText(context, "Error reading PNG file %s %s", utf8.c_str(), message.c_str());
        SetDecodeFailure(context, codec, result);
    }
    return result;
}

int32_t LoadImageFile_TIFF(ImageFileContext& context, const char16_t* path, AV_Image& img) {
    const std::string utf8 = Utf8Path(path);
    platform::ReadOnlyFile file;
    if (file.Open(utf8) != 0) {
        SetErrorText(context, "Error loading tiff image %s ", utf8.c_str());
        SetLoadFailure(context, LoadFailure::Unreadable);
        return -5;
    }
    const bool signature = IsTiffSignature(file.Data(), file.Size());
    CAE_LoadTiff codec;
    RequestLayout(context, codec);
    ReleaseInputProfile(img);
    const int32_t result = LoadTiffFromMemory(codec, file.Data(), file.Size(), img);
    if (result != 0) {
        // libtiff's own message, when there is one, follows the viewer's.
        SetErrorText(context, result == -5 ? "Error loading tiff image %s " : "Error reading %s (code %d). ",
                     utf8.c_str(), result);
        AppendErrorText(context, codec.MessageUtf8());
        if (signature)
            SetDecodeFailure(context, codec, result);
        else
            SetLoadFailure(context, LoadFailure::NotAnImage);
    }
    return result;
}

int32_t LoadImageFile(ImageFileContext& context, const char16_t* path, AV_Image& img) {
    const std::string utf8 = Utf8Path(path);
    SetLoadFailure(context, LoadFailure::None);
    std::memset(img.FileName, 0, sizeof img.FileName);
    if (path != nullptr) WideToUtf8Buffer(img.FileName, sizeof img.FileName, path);

    uint64_t size = 0;
    const int status = platform::FileSize(utf8, size);
    if (status == ENOENT || status == ENOTDIR) {
        SetErrorText(context, "Error opening image file %s (file not found) ", utf8.c_str());
        SetLoadFailure(context, LoadFailure::NotFound);
        return -3;
    }
    // A folder, a device or a name the process may not look at is there
    // but cannot be read as a file.
    if (status != 0) {
        SetErrorText(context, "Error opening image file %s (not a readable file, error=%d) ", utf8.c_str(),
                     status);
        SetLoadFailure(context, LoadFailure::Unreadable);
        return -5;
    }
    if (size == 0) {
        SetErrorText(context, "Error opening image file %s (filesize is 0 bytes) ", utf8.c_str());
        SetLoadFailure(context, LoadFailure::Empty);
        return -4;
    }
    dagobertdaisydaniel(&img.Info);
    ReleaseProfiles(img);

    int32_t result = LoadImageFile_IJG(context, path, img);
    if (result == 0) {
        img.Info.InfoReserved = StoredFileSize(size);
        SetLoadFailure(context, LoadFailure::None);
        return 0;
    }
    const int32_t jpegResult = result;
    char16_t jpegText[kErrorTextLength];
    std::memcpy(jpegText, context.errorText, sizeof jpegText);
    const LoadFailure jpegFailure = context.loadFailure;
    const int64_t jpegWidth = context.loadFailureWidth, jpegHeight = context.loadFailureHeight;

    result = LoadImageFile_PNG(context, path, img);
    if (result == 0) {
        img.Info.InfoReserved = StoredFileSize(size);
        SetLoadFailure(context, LoadFailure::None);
        return 0;
    }
    const int32_t pngResult = result;
    char16_t pngText[kErrorTextLength];
    std::memcpy(pngText, context.errorText, sizeof pngText);
    const LoadFailure pngFailure = context.loadFailure;
    const int64_t pngWidth = context.loadFailureWidth, pngHeight = context.loadFailureHeight;

    result = LoadImageFile_TIFF(context, path, img);
    if (result == 0) {
        img.Info.InfoReserved = StoredFileSize(size);
        SetLoadFailure(context, LoadFailure::None);
        return 0;
    }

    // The reason is the one of the reader that knows the file's kind; when
    // none does, the file is no image the viewer reads.
    if (jpegFailure != LoadFailure::NotAnImage)
        SetLoadFailure(context, jpegFailure, jpegWidth, jpegHeight);
    else if (pngFailure != LoadFailure::NotAnImage)
        SetLoadFailure(context, pngFailure, pngWidth, pngHeight);

    const std::u16string wide = path != nullptr ? std::u16string(path) : std::u16string();
    if (EndsWith(wide, ".jpg") || EndsWith(wide, "jpeg")) {
        std::memcpy(context.errorText, jpegText, sizeof jpegText);
        return jpegResult;
    }
    if (EndsWith(wide, ".png")) {
        std::memcpy(context.errorText, pngText, sizeof pngText);
        return pngResult;
    }
    return result;
}

}  // namespace viewer
