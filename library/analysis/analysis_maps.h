// Analysis maps: every analysed image reduced to a colour map of 3072 cells
// (64 x 48 for an image wider than tall, else 48 x 64) with its statistics,
// zone partition and per-channel curves. Everything the automatic
// enhancement decides is computed on this map; BuildAnalysisMaps runs the
// analysis in its fixed order and stores the results in the engine image.
#pragma once

#include <cstdint>

#include "analysis/map_statistics.h"
#include "analysis/zone_analysis.h"

class AE_Image;
class CAE_FaceDetection;

constexpr int kMapCells = 3072;
constexpr int kSampleColumnsWide = 256;  // sampling grid of a landscape image
constexpr int kSampleRowsWide = 192;

// Flags of BuildAnalysisMaps.
constexpr int32_t kMapsKeepZoneFeatures = 4;
constexpr int32_t kMapsDebugDumps = 8;

// Result of BuildAnalysisMaps for an image the analysis refuses.
constexpr int32_t kMapsNotAnalysable = -27;

struct AE_AnalysisMaps {
    AE_AnalysisMaps();
    AE_AnalysisMaps(const AE_AnalysisMaps&) = delete;  // the curve pointers point into the record
    AE_AnalysisMaps& operator=(const AE_AnalysisMaps&) = delete;

    // Builds the tone-class work area; false when it cannot be allocated.
    bool InitWorkAreas();

    double ccStrength = 0.5;  // colour-correction strength of the parameter record
    double brStrength = 0.5;  // brightness-correction strength of the parameter record
    double blackGain = 90.0;
    double blackScale = 90.0;
    double whiteStretch = 0.0;
    double neutralChroma = 20.0;  // chroma below which a cell is near-neutral
    double bpStrength = 0.5;
    double wpStrength = 1.0;
    double wpLimit = 20.0;
    double bpLimit = 10.0;
    double eqStrength = 0.03;
    double midSnowWeight = 0.1;
    double upperSnowWeight = 0.15;
    double lowerSnowWeight = 0.15;
    double midNightWeight = 0.0;
    double upperNightWeight = 0.2;
    double lowerNightWeight = -0.15;
    double eqStrengthArtificial = 0.15;
    double eqStrengthTungsten = 0.1;
    double eqStrengthStrongTungsten = 0.15;
    double tungstenCastGain = 2.0;
    double darkMean = 40.0;
    double brightMean = 160.0;
    double brightMin = 50.0;
    double minRange = 150.0;
    double midShift = 0.0;
    double artificialBlackGain = 2.0;
    double artificialWhiteGain = 2.0;
    double tungstenBlackGain = 2.0;
    double tungstenWhiteGain = 2.0;
    double secondPass = 1.0;
    double toneOffset = 0.0;
    float degreesPerRadian = 57.29578f;
    float sectorWidth = 11.25f;
    uint8_t corrected[3 * kMapCells] = {};  // the map after the curves, planes blue, green, red
    uint8_t planes[3 * kMapCells] = {};     // the map, planes blue, green, red, rows of mapWidth
    uint8_t mask[kMapCells] = {};           // opacity of each cell, 0 without alpha
    uint8_t toneLut[3][256] = {};           // final channel curves blue, green, red
    uint8_t lut0[3][256] = {};              // equalisation tables blue, green, red
    uint8_t identity[256] = {};
    AE_MapStatistics stats = {};           // of planes
    AE_MapStatistics statsCorrected = {};  // of corrected
    uint8_t monochrome = 0;                // the enhancement pass then uses no colour lookup
    const uint8_t* curves[3] = {};         // channel curves in the byte order of the working image
    float curveStrength = 1.0f;
    int32_t rangeClass = 0;
    float glow = 0.0f;
    int32_t mapWidth = 64;
    int32_t mapHeight = 48;
    double blackCastGain = 1.0;
    double whiteCastGain = 1.0;
    AE_ZoneAnalysis zones;
    double castProbability = 0.0;
};

// Runs the analysis of `image` into `maps` and the image's results: 0, or
// kMapsNotAnalysable when the image's second status word is set or it has
// no pixels of a three-colour order that can be sampled. `alphaPosition` is
// 0 (none), 1 (alpha byte last) or 2 (first); flags are
// kMapsKeepZoneFeatures and kMapsDebugDumps.
int32_t BuildAnalysisMaps(AE_AnalysisMaps& maps, AE_Image& image, int32_t interleave, int32_t alphaPosition,
                          CAE_FaceDetection* faceDetection, int32_t flags);

// Samples the three colour channels on the map grid and reduces them into
// three planes of 3072 bytes (in the image's channel order).
void SampleMapPlanes(const uint8_t* data, uint64_t width, uint64_t height, uint64_t bytesPerLine,
                     uint8_t* planes, int32_t interleave, int32_t alphaPosition);

// One byte channel sampled on the map grid and reduced to 3072 bytes: the
// sample of grid row i, column j is data[row(i) x rowStep + column(j) x pixelStep].
void SampleMapPlane(const uint8_t* data, uint64_t width, uint64_t height, uint64_t rowStep,
                    uint64_t pixelStep, uint8_t* map);

// Truncated means of 4 x 4 blocks of 16-bit samples, plane after plane:
// 192 x 256 (columns x rows) samples per plane to 48 x 64 bytes, or
// 256 x 192 to 64 x 48.
void Reduce4x4To48x64(const uint16_t* samples, uint8_t* output, int planeCount);
void Reduce4x4To64x48(const uint16_t* samples, uint8_t* output, int planeCount);

// Every cell of `dst` plane c = tables[c] of the same cell of `src` plane c.
void ApplyChannelTables(const uint8_t (*tables)[256], const uint8_t* src, uint8_t* dst, int cellsPerPlane);
