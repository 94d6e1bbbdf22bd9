// Two small classifications of the analysis maps: the tone class, which sorts
// an image into one of 15 prototype tone distributions from dark (0) to
// bright (14) and weights the core's brightening curve by it, and the
// warm-cast gate, which decides from the hue histogram whether the image may
// carry a strong warm cast and so whether the classifier cascade runs.
#pragma once

#include <cstdint>

class AE_Image;
struct AE_AnalysisMaps;
struct AE_ZoneAnalysis;

constexpr int kToneClassCount = 15;

// Computes the five hue measures of the image's `secthist` (entropy, then
// cross-entropy and divergence against the two reference hue distributions)
// into the image, then tests the gate. The image's statistics must have been
// copied from the maps.
bool PassesCastGate(AE_Image& image);

// The quantile features of a 256-bin grey histogram in the zone record's
// tone-class work area: the histogram compressed to the work area's sample
// count, expanded into sorted samples and halved into the features (level /
// 255). Null when the work area has no feature buffer or no features;
// `featureCount` receives the count.
float* GreyHistogramFeatures(AE_ZoneAnalysis& zones, const uint16_t* histogram, int32_t& featureCount);

// The tone class of the maps' grey histogram: writes zclass, zclass8,
// zclassdist, zprob, zclassmean, shadowfac and shadowfac_wght into the image
// and multiplies the maps' curveStrength by shadowfac_wght. Does nothing
// when the work area gives no features of the trained length.
void ClassifyTone(AE_AnalysisMaps& maps, AE_Image& image);
