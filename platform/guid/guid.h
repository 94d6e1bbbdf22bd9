// Globally unique identifiers: 128 random bits marked as version 4, and their
// text form with the third group in lower-case hexadecimal.
#pragma once

#include <cstdint>
#include <string>

namespace platform {

struct Guid {
    uint32_t data1 = 0;
    uint16_t data2 = 0;
    uint16_t data3 = 0;
    uint8_t data4[8] = {};

    bool IsNil() const;
};

// Fills guid from the system's random source; false when it gave nothing.
bool NewGuid(Guid& guid);

// "%08lX-%04X-%04x-%02X%02X-%02X%02X%02X%02X%02X%02X": the 32-bit, the two
// 16-bit groups (the second in lower case) and the eight bytes.
std::string GuidText(const Guid& guid);

}  // namespace platform
