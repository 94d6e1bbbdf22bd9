// Sky and vegetation zones: the analysis map split into five zones (centre,
// top, bottom, left, right) whose borders move toward colour edges, every
// cell sorted into one of ten colour classes, and 28 zone features made from
// the class shares and zone brightnesses. Also the hue-class score, the
// centre-weighted share of cells in a fuzzy hue class.
#pragma once

#include <cstdint>

#include "analysis/tone_class_work.h"

class AE_Image;

constexpr int kZoneCount = 6;  // zones 0..4 and the whole map (5)
constexpr int kColorClassCount = 10;
constexpr int kZoneFeatureCount = 28;
constexpr int kClassifierInputCount = 106;
constexpr int kPartitionRows = 48;
constexpr int kPartitionColumns = 64;

// Zones: 0 centre, 1 top, 2 bottom, 3 left, 4 right, 5 whole map.
// Colour classes: 0 skin, 1 yellow-orange, 2 vegetation, 3 cyan-water,
// 4 sky, 5 other hues, 6 grey, 7 strongly saturated, 8 dark, 9 bright.
enum AE_ZoneFeature {
    CL_LRBck,
    CL_TDBck,
    CL_Flash,
    CL_Exp,
    CL_Cnt1,
    CL_Cnt2,
    CL_SkyI,
    CL_SkinI,
    CL_VegI,
    CL_Bck,
    CL_BckSky,
    CL_SkyVeg,
    CL_Portrait,
    CL_Indoors,
    CL_UglyI,
    CL_GrayMean,
    CL_GrayMax,
    CL_HighSatMean,
    CL_HighSatMax,
    CL_TuI,
    CL_H2OI,
    CL_BlackMean,
    CL_BlackMax,
    CL_WhiteMean,
    CL_WhiteMax,
    CL_MultiColor,
    CL_Monochrome1,
    CL_Monochrome2,
};

// The block whose address BuildZoneFeatures returns (all values /255 where
// they are colour values).
struct AE_ZoneFeatures {
    float features[kZoneFeatureCount];
    float classShare[kZoneCount][kColorClassCount];
    float classGrey[kZoneCount][kColorClassCount];    // mean z of the class's cells
    float classChroma[kZoneCount][kColorClassCount];  // mean chroma of the class's cells
    float zoneMean[kZoneCount][3];                    // mean x, y, z
    float maxZ, minZ;
    float meanX, meanY;            // over all cells
    float eigenLarge, eigenSmall;  // of the 2 x 2 covariance of x and y
    float axis[2];                 // unit principal axis
};

struct AE_ZoneAnalysis {
    AE_ZoneAnalysis();

    // Zone colour image: per cell, row by row, blue, green, red of its zone's mean colour.
    uint8_t classifierMap[3 * kPartitionRows * kPartitionColumns] = {};
    AE_ToneClassWork toneClass;
    int32_t zoneCounts[kZoneCount] = {};
    float classifierInput[kClassifierInputCount] = {};
    AE_ZoneFeatures zoneFeatures = {};
    // Partitions in landscape orientation (48 rows of 64 columns); a
    // portrait map reads them transposed.
    int16_t defaultZones[kPartitionRows][kPartitionColumns] = {};
    int16_t zoneix[kPartitionRows][kPartitionColumns] = {};
    int32_t partitionWidth = kPartitionColumns;
    int32_t partitionHeight = kPartitionRows;
    float xFactor = 0.866f;
};

// Zone features of a map given as three planes (blue, green, red) of
// width x height cells; null when the size is not 64 x 48 (landscape) or
// 48 x 64. Refines the zone borders up to `passes` times first.
const AE_ZoneFeatures* BuildZoneFeatures(AE_ZoneAnalysis& zones, const uint8_t* blue, const uint8_t* green,
                                         const uint8_t* red, int32_t width, int32_t height, int passes);

// One refinement pass: 0, 1 when a zone 0..4 had no cell, -1 on a size mismatch.
int32_t RefineZoneBoundaries(AE_ZoneAnalysis& zones, const uint8_t* blue, const uint8_t* green,
                             const uint8_t* red, int32_t width, int32_t height);

// Four times the centre-weighted membership share of hue class 0 (skin hues)
// over a three-plane map copy with planes red, green, blue; -1.0 for a
// missing image.
float HueClassScore(const AE_Image* mapCopy);

// Steps of the score.
bool ConvertMapToHsv(const AE_Image* source, AE_Image* destination);
float HueClassMembership(const AE_Image* hsv, AE_Image* membership, int type);
void DilatePlanes(AE_Image* image, int size);
void ErodePlanes(AE_Image* image, int size);
