// The library's own printf-style formatter for narrow and wide strings.
// Numbers and pointers go through the C library's bounded formatter, each
// into a fixed room (a longer result is cut at the room's end); texts, '%c'
// and the padding of '%s' are handled here. '%s' pads only with the flags
// ' ' or '0', and then in front; precision is ignored for texts.
#include <cassert>
#include <cstdio>

#include "zcom_basic_string.h"

namespace {

// Per-character-type caps on how many characters the C library may write for each kind of
// conversion; a result longer than its cap is cut to the cap less one, since the last place holds
// the terminator.
template <typename Char>
struct Rooms;
template <>
struct Rooms<char> {
    static constexpr int kFloat = 128, kInt = 32, kInt64 = 64, kPointer = 32;
};
template <>
struct Rooms<char16_t> {
    static constexpr int kFloat = 512, kInt = 32, kInt64 = 64, kPointer = 128;
};

// Built character by character so that one template serves both the narrow and the wide string.
template <typename Char>
const Char* NullText() {
    static const Char text[] = {'(', 'n', 'u', 'l', 'l', ')', 0};
    return text;
}

bool IsDigit(int c) { return c >= '0' && c <= '9'; }

}  // namespace

// Empties the string, copies each ordinary character as it comes, and turns each conversion into
// text, taking its argument from a copy of `args`; returns the resulting length.
template <typename Char>
int32_t ZcomBasicString<Char>::FormatV(const Char* format, va_list args) {
    Empty();
    if (format == nullptr) return 0;
    va_list ap;
    va_copy(ap, args);
    for (const Char* p = format; *p != 0; ++p) {
        if (*p != '%') {
            *this += *p;
            continue;
        }
        ++p;
        if (*p == '%') {
            *this += Char('%');
            continue;
        }
        // Flags; the last one other than '*' is the pad character.
        char flags[8];
        int nflags = 0;
        int pad = 0;
        long width = 0;
        // A '*' takes the width from the next int argument; every other flag is kept for the
        // rebuilt conversion (at most seven, leaving room for the terminator) and also becomes the
        // pad.
        for (; *p == '#' || *p == '*' || *p == ' ' || *p == '+' || *p == '-' || *p == '0'; ++p) {
            if (*p == '*') {
                width = va_arg(ap, int);
            } else {
                pad = int(*p);
                if (nflags < int(sizeof flags) - 1) flags[nflags++] = char(*p);
            }
        }
        flags[nflags] = 0;
        // Digits are read only when no '*' supplied a non-zero width.
        if (width == 0) {
            for (; IsDigit(int(*p)); ++p) width = width * 10 + (int(*p) - '0');
        }
        long precision = -1;
        if (*p == '.') {
            ++p;
            if (*p == '*') {
                precision = va_arg(ap, int);
                ++p;
            } else {
                precision = 0;
                for (; IsDigit(int(*p)); ++p) precision = precision * 10 + (int(*p) - '0');
            }
            assert(precision >= 0 && "nPrecision >= 0");
            // A negative precision from '*' ends formatting, keeping the text built so far.
            if (precision < 0) break;
        }
        int longs = 0;
        // One 'l' means long and two or more mean long long, for the integer conversions only.
        for (; *p == 'l' || *p == 'L'; ++p) ++longs;
        const Char conv = *p;
        // A format ending inside a conversion stops here, keeping what was built.
        if (conv == 0) break;

        // The conversion rebuilt for the C library: flags, width, precision,
        // this platform's length modifier and the letter.
        char conversion[64];
        const char* length = longs >= 2 ? "ll" : longs == 1 ? "l" : "";
        // For example, flags "-", width 8, precision 2 and letter 'f' give "%-8.2f".
        auto build = [&](char letter, const char* len) {
            if (precision >= 0) {
                std::snprintf(conversion, sizeof conversion, "%%%s%ld.%ld%s%c", flags, width, precision, len,
                              letter);
            } else {
                std::snprintf(conversion, sizeof conversion, "%%%s%ld%s%c", flags, width, len, letter);
            }
        };
        // Sized for the largest cap; each call below is bounded by the cap for its own kind.
        char room[Rooms<Char>::kFloat];
        room[0] = 0;
        switch (conv) {
            case 'e':
            case 'f':
            case 'g':
            case 'G':
                build(char(conv), "");
                // Varargs promote float to double, so double is read for every floating
                // conversion.
                std::snprintf(room, Rooms<Char>::kFloat, conversion, va_arg(ap, double));
                break;
            case 'd':
            case 'i':
                build(char(conv), length);
                if (longs >= 2) {
                    std::snprintf(room, Rooms<Char>::kInt64, conversion, va_arg(ap, long long));
                } else if (longs == 1) {
                    std::snprintf(room, Rooms<Char>::kInt, conversion, va_arg(ap, long));
                } else {
                    std::snprintf(room, Rooms<Char>::kInt, conversion, va_arg(ap, int));
                }
                break;
            case 'o':
            case 'u':
            case 'x':
            case 'X':
                build(char(conv), length);
                if (longs >= 2) {
                    std::snprintf(room, Rooms<Char>::kInt64, conversion, va_arg(ap, unsigned long long));
                } else if (longs == 1) {
                    std::snprintf(room, Rooms<Char>::kInt, conversion, va_arg(ap, unsigned long));
                } else {
                    std::snprintf(room, Rooms<Char>::kInt, conversion, va_arg(ap, unsigned));
                }
                break;
            case 'p':
                // Flags, width and precision are not applied to pointers.
                std::snprintf(room, Rooms<Char>::kPointer, "%p", va_arg(ap, void*));
                break;
            case 'c':
                *this += Char(sizeof(Char) == 1 ? uint8_t(va_arg(ap, int)) : uint16_t(va_arg(ap, int)));
                continue;
            case 'n':
                (void)va_arg(ap, void*);
                continue;
            case 's': {
                // The argument must be a text of this string's own character type.
                const Char* text = va_arg(ap, const Char*);
                if (text == nullptr) {
                    *this += NullText<Char>();
                    continue;
                }
                long n = 0;
                while (text[n] != 0) ++n;
                if ((pad == ' ' || pad == '0') && n < width) {
                    // For example, "ab" with flags "0" and width 5 becomes "000ab".
                    for (long i = n; i < width; ++i) *this += Char(pad);
                }
                Append(text, int32_t(n));
                continue;
            }
            default:
                // The size of an unknown conversion's argument is unknown, so no later argument
                // can be found: formatting stops.
                assert(0);
                va_end(ap);
                return length_;
        }
        // Each byte is widened through unsigned char so that values above 127 do not turn
        // negative.
        for (const char* r = room; *r != 0; ++r) *this += Char(static_cast<unsigned char>(*r));
    }
    va_end(ap);
    return length_;
}

// Explicit instantiations let other files call FormatV for both character types without seeing its
// body.
template int32_t ZcomBasicString<char>::FormatV(const char*, va_list);
template int32_t ZcomBasicString<char16_t>::FormatV(const char16_t*, va_list);
