/*
 * Keeps the context's error text as UTF-16 while callers format, append and read it as UTF-8, and
 * sets the layout wanted for loaded images.
 */
#include "viewer/driver/image_file_context.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "inifile/ini_file.h"

namespace viewer {

ImageFileContext::ImageFileContext() { errorText[0] = 0; }

ImageFileContext::~ImageFileContext() { std::free(fileBuffer); }

void SetErrorText(ImageFileContext& context, const char* format, ...) {
    // Four bytes of UTF-8 per character at most: room for the whole text.
    char narrow[kErrorTextLength * 4];
    va_list args;
    va_start(args, format);
    const int n = std::vsnprintf(narrow, sizeof narrow, format, args);
    va_end(args);
    // A negative count is an encoding error that leaves the buffer undefined, so the text is
    // emptied instead.
    if (n < 0) narrow[0] = 0;
    Utf8ToWideBuffer(context.errorText, kErrorTextLength, narrow);
}

void AppendErrorText(ImageFileContext& context, const std::string& text) {
    // The old text goes through UTF-8 and back so that the joined text is cut to kErrorTextLength
    // by the same conversion SetErrorText uses.
    std::string joined = ErrorTextUtf8(context) + text;
    Utf8ToWideBuffer(context.errorText, kErrorTextLength, joined.c_str());
}

std::string ErrorTextUtf8(const ImageFileContext& context) {
    std::string out;
    WideToUtf8String(out, context.errorText);
    return out;
}

void SetImageLayout(ImageFileContext& context, int32_t colorOrder, int32_t interleave) {
    context.interleave = interleave;
    if (colorOrder == AV_BGR || colorOrder == AV_RGB) context.colorOrder = colorOrder;
}

}  // namespace viewer
