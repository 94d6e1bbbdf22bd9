/*
 * Formats the detail text of the red-eye exceptions and copies messages into an error text buffer.
 */
#include "redeye/red_eye_exceptions.h"

#include <cstdarg>
#include <cstdio>

const char kRedEyeOutOfMemoryText[] = "CAE_RERMemoryException: out of memory";

std::string RedEyeDetail(const char* format, ...) {
    char text[256];
    va_list args;
    va_start(args, format);
    // Details longer than 255 characters are cut; vsnprintf always terminates the buffer.
    std::vsnprintf(text, sizeof text, format, args);
    va_end(args);
    return text;
}

void StoreRedEyeMessage(char* errorText, size_t size, const char* message) {
    if (errorText == nullptr || size == 0) return;
    // A null message leaves the error text empty.
    std::snprintf(errorText, size, "%s", message != nullptr ? message : "");
}
