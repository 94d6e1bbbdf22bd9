// Tone and colour curves: the three 256-entry channel curves that the
// enhancement pass applies to the whole image, derived from the analysis
// map. A curve is a mild histogram equalisation, a per-channel black and
// white level (which also removes the shadow and highlight casts), a midtone
// shift, a per-channel cast gamma, an S-shaped or inverse tone curve and a
// final midtone shift. The curves are built twice by the map builder: a
// first pass from the map statistics alone and a second pass that adds the
// tone class, the zone features and the faces.
#pragma once

#include <cstdint>

struct AE_AnalysisMaps;
class AE_Image;

// Working values of one curve build, carried from the first-pass parameters
// through both passes.
struct AE_CurveParameters {
    double equalization = 0.0;                // F, strength of the histogram equalisation
    double whiteStretch = 0.0;                // H, share by which the white level moves toward 255
    double lightFactor = 1.0;                 // L, damping of images found strongly artificial
    double inputShift = 0.0;                  // W, midtone shift of the curve input
    double outputShift = 0.0;                 // V, final midtone shift
    double lower = 0.0;                       // tone-curve parameter below mid-grey
    double upper = 0.0;                       // and above it
    double blackLevel = 0.0;                  // Y, 0..255
    double whiteLevel = 255.0;                // X, 0..255
    double castStrength = 0.0;                // R, strength of the cast gammas
    double castFactors[3] = {1.0, 1.0, 1.0};  // blue, green, red
};

// Result of BuildToneLuts when the black and white levels of a channel are
// too close: the curves are then the identity.
constexpr int32_t kToneRangeDegenerate = 1;

// min(t, 1 - t), softened above 0.4, so that t + knee(t) x s stays in
// [0, 1] for shifts s in [-1, 1].
double ToneKnee(double t);

// Fills maps.lut0 from the channel histograms of maps.stats with the
// equalisation strength, and writes maps.corrected = lut0 of maps.planes.
void BuildEqualizationLuts(AE_AnalysisMaps& maps, double strength);

// Builds maps.toneLut from the three input tables (blue, green, red): 0, or
// kToneRangeDegenerate (toneLut then the identity, nothing else changed).
// blackOffsets and whiteOffsets are per channel blue, green, red. With
// `apply` it also writes maps.corrected = toneLut of maps.planes and points
// maps.curves at the tables in the byte order of `colorOrder`.
int32_t BuildToneLuts(AE_AnalysisMaps& maps, const uint8_t (*input)[256], double blackLevel,
                      double whiteLevel, const double* blackOffsets, const double* whiteOffsets,
                      double inputShift, double outputShift, double lower, double upper, int32_t colorOrder,
                      bool apply, double castStrength, double factorBlue, double factorGreen,
                      double factorRed);

// First-pass parameters known before the equalisation: its strength, the
// range class, the white stretch, the light factor and the cast gains of the
// maps (which the corrected statistics use). Sets the image's dark-image
// flag and the maps' curve strength where the rules say so.
void ComputeFirstPassStrengths(AE_AnalysisMaps& maps, AE_Image& image, AE_CurveParameters& p);

// Tone shifts and levels of the first pass, from the map's high- and
// low-key degrees and the corrected statistics.
void ComputeFirstPassLevels(const AE_AnalysisMaps& maps, AE_CurveParameters& p);

// Second-pass parameters: the special cases (monochrome, tungsten, skin in
// the centre), z012balance, the brightness-strength scaling and the
// skin-tone amount glow of the faces. Writes the case flags, z012balance and
// glow into the image (glow also into the maps).
void ComputeSecondPassParameters(AE_AnalysisMaps& maps, AE_Image& image, AE_CurveParameters& p);

// Skin-tone correction amount of the faces, 0..1: how far the face colour
// closest to the negative side of the skin axis lies beyond it.
float FaceSkinToneAmount(const AE_Image& image);

// Results of a complete second pass: range class, black and white level,
// the sharpening factor scaled down for a narrow range.
void StoreCurveResults(const AE_AnalysisMaps& maps, AE_Image& image, const AE_CurveParameters& p);

// The curves as a dump text: 256 lines "index\tred\tgreen\tblue\n".
void WriteCurveDump(const AE_AnalysisMaps& maps, const char* imageName, const char* suffix);
