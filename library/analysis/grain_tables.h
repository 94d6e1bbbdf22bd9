// Grain tables: three 128 x 128 byte tables, one per pixel byte, built from
// the noise tile as independent luminance and colour-difference grain turned
// into red, green and blue (the JFIF YCbCr conversion).  The noise-reduction
// pattern tables and the grain-addition tables are both of this form.
#pragma once

#include <cstdint>

constexpr int kGrainTableBytes = 3 * 128 * 128;

// Order in which a tile deviation d = p - 128 meets a spread s: the
// noise-reduction pattern scales the spread first, d x (s / 25); grain
// addition multiplies first, d x s / 25. The two round apart in the last bit
// of a few entries, and each table must match its own rule exactly.
enum class GrainScaling { SpreadFirst, ProductFirst };

// Fills `tables` (kGrainTableBytes) with grain of standard deviation
// lumaSpread in luminance and chromaSpread in both colour differences
// (grey levels; the tile's own spread of 25 is unit grain).  Entries are
// 128 + grain, clamped to 0..255.  The middle table holds green; the first
// holds red and the third blue when redFirst is non-zero, the other way
// round when it is 0, so that table k matches byte k of a pixel.
void BuildGrainTables(uint8_t* tables, int32_t redFirst, double lumaSpread, double chromaSpread,
                      GrainScaling scaling = GrainScaling::SpreadFirst);
