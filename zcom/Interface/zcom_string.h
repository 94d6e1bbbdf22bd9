// ZcomString: the library's narrow string (see ZcomBasicString for storage
// and wire form).
#pragma once

#include "zcom_basic_string.h"
#include "zcom_stream.h"

class ZcomString : public ZcomBasicString<char> {
  public:
    using ZcomBasicString<char>::ZcomBasicString;
    using ZcomBasicString<char>::operator=;
    ZcomString() = default;
    ZcomString(const ZcomString&) = default;
    ZcomString& operator=(const ZcomString& other) {
        ZcomBasicString<char>::operator=(other);
        return *this;
    }

    // -1, 0 or 1: bytes compared as unsigned values, a proper prefix first.
    int Compare(const ZcomString& other) const { return *this < other ? -1 : (other < *this ? 1 : 0); }

    int32_t Format(const char* format, ...) __attribute__((format(printf, 2, 3)));
};

inline ZcomStream& operator<<(ZcomStream& s, const ZcomString& text) {
    text.Write(s);
    return s;
}
inline ZcomStream& operator>>(ZcomStream& s, ZcomString& text) {
    text.Read(s);
    return s;
}
