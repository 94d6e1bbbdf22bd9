// Identifier and location texts of the older Zcom level: ids read back from
// "%d-%d-%d-%d", and the one form of location a proxy may be connected to,
// a host name or dotted IPv4 address with a numeric port.
#pragma once

#include <cstdint>
#include <string>

namespace zcom_older {

// "56-206-38-19" gives ZcomMakeId(56, 206, 38, 19). Null text, fewer than
// four numbers, a number outside 0..255 or anything after the fourth
// number gives 0.
uint32_t ZcomParseId(const char* text);
// "%d-%d-%d-%d", high byte first.
std::string ZcomIdText(uint32_t id);
// "%d.%d.%d.%d:%d" of an address in network byte order and a port.
std::string ZcomAddressText(uint32_t address, uint16_t port);

// A location "host:port": the host made of letters, digits, '.' and '-'
// (1 to 127 characters), the port decimal from 1 to 65535, nothing else.
// False for every other text (library paths among them).
bool ZcomParseLocation(const char* text, std::string& host, uint16_t& port);

}  // namespace zcom_older
