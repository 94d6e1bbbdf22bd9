// The stored base colour lookup table and the orientation of such tables.
// A table has 65 x 65 x 65 points of 4 bytes; point (i, j, k) lies at byte
// i * 16900 + j * 260 + k * 4; bytes 0..2 are the three channel outputs,
// byte 3 is never written here.
#pragma once

#include <cstdint>

// Number of grid points per axis and bytes of one table.
constexpr int kLutGrid = 65;
constexpr int kLutPoints = kLutGrid * kLutGrid * kLutGrid;
constexpr int kLutBytes = kLutPoints * 4;

// Unpacks the library's stored base table into bytes 0..2 of every point of
// table (B, G, R orientation). 0 on success, -1 wrong magic, -2 unpacked
// length too large, another negative value for corrupt data; on failure the
// table is left as it was.
int UnpackStoredLutTable(uint8_t* table);

// Turns a table between B, G, R and R, G, B orientation in place: the new
// point (a, b, c) is the old point (c, b, a) with its three channel bytes
// reversed. Applying it twice restores the table.
void SwapLutTableOrientation(uint8_t* table);
