// The packed base colour table ("56TL" block), generated at build time by
// tools/base_lut and linked into the library's read-only data.
//
// Unpacked it holds one byte triple of deltas per point of the 65x65x65
// table (first axis outermost); each channel's delta, offset by 127, is
// taken along its own axis (byte 0 along the first, byte 1 along the
// second, byte 2 along the third), modulo 256.
#pragma once

#include <cstddef>
#include <cstdint>

constexpr uint32_t kBaseLutGridSize = 65;
constexpr uint32_t kBaseLutPackedLength = kBaseLutGridSize * kBaseLutGridSize * kBaseLutGridSize * 3;

extern const uint8_t kStoredBaseLut[];
extern const size_t kStoredBaseLutSize;

// Unpacks a base-table block into bytes 0..2 of every point of a 65x65x65
// table of 4-byte points; byte 3 stays. 0 on success, otherwise a
// StoredDataError (a block that does not unpack to exactly
// kBaseLutPackedLength bytes is refused); the table is untouched on failure.
int UnpackLutBlock(uint8_t* table, const uint8_t* blob, size_t blobSize);
