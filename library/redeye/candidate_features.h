// Eye features of a red-eye candidate, measured on the colour eye window
// (B, G, R bytes) of the red-eye object: the pupil ring of strong colour
// gradient, the iris ring of brightness gradient, the surround's skin and
// sclera, and the catch-light. Each measurement writes its fields into the
// candidate record and returns its penalty.
#pragma once

#include <cstdint>

class AE_Image;
class CAE_RedEyeRemoval;
struct AE_RedEyeCandidate;

// Colour co-ordinates of a colour: mean, x = 0.866 (G - R),
// y = B - (R + G) / 2, chroma and hue in degrees (0..360; pure red 210, 0
// for chroma 0.001 or less).
struct HueColour {
    double mean, x, y, chroma, hue;
};
HueColour ColourToHue(double r, double g, double b);

// The named measurements the feature score is built from.
struct AE_FeatureMeasures {
    double gradStrPup = 0.0;
    double relGradStrPup = 0.0;
    double gradStrIris = 0.0;
    double relGradStrIris = 0.0;
    int32_t countStrongGrads = 0;
    double sclRatio = 0.0;
    double skinCornerRatio = 0.0;
};

// Penalties 0 to -3 (MeasureSurround 0 to -2, MeasureIris 0 to -2).
int MeasurePupil(const CAE_RedEyeRemoval& rer, AE_RedEyeCandidate& c, AE_FeatureMeasures& m);
int MeasureIris(const CAE_RedEyeRemoval& rer, AE_RedEyeCandidate& c, AE_FeatureMeasures& m);
int MeasureSurround(const CAE_RedEyeRemoval& rer, AE_RedEyeCandidate& c, AE_FeatureMeasures& m);
// Glint quality in [0, 1] of the window `window` (B, G, R bytes).
double MeasureGlint(const CAE_RedEyeRemoval& rer, const AE_Image& window, AE_RedEyeCandidate& c);

// The feature stage over candidates 0 to lastCandidate: weight shaping of
// big candidates, the measurements of the alive (and softly rejected)
// candidates whose window fits the image, the overlap and width rules, and
// the outcome (a soft rejection without penalty is taken back, an alive
// candidate with more than four penalty points is rejected with 0x80000).
// A candidate whose window does not fit keeps what the weight shaping gave.
void EvaluateCandidateFeatures(CAE_RedEyeRemoval& rer, const AE_Image& image);
