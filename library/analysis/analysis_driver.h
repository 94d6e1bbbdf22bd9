// The analysis driver of the enhancement core: CAE_EnhanceCore::RunAnalysis
// builds the analysis maps of an image; AnalyzeAndPrepareCorrection also
// derives the curve table, brightens dark faces and, when asked, runs the
// enhancement pass that writes the corrected pixels into a target image.
// The member functions are declared with the core; this header holds the
// flags and the pure parts.
#pragma once

#include <cstdint>

class AE_Image;

// Flags of AnalyzeAndPrepareCorrection.
constexpr int32_t kAnalysisBuildMaps = 1;
constexpr int32_t kAnalysisCorrect = 2;
// kMapsKeepZoneFeatures (4) and kMapsDebugDumps (8) pass through to the maps.

// Done-mask bits this driver sets.
constexpr uint32_t kDoneMapsBuilt = 0x10;
constexpr uint32_t kDoneEnhanced = 0x100;
constexpr uint32_t kDoneColorLut = 0x4000;
constexpr uint32_t kDoneSkinTone = 0x10000;
constexpr uint32_t kDoneFaceBrightening = 0x20000;

// Pending steps this driver clears.
constexpr uint16_t kPendingEnhancement = 0x2;
constexpr uint16_t kPendingColorLut = 0x40;

// Mean linear luminance of the faces below which they are brightened.
constexpr double kDarkFaceLuminance = 0.15;

struct AE_CorrectionStrengths {
    double brightness;
    double color;
    double contrast;
};

// Strengths of three channel curves: brightness from their values at 128,
// colour from how unequal those values are, contrast from their slope
// between 96 and 160. Identity curves give 0 for all three.
AE_CorrectionStrengths CorrectionStrengths(const uint8_t* const curves[3]);

// Brightening of dark faces: (1 - m / 0.15) x addFlash for a mean face
// luminance m below 0.15, else 0 (also without faces). m is the mean over
// the faces whose skin was measured; without such a face the result is 0.
double FaceBrightening(const AE_Image& image, double addFlash);
