/*
 * Saves an image by choosing a path and a format, encoding the image into memory with the
 * library's codec, and then placing those bytes in the file. SaveImageFile resets the context's
 * save status and derives the final path with PathAsWritten. It copies that path back into the
 * caller's buffer and then dispatches by extension to one of three writers. Each writer first
 * converts a line- or plane-interleaved image to pixel interleave in place, then applies the
 * context's resolution settings and encodes. It hands the buffer to WriteEncoded, which frees it
 * and records the system error.
 */
#include "viewer/driver/image_file_writing.h"

#include <strings.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <string>

#include "imageio/image_encoders.h"
#include "imageio/load_image.h"
#include "inifile/ini_file.h"
#include "platform/files/file_services.h"
#include "viewer/driver/jpeg_source_markers.h"

namespace viewer {

namespace {

// The code of every unwritten file, including the refusals for a missing path or a path too long
// for the caller's buffer.
constexpr int32_t kNotWritten = -6;
// ".jpeg" is five characters, the longest known extension; for example "photo.backup" gives
// ".backup" of seven characters and so no extension.
constexpr size_t kMaxExtension = 5;  // characters, dot included

// A null path gives an empty string, so the error texts then name an empty path.
std::string Utf8Path(const char16_t* path) {
    std::string out;
    if (path != nullptr) WideToUtf8String(out, path);
    return out;
}

// The extension of a path: from its last '.' when that part of the file name
// has at most five characters, else none.
std::u16string ExtensionOf(const std::u16string& path) {
    const size_t dot = path.find_last_of(u'.');
    if (dot == std::u16string::npos) return {};
    const std::u16string extension = path.substr(dot);
    // A dot in a folder name is not an extension: "/a.b/photo" yields ".b/photo", which holds a
    // '/' and is rejected.
    if (extension.size() > kMaxExtension || extension.find(u'/') != std::u16string::npos) return {};
    return extension;
}

// Compares case-insensitively after converting to UTF-8, so ".JPG" matches ".jpg"; `name` must
// include the dot.
bool IsExtension(const std::u16string& extension, const char* name) {
    std::string utf8;
    WideToUtf8String(utf8, extension.c_str());
    return strcasecmp(utf8.c_str(), name) == 0;
}

bool IsKnownExtension(const std::u16string& extension) {
    for (const char* name : {".jpg", ".jpeg", ".tif", ".tiff", ".png"})
        if (IsExtension(extension, name)) return true;
    return false;
}

// Brings a line- or plane-interleaved image into pixel interleave when the
// context says that is its layout; 0 or the conversion's code with its text.
int32_t ToPixelInterleave(ImageFileContext& context, CAE_LoadImage& codec, AV_Image& img) {
    // Follows the context's interleave, not the record's own; for pixel interleave neither
    // conversion runs and the result stays 0.
    int32_t result = 0;
    if (context.interleave == AV_LineInt) result = codec.LineToPixelInt(img);
    if (context.interleave == AV_PlaneInt) result = codec.PlaneToPixelInt(img);
    if (result != 0) SetErrorText(context, "%s", codec.MessageUtf8().c_str());
    return result;
}

template <typename Codec>
void ApplySaveSettings(const ImageFileContext& context, Codec& codec) {
    // Pixel interleave, since ToPixelInterleave has already converted the image.
    codec.m_requestedInterleave = AV_PixelInt;  // converted beforehand
    codec.m_saveResolutionMode = context.DPIResolutionSaveMode;
    codec.m_defaultSaveResolution = context.DPIResolutionSaveDefault;
}

// Writes the encoded file into place. 0, or -6 with a text naming the step.
int32_t WriteEncoded(ImageFileContext& context, const std::string& path, unsigned char* bytes, uint64_t size,
                     const char* format) {
    // Filled by the platform call with the step that failed; starting empty keeps the text well
    // formed if it is not set.
    const char* stage = "";
    const int error = context.placeAsAgreed ? platform::SaveFileContents(
                                                  path, bytes, size_t(size), context.agreedFile, stage,
                                                  context.saveWhy, &context.saveSettled, &context.saveChanged)
                                            : platform::ReplaceFileContents(path, bytes, size_t(size), stage);
    // The encoded buffer is released here whether or not the write succeeded.
    std::free(bytes);
    // Kept even when 0, so GetSaveError reflects this save only.
    context.saveError = error;
    if (error == 0) return 0;
    SetErrorText(context, format, path.c_str());
    // Appends "(<stage>: <reason>). ", preferring the platform's own reason over the C library's
    // text for the error code.
    AppendErrorText(context, std::string("(") + stage + ": " +
                                 (context.saveWhy.empty() ? std::strerror(error) : context.saveWhy) + "). ");
    return kNotWritten;
}

}  // namespace

int32_t SaveImageFile_IJG(ImageFileContext& context, const char16_t* path, AV_Image& img) {
    const std::string utf8 = Utf8Path(path);
    CAE_LoadJPG codec;
    // The conversion happens in place before encoding, so the image stays pixel-interleaved even
    // when encoding later fails.
    int32_t result = ToPixelInterleave(context, codec, img);
    if (result != 0) return result;
    ApplySaveSettings(context, codec);
    codec.m_quality = context.JpegComprQuality;
    // The copied EXIF block keeps the orientation: the pixels go as they are.
    codec.m_writeUpright = false;
    // The markers chosen for this image are carried into the new file beside the encoded pixels.
    codec.m_extraMarkers = SelectSourceMarkers(context, img);
    unsigned char* bytes = nullptr;
    uint64_t size = 0;
    result = codec.SaveImageFile_IJG(bytes, size, img);
    if (result != 0) {
        SetErrorText(context, "%s", codec.MessageUtf8().c_str());
        return result;
    }
    return WriteEncoded(context, utf8, bytes, size, "Error in fopen when saving image %s. ");
}

int32_t SaveImageFile_PNG(ImageFileContext& context, const char16_t* path, AV_Image& img) {
    const std::string utf8 = Utf8Path(path);
    CAE_LoadPNG codec;
    int32_t result = ToPixelInterleave(context, codec, img);
    if (result != 0) return result;
    ApplySaveSettings(context, codec);
    unsigned char* bytes = nullptr;
    uint64_t size = 0;
    result = codec.SaveImageFile_PNG(bytes, size, img);
    if (result != 0) {
        SetErrorText(context, "Error writing PNG file %s: %s", utf8.c_str(), codec.MessageUtf8().c_str());
        return result;
    }
    return WriteEncoded(context, utf8, bytes, size, "Error saving png image %s (could not write the file) ");
}

int32_t SaveImageFile_TIFF(ImageFileContext& context, const char16_t* path, AV_Image& img) {
    const std::string utf8 = Utf8Path(path);
    CAE_LoadTiff codec;
    int32_t result = ToPixelInterleave(context, codec, img);
    if (result != 0) return result;
    ApplySaveSettings(context, codec);
    unsigned char* bytes = nullptr;
    uint64_t size = 0;
    result = codec.SaveImageFile_TIFF(bytes, size, img);
    if (result != 0) {
        SetErrorText(context, "Error saving tiff image %s. ", utf8.c_str());
        AppendErrorText(context, codec.MessageUtf8());
        return result;
    }
    return WriteEncoded(context, utf8, bytes, size, "Error saving tiff image %s. ");
}

std::u16string PathAsWritten(const std::u16string& wanted, const AV_Image& img) {
    std::u16string target = wanted;
    std::u16string extension = ExtensionOf(target);
    if (!IsKnownExtension(extension)) {
        std::u16string own;
        // FileName is a fixed array; strnlen bounds the read to its size in case it holds no
        // terminator.
        Utf8ToWString(own, std::string(img.FileName, strnlen(img.FileName, sizeof img.FileName)).c_str());
        extension = ExtensionOf(own);
        // Example: wanted "out" with own name "shot.PNG" gives "out.PNG"; with own name "raw.bmp"
        // it gives "out.bmp", and the next check turns that into "out.bmp.tif".
        target += extension;
    }
    if (!IsKnownExtension(extension)) target += u".tif";
    return target;
}

int32_t SaveImageFile(ImageFileContext& context, char16_t* path, size_t capacity, AV_Image& img) {
    // Every save status is reset first, so what the getters report belongs to this call only.
    context.saveError = 0;
    context.saveWhy.clear();
    context.saveChanged = platform::FilesChanged();
    context.saveSettled.clear();
    if (path == nullptr || capacity == 0) {
        SetErrorText(context, "SaveImageFile: no path given. ");
        return kNotWritten;
    }
    const std::u16string target = PathAsWritten(path, img);
    const std::u16string extension = ExtensionOf(target);
    // One more character is needed for the terminator: with capacity 11, "out.bmp.tif" (11
    // characters) needs 12 and is refused.
    if (target.size() + 1 > capacity) {
        context.saveError = ENAMETOOLONG;
        SetErrorText(context, "Error saving image %s (the path of %zu characters does not fit %zu). ",
                     Utf8Path(target.c_str()).c_str(), target.size(), capacity - 1);
        return kNotWritten;
    }
    // Copies the terminator too, so the caller's buffer names the file actually written.
    std::memcpy(path, target.c_str(), (target.size() + 1) * sizeof(char16_t));
    if (IsExtension(extension, ".jpg") || IsExtension(extension, ".jpeg"))
        return SaveImageFile_IJG(context, path, img);
    if (IsExtension(extension, ".png")) return SaveImageFile_PNG(context, path, img);
    // PathAsWritten guarantees one of the five known extensions, so only ".tif" and ".tiff" reach
    // here.
    return SaveImageFile_TIFF(context, path, img);
}

}  // namespace viewer
