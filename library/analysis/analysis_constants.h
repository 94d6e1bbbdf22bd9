// Numeric constants shared by the image analysis: the sRGB decoding tables,
// the membership slopes of the fuzzy hue classes, the rotated skin ellipse of
// the zone colour classes and the skin-tone reference point of faces.
//
// All of them are fixed before any instance exists and never change.
#pragma once

#include <cstdint>

namespace analysis_constants {

// Hue byte to degrees (360/255).
constexpr float kHueStep = 1.4117647f;
// Saturation or value byte to 0..1, and the scale of the centre-weighted mean.
constexpr float kByteScale = 0.003921569f;

// Skin ellipse of the colour classes: rotation (radians), its cosine and sine,
// and the two squared semi-axes (40 and 80).
extern const float kEllipseAngle;
extern const float kEllipseCos;
extern const float kEllipseSin;
constexpr float kEllipseAxis1Sq = 1600.0f;
constexpr float kEllipseAxis2Sq = 6400.0f;

// Origin of the skin-tone projection of faces on the (x, y) colour plane.
constexpr double kSkinReferenceX = -41.0;
constexpr double kSkinReferenceY = -38.0;

// Membership slopes of the seven fuzzy hue classes (index = class type).
constexpr int kHueClassCount = 7;
extern const float kHueRise[kHueClassCount];
extern const float kHueFall[kHueClassCount];
extern const float kSatRise[kHueClassCount];
extern const float kSatFall[kHueClassCount];
extern const float kValueRise[kHueClassCount];

// sRGB (IEC 61966-2-1) decoding of v/255: as a double in 0..1, and as the
// nearest integer of 255 times that value.
const double* SrgbToLinear();    // 256 entries; entry 0 is 0.0, entry 255 is 1.0
const int32_t* SrgbToLinear8();  // 256 entries; entry 128 is 55

}  // namespace analysis_constants
