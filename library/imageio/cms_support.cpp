/*
 * Formats and appends the fixed 1024-byte colour-management texts, cutting or refusing text that
 * will not fit, and gives the byte size of one pixel in a Little CMS format.
 */
#include "imageio/cms_support.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>

namespace {
constexpr size_t kTextSize = 1024;
}  // namespace

void SetCmsText(char* text, const char* format, ...) {
    va_list args;
    va_start(args, format);
    // vsnprintf always terminates within kTextSize, so a long message is cut short rather than
    // written past the text.
    std::vsnprintf(text, kTextSize, format, args);
    va_end(args);
}

void AppendCmsText(char* text, const char* suffix) {
    const size_t have = strnlen(text, kTextSize);
    const size_t add = std::strlen(suffix);
    if (have + add < kTextSize) std::memcpy(text + have, suffix, add + 1);
}

size_t FormatPixelBytes(cmsUInt32Number format) {
    const size_t sample = T_BYTES(format) == 0 ? 8 : T_BYTES(format);
    return (T_CHANNELS(format) + T_EXTRA(format)) * sample;
}
