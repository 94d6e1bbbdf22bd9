/*
 * Rasterises hue-sector masks over every colour-difference byte pair, and builds the red-eye
 * colour-class tables from their parameter groups.
 */
#include "analysis/hue_sector_mask.h"

#include <cmath>
#include <cstring>

const HueZone kDefaultHueZones[3] = {
    {0.8f, 0.1f, 360.0f, 260.0f, 1.0f, 0.1f},
    {0.7f, 0.02f, 260.0f, 180.0f, 0.9f, 0.2f},
    {0.8f, 0.02f, 100.0f, 30.0f, 1.0f, 0.2f},
};

void BuildHueSectorMask(int32_t layoutFlag, float outerRadius, float innerRadius, float endAngle,
                        float startAngle, uint32_t* mask) {
    // Single precision throughout, so that the masks do not depend on how a
    // compiler widens intermediate values.
    const float s = 0.007843137718737125f;  // 2 / 255
    // The sine of 60 degrees, used to project the two differences onto plane axes p and q.
    const float c = 0.8660253882408142f;
    const float outer2 = outerRadius * outerRadius;
    const float inner2 = innerRadius * innerRadius;
    std::memset(mask, 0, sizeof(uint32_t) * kHueMaskWords);
    for (int j = 0; j < 256; ++j) {
        for (int k = 0; k < 256; ++k) {
            const float dj = static_cast<float>(j) - 127.25f;
            const float dk = static_cast<float>(k) - 127.25f;
            float p, q;
            if (layoutFlag != 0) {
                p = -c * dj * s;
                q = (dk - dj * 0.5f) * s;
            } else {
                p = -c * dk * s;
                q = (dj - dk * 0.5f) * s;
            }
            const float r2 = p * p + q * q;
            // The squared radius is compared with the squared bounds, so no square root is taken;
            // both bounds are inclusive.
            if (r2 < inner2 || r2 > outer2) continue;
            float h = std::atan2(q, p) * 57.29578f;
            if (h < 0.0f) h += 360.0f;
            // Hues below the start move up one turn. With start 300 and end 400, a hue of 20
            // becomes 380 and is set.
            if (h < startAngle) h += 360.0f;
            if (h >= startAngle && h <= endAngle) mask[j * 8 + (k >> 5)] |= 1u << (k & 31);
        }
    }
}

void FillBitTable(int32_t table[32]) {
    // 1 << 31 becomes the most negative int32.
    for (int i = 0; i < 32; ++i) table[i] = static_cast<int32_t>(uint32_t{1} << i);
}

void BuildRedEyeHueMasks(const float* groups, int32_t colourOrder,
                         uint32_t tables[kRedEyeColourTables][kHueMaskWords]) {
    // Group 3 goes to table 4, so table 3 is skipped.
    static constexpr int kTableOfGroup[kRedEyeColourGroups] = {0, 1, 2, 4, 5};
    for (int g = 0; g < kRedEyeColourGroups; ++g) {
        const float* z = groups + 6 * g;
        BuildHueSectorMask(colourOrder, z[0], z[1], z[2], z[3], tables[kTableOfGroup[g]]);
    }
}
