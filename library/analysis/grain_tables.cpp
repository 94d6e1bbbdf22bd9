/*
 * Builds the grain tables. Each tile byte, with the bytes 5461 and 10922 places further on
 * (wrapping), gives a luminance deviation and two colour-difference deviations; these are scaled
 * by the spreads, converted to red, green and blue, and stored as clamped grain bytes.
 */
#include "analysis/grain_tables.h"

#include "analysis/noise_tile.h"

namespace {

uint8_t GrainByte(double value) {
    // A strength that is not a number gives no grain.
    if (value != value) return 128;
    // Clamping keeps the int conversion in range. Adding 0.5 and then truncating toward zero
    // treats signs differently: 2.6 gives 3 and so 131, while -2.6 gives int(-2.1) = -2 and so
    // 126.
    const double t = value < -1000.0 ? -1000.0 : (value > 1000.0 ? 1000.0 : value);
    const int v = static_cast<int>(t + 0.5) + 128;  // truncation toward zero
    return static_cast<uint8_t>(v < 0 ? 0 : (v > 255 ? 255 : v));
}

}  // namespace

void BuildGrainTables(uint8_t* tables, int32_t redFirst, double lumaSpread, double chromaSpread,
                      GrainScaling scaling) {
    const bool productFirst = scaling == GrainScaling::ProductFirst;
    const double ys = lumaSpread / 25.0;
    const double cs = chromaSpread / 25.0;
    auto scale = [&](int deviation, double spread, double scaled) {
        return productFirst ? deviation * spread / 25.0 : deviation * scaled;
    };
    uint8_t* first = tables;
    uint8_t* green = tables + kNoiseTileBytes;
    uint8_t* third = tables + 2 * kNoiseTileBytes;
    // The outer tables swap so that table k matches pixel byte k.
    uint8_t* red = redFirst ? first : third;
    uint8_t* blue = redFirst ? third : first;
    for (int b = 0; b < kNoiseTileBytes; ++b) {
        const double y = scale(kNoiseTile[b] - 128, lumaSpread, ys);
        const double u = scale(kNoiseTile[(b + 5461) % kNoiseTileBytes] - 128, chromaSpread, cs);
        const double v = scale(kNoiseTile[(b + 10922) % kNoiseTileBytes] - 128, chromaSpread, cs);
        red[b] = GrainByte(y + 1.402 * v);
        green[b] = GrainByte(y - 0.344136 * u - 0.714136 * v);
        blue[b] = GrainByte(y + 1.772 * u);
    }
}
