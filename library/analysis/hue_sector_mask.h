// Hue-sector masks: 256 x 256-bit tables that say whether the colour a pair
// of colour-difference bytes stands for lies within a ring of chroma and a
// sector of hue angles.  The sharpening, noise-reduction and red-eye objects
// test pixels against them with one bit lookup.
#pragma once

#include <cstdint>

constexpr int kHueMaskWords = 256 * 8;  // row j: eight 32-bit words

// One hue zone: the first four values select the mask; the brightness
// bounds are compared with a pixel's channel sum by the steps.
struct HueZone {
    float outerRadius;
    float innerRadius;
    float endAngle;    // degrees; an end above 360 wraps through 0
    float startAngle;  // degrees
    float brightnessMax;
    float brightnessMin;
};

// Zones of greens, skin reds and sky blues that the sharpening and the
// noise reduction share.
extern const HueZone kDefaultHueZones[3];

// Bit k of row j (word 8 j + k / 32, bit k % 32) stands for the byte pair
// (j, k); layoutFlag selects which byte of the pair is the red difference.
void BuildHueSectorMask(int32_t layoutFlag, float outerRadius, float innerRadius, float endAngle,
                        float startAngle, uint32_t* mask);

inline bool HueMaskBit(const uint32_t* mask, int j, int k) {
    return (mask[j * 8 + (k >> 5)] >> (k & 31)) & 1u;
}

// The bit table of the mask tests, kept as sixteen pairs (4^i, 2 x 4^i):
// entries 1, 2, 4, ..., 2^31 (the last as the most negative int32).
void FillBitTable(int32_t table[32]);

// The red-eye colour-class tables 0, 1, 2, 4 and 5 from the five colour
// groups of the red-eye parameters (six floats per group, the first four
// select the mask).  Table 3 is left for the pixel classification.
constexpr int kRedEyeColourGroups = 5;
constexpr int kRedEyeColourTables = 6;
void BuildRedEyeHueMasks(const float* groups, int32_t colourOrder,
                         uint32_t tables[kRedEyeColourTables][kHueMaskWords]);
