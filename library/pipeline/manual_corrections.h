// Manual colour and tone corrections and the local (zone) corrections, baked
// into the enhancement core's two colour lookup tables.
//
// The working table (applied by the enhancement) is rebuilt from the base
// table: blend toward the identity by the colour factor, the three hue zones,
// the highlight curve, a smoothing, then the manual corrections with the
// brightness raised by 0.1. The second table (applied by the colour lookup
// step) is the identity with the manual corrections alone. Both are built in
// B, G, R orientation and turned afterwards when the instance works in
// R, G, B. CAE_EnhanceCore::LutFactorsChanged and RebuildColorLut, the entry
// points of a parameter change, are defined here too.
#pragma once

#include <cstdint>

#include "enhance_core.h"

// Zones of AE_LocalFactors::zones.
constexpr int kSkinZone = 0;
constexpr int kSkyZone = 1;
constexpr int kVegetationZone = 2;

// Tone and colour balance of any table: the byte tables of (brightness, the
// three channel offsets in table byte order, the two contrasts) and the
// saturation factor (1 keeps the saturation, 0 makes every point grey).
// Above 0.001 the byte tables come first, else the saturation.
void ApplyToneAndBalance(uint8_t* table, double brightness, double o0, double o1, double o2,
                         double contrastUpper, double contrastLower, double saturationFactor);

// The zone part of the working table's rebuild, on the working table as it
// stands (normally the base table): stores the factors, limited to their
// ranges, as the core's applied local factors, then blends, runs the three
// zones, the highlight curve and the smoothing.
void ApplyLocalCorrections(CAE_EnhanceCore& core, const AE_LocalFactors& factors);

// The manual part on the working table: stores the factors as the core's
// applied manual factors, applies tone, balance and saturation and, with the
// white-fix flag, pins the top corner of the table to white.
void ApplyManualCorrections(CAE_EnhanceCore& core, const AE_ManualFactors& factors);

// Second table = identity with the manual corrections (no white fix).
void BuildSecondTable(CAE_EnhanceCore& core, const AE_ManualFactors& factors);
