// The packed default ICC profiles ("56TL" blocks), generated at build time
// by tools/default_profiles and linked into the library's read-only data,
// with the exact size each unpacks to.
#pragma once

#include <cstddef>
#include <cstdint>

extern const uint8_t kStoredGrayProfile[];
extern const size_t kStoredGrayProfileSize;
extern const uint32_t kDefaultGrayProfileLength;

extern const uint8_t kStoredCmykProfile[];
extern const size_t kStoredCmykProfileSize;
extern const uint32_t kDefaultCmykProfileLength;
