// ZcomWString: the library's wide string of UTF-16 units (see
// ZcomBasicString for storage and wire form), with the conversions to and
// from narrow text.
#pragma once

#include "zcom_basic_string.h"
#include "zcom_stream.h"

class ZcomString;

class ZcomWString : public ZcomBasicString<char16_t> {
  public:
    using ZcomBasicString<char16_t>::ZcomBasicString;
    using ZcomBasicString<char16_t>::operator=;
    ZcomWString() = default;
    ZcomWString(const ZcomWString&) = default;
    ZcomWString& operator=(const ZcomWString& other) {
        ZcomBasicString<char16_t>::operator=(other);
        return *this;
    }
    // Narrow text widened character by character with the global locale's
    // wide ctype facet; a null text gives the empty string.
    explicit ZcomWString(const char* narrow);
    ZcomWString& operator=(const char* narrow);

    int32_t Format(const char16_t* format, ...);

    // Narrows with the global locale's wide ctype facet, '_' for a character
    // without a narrow form.
    void ToAnsi(ZcomString& out) const;
    // UTF-8 of the text; returns 0.
    int32_t ToUtf8(ZcomString& out) const;
};

inline ZcomStream& operator<<(ZcomStream& s, const ZcomWString& text) {
    text.Write(s);
    return s;
}
inline ZcomStream& operator>>(ZcomStream& s, ZcomWString& text) {
    text.Read(s);
    return s;
}
