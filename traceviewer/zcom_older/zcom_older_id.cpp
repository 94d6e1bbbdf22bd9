// Parsing and formatting of ids and locations of the older level.
#include "zcom_older_id.h"

#include <cctype>
#include <cstdio>
#include <cstring>

#include "zcom_id.h"
#include "zcom_string.h"

namespace zcom_older {

namespace {

// A decimal number of 1 to `max_digits` digits at text; advances past it.
bool ReadDecimal(const char*& text, unsigned max_digits, unsigned long& value) {
    // Resets value first, so a failed read never leaves an earlier number in it.
    value = 0;
    unsigned digits = 0;
    while (std::isdigit(static_cast<unsigned char>(*text))) {
        // The count is checked before the digit is added, so value holds at most max_digits
        // digits: 999 for 3 and 99999 for 5, both far inside unsigned long.
        if (++digits > max_digits) return false;
        value = value * 10 + unsigned(*text - '0');
        ++text;
    }
    // With no digit at all, such as "--", the result is false and text is not moved.
    return digits > 0;
}

}  // namespace

uint32_t ZcomParseId(const char* text) {
    if (text == nullptr) return 0;
    unsigned long part[4];
    for (int i = 0; i < 4; ++i) {
        // The text pointer moves past this character even when it is not '-', but the result is
        // then 0 anyway.
        if (i > 0 && *text++ != '-') return 0;
        // Leading zeros pass: "007" reads as 7. "256" fits in three digits and fails the range
        // check instead.
        if (!ReadDecimal(text, 3, part[i]) || part[i] > 255) return 0;
    }
    if (*text != '\0') return 0;
    return ZcomMakeId(unsigned(part[0]), unsigned(part[1]), unsigned(part[2]), unsigned(part[3]));
}

std::string ZcomIdText(uint32_t id) {
    ZcomString text;
    ZcomFormatId(id, text);
    return text.GetText();
}

std::string ZcomAddressText(uint32_t address, uint16_t port) {
    ZcomString text;
    ZcomFormatAddress(address, port, text);
    return text.GetText();
}

bool ZcomParseLocation(const char* text, std::string& host, uint16_t& port) {
    if (text == nullptr) return false;
    const char* colon = std::strchr(text, ':');
    // The first ':' splits host from port, so in "a:1:2" the port text "1:2" fails at its second
    // ':'.
    if (colon == nullptr || colon == text || colon - text > 127) return false;
    for (const char* c = text; c < colon; ++c) {
        if (!std::isalnum(static_cast<unsigned char>(*c)) && *c != '.' && *c != '-') return false;
    }
    const char* digits = colon + 1;
    unsigned long value = 0;
    // Leading zeros count toward the five digits: "08080" gives 8080, while "0" and "65536" fail.
    if (!ReadDecimal(digits, 5, value) || *digits != '\0' || value == 0 || value > 65535) return false;
    // Host and port are written only on success.
    host.assign(text, colon);
    port = uint16_t(value);
    return true;
}

}  // namespace zcom_older
