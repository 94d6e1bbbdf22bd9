// Statistics of one analysis map: channel and colour-component moments, the
// hue histogram, the grey-band colour casts turned into the shadow and
// highlight corrections BP and WP, high-key and low-key degrees, the
// single-hue orange test and 8-bit histograms.
//
// Colour components of a cell with blue B, green G, red R (0..255):
// x = 0.866 (G - R), y = B - (R + G)/2, z = (B + G + R)/3, chroma
// sqrt(x² + y²), hue angle atan2(y, x) in degrees (0..360).
#pragma once

#include <cstdint>

struct AE_AnalysisMaps;

constexpr int kGreyBands = 12;
constexpr int kHueBins = 33;

struct AE_MapStatistics {
    // Per channel blue, green, red; per component x, y, z.
    float bgrmeans[3];
    float bgrsigmas[3];
    float bgrmins[3];
    float bgrmaxs[3];
    float xyzmeans[3];
    float xyzsigmas[3];
    float xyzmins[3];
    float xyzmaxs[3];
    float satmean;
    float satsigma;
    float satmin;
    float satmax;
    // Per channel and grey band: mean of (channel - z) over the near-neutral cells.
    float greyCasts[3][kGreyBands];
    int32_t sectmaxix;   // most populated bin of secthist, 0..32
    int32_t sectmaxix2;  // most populated hue sector, 1..32
    // Share of the cells per hue bin: bin 0 chroma below 26, bin k the hue
    // sector [11.25 (k - 1), 11.25 k) degrees.
    float secthist[kHueBins];
    double BP[3];                    // shadow cast correction per channel
    double WP[3];                    // highlight cast correction per channel
    float skin, sky, veg;            // -1.0: not computed on the map
    float snow;                      // high-key degree 0..1
    float night;                     // low-key degree 0..1
    float tungsten, strongtungsten;  // single-hue orange images, 0 or 1
    uint16_t hist[4][256];           // B, G, R and grey floor((B + G + R)/3)
    // Smallest chroma among cells with 10 < z < 250, 20 < z < 230 and 50 < z < 200.
    float bandMinSat[3];
    // secthist sums over {1, 2, 9..12}, {25..28}, {3..9} and {18, 19}.
    float hueShares[4];
};

// Fills `stats` from three planes (blue, green, red) of mapWidth x mapHeight
// cells, with the parameters of `maps`.
void ComputeMapStatistics(const AE_AnalysisMaps& maps, const uint8_t* planes, AE_MapStatistics& stats);
