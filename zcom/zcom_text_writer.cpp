// ZcomTextWriter: characters, texts and numbers of the container text form.
// Numbers go through std::to_chars into a buffer on the stack, which gives
// the C locale's "%d", "%lld", "%llu" and "%f" whatever locale the program
// has set.
#include "zcom_text_writer.h"

#include <charconv>
#include <cstring>
#include <ostream>

#include "zcom_string.h"
#include "zcom_wstring.h"

namespace {

// "%f" of the largest double: sign, 309 digits, point and six decimals.
constexpr int kNumberRoom = 400;

}  // namespace

void ZcomTextWriter::Put(const char* text, size_t length) { out_.write(text, std::streamsize(length)); }

ZcomTextWriter& ZcomTextWriter::operator<<(char c) {
    out_.put(c);
    return *this;
}

ZcomTextWriter& ZcomTextWriter::operator<<(const char* text) {
    if (text != nullptr) Put(text, std::strlen(text));
    return *this;
}

ZcomTextWriter& ZcomTextWriter::operator<<(const ZcomString& text) { return *this << text.GetText(); }

ZcomTextWriter& ZcomTextWriter::operator<<(const ZcomWString& text) {
    ZcomString narrow;
    text.ToAnsi(narrow);
    return *this << narrow;
}

#define ZCOM_WRITE_NUMBER(T, ...)                                                      \
    ZcomTextWriter& ZcomTextWriter::operator<<(T value) {                              \
        char room[kNumberRoom];                                                        \
        std::to_chars_result r = std::to_chars(room, room + kNumberRoom, __VA_ARGS__); \
        Put(room, size_t(r.ptr - room));                                               \
        return *this;                                                                  \
    }
ZCOM_WRITE_NUMBER(int16_t, int(value))
ZCOM_WRITE_NUMBER(uint16_t, unsigned(value))
ZCOM_WRITE_NUMBER(int32_t, value)
ZCOM_WRITE_NUMBER(uint32_t, value)
ZCOM_WRITE_NUMBER(int64_t, value)
ZCOM_WRITE_NUMBER(uint64_t, value)
// A float is widened first, as "%f" receives it.
ZCOM_WRITE_NUMBER(float, double(value), std::chars_format::fixed, 6)
ZCOM_WRITE_NUMBER(double, value, std::chars_format::fixed, 6)
#undef ZCOM_WRITE_NUMBER

ZcomTextWriter& ZcomTextWriter::EndLine() { return *this << '\n'; }

ZcomTextWriter& ZcomTextWriter::Indent(uint16_t n) {
    for (uint16_t i = 0; i < n; ++i) out_.put(' ');
    return *this;
}
