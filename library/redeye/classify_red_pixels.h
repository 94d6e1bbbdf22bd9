// Red-pixel classification, the first stage of automatic red-eye detection:
// marks the pixels whose colour, relative to their surroundings, looks like
// a red pupil, then cleans the marks with morphology and component shape
// rules. Fills planeSeg (pixels of colour class 1 by their own colour),
// planeA (the candidate red pixels) and planeB (a cleaned candidate plane for
// the first candidate pass) of the red-eye object.
#pragma once

#include <cstdint>

#include "redeye/component_shape_filter.h"

class AE_Image;
class CAE_RedEyeRemoval;

// The shape limits of one run, from the object's geometry, strength and
// parameters and the image's face size measure (-1 without faces).
struct RedPixelLimits {
    float windowScale = 0.0f;   // W = minSide / 1024
    float minAreaScale = 0.0f;  // A0 = 0.7854 W^2
    int32_t faceSide = 0;       // S: the shorter side, or the face-scaled side
    float areaDivisor = 0.0f;   // G
    ComponentLimits small;      // L1: planeB before morphology
    ComponentLimits cleaned;    // L2: planeB after morphology
    ComponentLimits minimum;    // L3: small components of planeA
    ComponentLimits first;      // L4: first shape filter of planeA
    ComponentLimits holes;      // L5: background components filled as holes
    ComponentLimits last;       // L6: last shape filter of planeA
};

RedPixelLimits ComputeRedPixelLimits(const CAE_RedEyeRemoval& rer, double faceSizeMeasure);

// Classifies the engine image into the object's planes, which must be
// allocated with the image's geometry, with stacks A and B allocated; the
// object's width, height and minSide describe the image. Rebuilds colour
// table 3 from the mean detail colour of class-2 pixels (kept when there is
// none) and sets classifyResult to the window size. An image smaller than the
// window in either direction is not classified: the three planes are
// cleared and classifyResult is 0. A CAE_RERException leaves its message in
// the object's errorText, releases the classifier buffer and is thrown on.
void ClassifyRedPixels(CAE_RedEyeRemoval& rer, const AE_Image& image);
