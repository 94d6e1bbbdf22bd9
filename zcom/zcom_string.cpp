// ZcomString's variadic formatter entry.
#include "zcom_string.h"

// Starts the variable argument list, lets FormatV do the formatting and returns its count
// unchanged.
int32_t ZcomString::Format(const char* format, ...) {
    va_list args;
    va_start(args, format);
    int32_t n = FormatV(format, args);
    va_end(args);
    return n;
}
