// Operations on one 65 x 65 x 65 colour lookup table (layout in
// stored_lut.h). The manual and local corrections are built from them: a tone
// and colour balance through three byte tables, saturation, a blend toward
// the identity, corrections restricted to one hue zone, the highlight curve
// and a smoothing of the whole table. Every operation walks all points in
// place and touches bytes 0..2 of a point only.
//
// While a table is being built it is in B, G, R orientation: byte 0 is blue,
// byte 2 red. Results are truncated toward zero and limited to 0..255.
#pragma once

#include <cstdint>

// Colour model of the hue zones, with the constants at the precision the
// enhancement core keeps them.
struct AE_HueModel {
    double cos30;     // cos 30 degrees
    double radToDeg;  // 180 / pi
    double degToRad;  // pi / 180
};

// A hue window: a point lies in it when lo < h' < hi, h' being its hue plus
// 360 when the hue is below lo.
struct AE_HueWindow {
    double lo;
    double hi;
};

constexpr AE_HueWindow kSkinWindow{195.0, 240.0};
constexpr AE_HueWindow kSkyWindow{0.0, 85.0};
constexpr AE_HueWindow kVegetationWindow{270.0, 360.0};

// A byte of a table value: truncated toward zero and limited to 0..255; NaN
// gives 0.
uint8_t TruncToLutByte(double v);

// Position of a point in a hue window, z strictly between -1 and 1, and its
// chroma. False for grey points and points outside the window.
bool HueZonePosition(const uint8_t* point, const AE_HueModel& model, AE_HueWindow window, double* z,
                     double* chroma);

// Replaces byte n of every point by tables[n][byte n].
void ApplyByteTables(uint8_t* table, const uint8_t tables[3][256]);

// Saturation with factor s about the real mean of each point. Above 1 the
// factor is lowered per point so that no channel leaves 0..255 (never below 1).
void SaturateTable(uint8_t* table, double s);

// Blend toward the identity: every byte b of a point with index idx on the
// byte's axis becomes min(255, trunc(b (1 - a) + 4 idx a)), a = 1 - colourFactor
// limited to 0.1..1.
void BlendTowardIdentity(uint8_t* table, double colourFactor);

// Hue rotation by `degrees` within the window, fading out toward its edges.
void ZoneHueRotation(uint8_t* table, const AE_HueModel& model, AE_HueWindow window, double degrees);

// Saturation factor s within the window, weighted by position and chroma.
void ZoneSaturation(uint8_t* table, const AE_HueModel& model, AE_HueWindow window, double s);

// Brightness and contrast (tone tables of brightness beta and the two
// contrasts) within the window, weighted by position and chroma.
void ZoneBrightnessContrast(uint8_t* table, const AE_HueModel& model, AE_HueWindow window, double beta,
                            double contrastUpper, double contrastLower);

// Pulls the points of the window toward the identity: s = 1 keeps them, s = 0
// pulls the window's centre fully back.
void ZoneStrength(uint8_t* table, const AE_HueModel& model, AE_HueWindow window, double s);

// Pulls bright points (channel mean 128 and above) down by the highlight
// factor h; the gain peaks around a mean of 235.
void HighlightCurve(uint8_t* table, double h);

// `passes` smoothing passes: every point whose three indices lie in 1..63
// gets, per byte, the truncated mean of its 27 neighbours (itself included)
// as they were at the start of the pass; the faces of the cube keep their
// values.
void SmoothTable(uint8_t* table, int passes);
