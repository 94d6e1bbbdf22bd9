// ZcomWString: conversions between UTF-16 text and narrow text (through the
// global locale's wide ctype facet) and to UTF-8.
#include "zcom_wstring.h"

#include <cstring>
#include <cwchar>
#include <locale>

#include "zcom_string.h"

namespace {

const std::ctype<wchar_t>& WideFacet() { return std::use_facet<std::ctype<wchar_t>>(std::locale()); }

// A widened character that has no UTF-16 unit (the facet's "no wide form")
// becomes the replacement character.
char16_t ToUnit(wchar_t w) { return uint32_t(w) > 0xFFFF ? char16_t(0xFFFD) : char16_t(w); }

}  // namespace

ZcomWString::ZcomWString(const char* narrow) : ZcomWString() { *this = narrow; }

ZcomWString& ZcomWString::operator=(const char* narrow) {
    if (narrow == nullptr) {
        Empty();
        return *this;
    }
    size_t n = std::strlen(narrow);
    if (n >= size_t(capacity_)) Reallocate(int32_t((int64_t(n) & ~int64_t(31)) + 64), false);
    const std::ctype<wchar_t>& facet = WideFacet();
    for (size_t i = 0; i < n; ++i) text_[i] = ToUnit(facet.widen(narrow[i]));
    length_ = int32_t(n);
    text_[length_] = 0;
    return *this;
}

int32_t ZcomWString::Format(const char16_t* format, ...) {
    va_list args;
    va_start(args, format);
    int32_t n = FormatV(format, args);
    va_end(args);
    return n;
}

void ZcomWString::ToAnsi(ZcomString& out) const {
    const std::ctype<wchar_t>& facet = WideFacet();
    char* buffer = out.GetBuffer(length_);
    for (int32_t i = 0; i <= length_; ++i) buffer[i] = facet.narrow(wchar_t(text_[i]), '_');
    out.ReleaseBuffer();
}

int32_t ZcomWString::ToUtf8(ZcomString& out) const {
    out = "";
    out.GrowBy(length_ * 3);
    for (int32_t i = 0; i < length_; ++i) {
        uint32_t u = uint16_t(text_[i]);
        if (u < 0x80) {
            out += char(u);
        } else if (u < 0x800) {
            out += char(0xC0 | u >> 6);
            out += char(0x80 | (u & 0x3F));
        } else {
            // A high surrogate followed by a low one is one character of four
            // bytes; an unpaired half is encoded on its own in three bytes.
            uint32_t next = i + 1 < length_ ? uint16_t(text_[i + 1]) : 0;
            if (u >= 0xD800 && u <= 0xDBFF && next >= 0xDC00 && next <= 0xDFFF) {
                uint32_t c = 0x10000 + ((u - 0xD800) << 10) + (next - 0xDC00);
                out += char(0xF0 | c >> 18);
                out += char(0x80 | (c >> 12 & 0x3F));
                out += char(0x80 | (c >> 6 & 0x3F));
                out += char(0x80 | (c & 0x3F));
                ++i;
                continue;
            }
            out += char(0xE0 | u >> 12);
            out += char(0x80 | (u >> 6 & 0x3F));
            out += char(0x80 | (u & 0x3F));
        }
    }
    return 0;
}
