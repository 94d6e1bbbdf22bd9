// The fixed 128 x 128 noise tile that the noise-reduction pattern tables and
// the grain tables are built from: values centred on 128 (standard deviation
// 25, range 32..225) with neighbouring values negatively correlated, so that
// (value - 128) / 25 is grain of unit strength.  Generated at build time
// (tools/noise_tile) from a fixed seed.
#pragma once

#include <cstdint>

constexpr int kNoiseTileSide = 128;
constexpr int kNoiseTileBytes = kNoiseTileSide * kNoiseTileSide;

extern const uint8_t kNoiseTile[kNoiseTileBytes];
