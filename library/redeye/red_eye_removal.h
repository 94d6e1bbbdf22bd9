// The instance's red-eye remover: every piece of working state of automatic
// red-eye detection and of the red-eye correction - the geometry of the image
// under work, strength and mode, the tuning parameters, colour-class tables,
// bit planes, work images, candidates, the region-labelling context, the
// pattern dictionaries, the sRGB-to-Lab transform and the last error text.
// One object per library instance, used by one thread at a time.
#pragma once

#include <lcms2.h>

#include <cstdint>

#include "analysis/hue_sector_mask.h"
#include "pipeline/engine_image.h"
#include "redeye/bit_plane.h"
#include "redeye/pattern_sets.h"
#include "redeye/pixel_classifier.h"
#include "redeye/red_eye_candidate.h"
#include "redeye/region_labeling.h"

constexpr int kRedEyeParams = 102;
constexpr int kMaxRedEyeCandidates = 1000;
constexpr int kRedEyeErrorTextSize = 1024;
constexpr int kPatternTests = 5;
// Sampled profiles of the pattern tests: six profiles of 33 samples for each
// of the two families, then their levels in the same layout.
constexpr int kProfileSampleBytes = 2 * kProfileCount * 2 * 33;

// One tuning parameter word: a float, or an integer where the table says so.
union AE_ParamWord {
    float f;
    int32_t i;
};

class CAE_RedEyeRemoval {
  public:
    CAE_RedEyeRemoval() = default;  // every member zero until Init
    ~CAE_RedEyeRemoval();
    CAE_RedEyeRemoval(const CAE_RedEyeRemoval&) = delete;
    CAE_RedEyeRemoval& operator=(const CAE_RedEyeRemoval&) = delete;

    // Prepares the object for detection runs with the instance's colour order
    // (0 B,G,R; 1 R,G,B) and interleave: default parameters, colour tables,
    // pattern dictionaries, empty work images and stacks, the Lab transform.
    // 0, or -1 with errorText set when the Lab transform cannot be made.
    // Building the dictionaries may throw std::bad_alloc.
    int Init(int32_t colourOrder, int32_t interleave);
    // Strength limited to 0..1 (a NaN stays), mode limited to 1..2.
    void SetStrength(float strength, int32_t mode);
    const char* GetErrorText() const { return errorText; }

    // Geometry of the engine image of the current run.
    int32_t width = 0;
    int32_t height = 0;
    int32_t bytesPerLine = 0;
    int32_t minSide = 0;
    int32_t classifyResult = 0;
    int32_t lastCandidate = 0;  // last occupied slot, -1 when none
    int32_t windowRow = 0;      // top-left corner of the last eye window
    int32_t windowCol = 0;
    float strength = 0.0f;
    int32_t mode = 0;

    // Tuning parameters; words 0 to 29 are the five colour groups (outer and
    // inner chroma radius, end and start hue angle, upper and lower share of
    // 765 for R+G+B).
    static const AE_ParamWord kDefaultParams[kRedEyeParams];
    AE_ParamWord params[kRedEyeParams] = {};
    uint8_t testEnable[kPatternTests] = {};
    int32_t profileMinIndexLimit = 0;
    int32_t minCandidateSize = 0;
    float maxCircularitySmall = 0.0f;
    float maxCircularityLarge = 0.0f;
    float pairMinRelSize = 0.0f;
    float pairMaxSizeDiff = 0.0f;
    float pairMinDist = 0.0f;
    float pairMaxDist = 0.0f;
    float corrChromaScale = 0.0f;
    float corrBrightnessScale = 0.0f;
    float corrRadialFalloff = 0.0f;
    float corrRadialChromaLimit = 0.0f;
    int32_t corrSmoothingPasses = 0;
    float corrMeasureHigh = 0.0f;
    float corrShareHigh = 0.0f;
    float corrMeasureLow = 0.0f;
    float corrClass4Divisor = 0.0f;
    int32_t featureRange = 0;

    // Colour-class bit tables indexed by a colour-difference code; table 3 is
    // rebuilt by the pixel classification of every run.
    uint32_t colourTables[kRedEyeColourTables][kHueMaskWords] = {};

    AE_BitPlane planeSeg;      // first pixel classification
    AE_BitPlane planeA;        // red pixels; the clusters grow on it, the correction reads it
    AE_BitPlane planeB;        // cleaned copy for the first candidate pass
    AE_BitPlane planeVisited;  // visited marks of region labelling

    AE_Image winColour;  // colour eye window, always B, G, R bytes
    AE_Image winGreyA;   // grey work images of the symmetry and profile tests
    AE_Image winGreyB;
    AE_BitPlane clusterPlane;

    AE_RedEyeCandidate work;
    AE_RedEyeCandidate candidates[kMaxRedEyeCandidates];
    AE_RedEyeCandidate correctionWork;

    AE_RegionLabeling labeling;
    AE_PixelClassifier classifier;
    AE_PatternSet patternSets[kPatternSetCount];

    int32_t colourOrder = 0;
    int32_t interleave = 0;
    // sRGB (B,G,R bytes) to 8-bit CIE Lab, made in the object's own context.
    cmsContext labContext = nullptr;
    cmsHTRANSFORM labTransform = nullptr;
    uint8_t profileSamples[kProfileSampleBytes] = {};
    char errorText[kRedEyeErrorTextSize] = {};

  private:
    void ReleaseLabTransform();
};
