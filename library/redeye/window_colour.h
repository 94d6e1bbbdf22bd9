// Colour terms of the red-eye eye windows (bytes B, G, R, blue first): the
// hue plane x = 0.866 (G - R), y = B - 0.5 (G + R) with its chroma, the
// brightness, and membership of a colour class of the red-eye object. All
// single precision, as the rules that compare them were tuned.
#pragma once

#include <cmath>
#include <cstdint>

#include "redeye/pixel_classifier.h"
#include "redeye/red_eye_removal.h"

struct WindowColour {
    int32_t b, g, r;
    float x, y, chroma, brightness;
    int32_t sum;
};

inline WindowColour MeasureWindowColour(const uint8_t* bgr) {
    WindowColour c;
    c.b = bgr[0], c.g = bgr[1], c.r = bgr[2];
    c.x = 0.866f * static_cast<float>(c.g - c.r);
    c.y = static_cast<float>(c.b) - 0.5f * static_cast<float>(c.g + c.r);
    c.chroma = std::sqrt(c.x * c.x + c.y * c.y);
    c.sum = c.b + c.g + c.r;
    c.brightness = static_cast<float>(c.sum) / 3.0f;
    return c;
}

// Green: x > 0, y < 0 and chroma above 25.5.
inline bool IsGreenWindowColour(const WindowColour& c) {
    return c.x > 0.0f && c.y < 0.0f && c.chroma > 25.5f;
}

// Bounds of colour class k (table k) on the byte sum: int(765 x share),
// shares at params[6 k' + 5] (lower) and params[6 k' + 4] (upper) of the
// class's colour group k' (classes 0, 1, 2, 4, 5 are groups 0 to 4).
struct ColourClassBounds {
    const uint32_t* table;
    int32_t lower, upper;
};

inline ColourClassBounds WindowColourClass(const CAE_RedEyeRemoval& rer, int32_t table) {
    const int32_t group = table < 3 ? table : table - 1;
    return {rer.colourTables[table], static_cast<int32_t>(765.0f * rer.params[6 * group + 5].f),
            static_cast<int32_t>(765.0f * rer.params[6 * group + 4].f)};
}

// The class test on the window bytes; the tables are indexed in the
// instance's byte order (R first for colour order 1).
inline bool InWindowColourClass(const CAE_RedEyeRemoval& rer, const ColourClassBounds& k,
                                const WindowColour& c) {
    return rer.colourOrder == 1 ? InColourClass(k.table, k.lower, k.upper, c.r, c.g, c.b)
                                : InColourClass(k.table, k.lower, k.upper, c.b, c.g, c.r);
}
