// The state of the viewer's image-file routines: the colour order and layout
// wanted for loaded images, the save settings, the JPEG codec object of the
// last JPEG read (its decompression object keeps that file's markers for the
// JPEG writer, its tag store the EXIF entries) and the error text that every
// failing routine fills. One context per owner, used by one thread at a time.
#pragma once

#include <cstdarg>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "imageio/load_image.h"
#include "platform/files/file_services.h"
#include "viewer/driver/parameter_set.h"
#include "zarada_64.h"

namespace viewer {

// Characters of the error text, terminator included.
constexpr int kErrorTextLength = 1024;

// Why the last image load failed, in words a user can act on; the error
// text keeps the technical detail. Set by every failing load, so that a
// message never shows the reason of an earlier failure.
enum class LoadFailure : int32_t {
    None = 0,
    NotFound,    // no file of that name
    Empty,       // the file has no bytes
    Unreadable,  // the file is there but cannot be read (rights, a folder, a device)
    NotAnImage,  // none of the readers knows the content, or its kind is not supported
    Truncated,   // the data ends before the image does
    TooLarge,    // the declared pixel size is beyond what the decoders hold
    Damaged,     // a known format whose data the reader refuses
};

struct ImageFileContext {
    ImageFileContext();
    ~ImageFileContext();
    ImageFileContext(const ImageFileContext&) = delete;
    ImageFileContext& operator=(const ImageFileContext&) = delete;

    // Text of the last failure; a routine that succeeds leaves it unchanged.
    char16_t errorText[kErrorTextLength];
    // Reason of the last failed load and, for TooLarge, the declared size.
    LoadFailure loadFailure = LoadFailure::None;
    int64_t loadFailureWidth = 0;
    int64_t loadFailureHeight = 0;
    // The system's error code (errno) when the last save failed in writing
    // its file, 0 when it succeeded or failed for another reason.
    int saveError = 0;
    // With saveError, what became of the files when they changed while the
    // save checked them (platform::SaveFileContents); empty otherwise.
    std::string saveWhy;
    // The same for a message in the user's language.
    platform::FilesChanged saveChanged;
    // What the last save put back that a killed save to its name had taken
    // from under it, one "PATH: WHY" each (platform::SaveFileContents),
    // whether the save itself succeeded or not.
    std::vector<std::string> saveSettled;
    // How the next save takes its name: with `placeAsAgreed` only as
    // platform::SaveFileContents allows for `agreedFile` (a free name, or
    // the file the user agreed to replace); otherwise it replaces whatever
    // is there.
    bool placeAsAgreed = false;
    platform::ExistingFile agreedFile;
    int32_t colorOrder = AV_BGR;       // 0 or 1, for loaded three-channel images
    int32_t interleave = AV_PixelInt;  // wanted layout of loaded images

    // Codec object of the last JPEG read that succeeded, replaced only by
    // the next successful one; null before the first.
    std::unique_ptr<CAE_LoadJPG> jpeg;
    // UTF-8 path of the file whose markers `jpeg` holds. The writer copies
    // markers only into a save of an image read from that file.
    std::string jpegSource;
    int32_t thumbnailOffset = 0;  // EXIF 513 of that JPEG, 0 when absent
    int32_t thumbnailLength = 0;  // EXIF 514 of that JPEG, 0 when absent

    // Buffer of the last ReadFileToMemory (malloc, one zero byte more than
    // the file), owned by the context.
    unsigned char* fileBuffer = nullptr;
    uint64_t fileBufferSize = 0;

    int32_t JpegComprQuality = GetDefaultJpegQuality();
    double DPIResolutionSaveDefault = GetDefaultDpi();
    int32_t DPIResolutionSaveMode = GetDefaultDpiSaveMode();
};

// Formats the error text (printf rules; UTF-8 text and arguments), cut at
// kErrorTextLength - 1 characters.
void SetErrorText(ImageFileContext& context, const char* format, ...)
#if defined(__GNUC__)
    __attribute__((format(printf, 2, 3)))
#endif
    ;
// Appends UTF-8 text to the error text, within its length.
void AppendErrorText(ImageFileContext& context, const std::string& text);
// The error text as UTF-8.
std::string ErrorTextUtf8(const ImageFileContext& context);

// Stores the interleave; stores the colour order only when it is 0 or 1.
void SetImageLayout(ImageFileContext& context, int32_t colorOrder, int32_t interleave);

// The colour order the library's decoders are asked for.
inline int32_t RequestedOrder(const ImageFileContext& context) {
    return context.colorOrder == AV_BGR ? AV_BGR : AV_RGB;
}

}  // namespace viewer
