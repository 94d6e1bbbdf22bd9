// Linux implementation of identifiers on getrandom.
#include "platform/guid/guid.h"

#include <sys/random.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

namespace platform {

bool Guid::IsNil() const {
    if (data1 != 0 || data2 != 0 || data3 != 0) return false;
    for (uint8_t b : data4) {
        if (b != 0) return false;
    }
    return true;
}

bool NewGuid(Guid& guid) {
    uint8_t bytes[16];
    size_t done = 0;
    while (done < sizeof bytes) {
        // With flags 0, getrandom waits until the system's pool is ready and may return fewer
        // bytes than asked, hence the loop.
        const ssize_t n = ::getrandom(bytes + done, sizeof bytes - done, 0);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        done += static_cast<size_t>(n);
    }
    // The groups take the random bytes in host byte order. All 128 bits are random before the
    // version and variant bits are overwritten.
    std::memcpy(&guid.data1, bytes, 4);
    std::memcpy(&guid.data2, bytes + 4, 2);
    std::memcpy(&guid.data3, bytes + 6, 2);
    std::memcpy(guid.data4, bytes + 8, 8);
    // Version 4 (random) in the top bits of the third group, variant 1 in the
    // first byte of the last eight.
    guid.data3 = static_cast<uint16_t>((guid.data3 & 0x0FFF) | 0x4000);
    // The mask keeps the low six bits and sets the top two to 10.
    guid.data4[0] = static_cast<uint8_t>((guid.data4[0] & 0x3F) | 0x80);
    return true;
}

std::string GuidText(const Guid& guid) {
    char text[40];
    // The widest result is 36 characters plus the NUL, which fits the 40-byte buffer. n is that
    // length without the NUL.
    const int n = std::snprintf(text, sizeof text, "%08lX-%04X-%04x-%02X%02X-%02X%02X%02X%02X%02X%02X",
                                static_cast<unsigned long>(guid.data1), unsigned{guid.data2},
                                unsigned{guid.data3}, unsigned{guid.data4[0]}, unsigned{guid.data4[1]},
                                unsigned{guid.data4[2]}, unsigned{guid.data4[3]}, unsigned{guid.data4[4]},
                                unsigned{guid.data4[5]}, unsigned{guid.data4[6]}, unsigned{guid.data4[7]});
    return std::string(text, static_cast<size_t>(n));
}

}  // namespace platform
