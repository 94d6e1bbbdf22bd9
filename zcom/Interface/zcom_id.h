// Interface and class identifiers and kernel addresses: 32-bit values shown
// as four dotted bytes. An address is IPv4 in network byte order (first octet
// in the lowest byte) with a port in host order.
#pragma once

#include <cstdint>

class ZcomString;

// a<<24 | b<<16 | c<<8 | d, each argument taken by its low 8 bits. 0 means
// "no id given".
constexpr uint32_t ZcomMakeId(unsigned a, unsigned b, unsigned c, unsigned d) {
    return (a & 0xFFu) << 24 | (b & 0xFFu) << 16 | (c & 0xFFu) << 8 | (d & 0xFFu);
}

// "56-206-38-19": high byte first.
void ZcomFormatId(uint32_t id, ZcomString& out);

// "127.0.0.1:9000": first octet first.
void ZcomFormatAddress(uint32_t address, uint16_t port, ZcomString& out);
