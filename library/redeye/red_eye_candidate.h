// AE_RedEyeCandidate: one compact red region that may be the pupil of a red
// eye, with everything the detection stages measure about it and what the
// correction step needs to correct it.
#pragma once

#include <cstdint>

// Rejection bit of a test that later stages may overturn.
constexpr uint32_t kCandidateOverturnable = 0x80000;
// Rejection bit of a big candidate without a partner; the flat-colour rule
// of the pattern tests sets the same bit.
constexpr uint32_t kCandidateWithoutPartner = 0x200000;

constexpr int kProfileCount = 6;
constexpr int kProfileCodeBytes = 34;  // at most 33 letters and the terminator
constexpr int kTurnCodeBytes = 13;     // 12 letters L or R and the terminator

struct AE_RedEyeCandidate {
    int32_t index = 0;  // slot in the object's candidates
    int32_t imageWidth = 0;
    int32_t imageHeight = 0;
    int32_t size = 0;      // mean width and height of the eye window: the measure of all size rules
    uint16_t seedRow = 0;  // first pixel of the region in scan order
    uint16_t seedWord = 0;
    uint16_t seedBit = 0;
    uint8_t isLarge = 0;
    float relSize = 0.0f;
    uint32_t flags = 0;  // rejection bits; 0 = alive
    uint32_t exemptFlags = 0;
    int32_t boxHeight = 0;
    int32_t boxWidth = 0;
    int32_t maxRow = 0;
    int32_t minRow = 0;
    int32_t maxCol = 0;
    int32_t minCol = 0;
    int32_t area = 0;
    int32_t centreCol = 0;  // colSum / area
    int32_t centreRow = 0;  // rowSum / area
    float elongation = 0.0f;
    float circularity = 0.0f;

    // Colour measures of the eye window.
    float borderClass0Fraction = 0.0f;
    float borderDarkFraction = 0.0f;
    float borderGreenFraction = 0.0f;
    float ringClass0Fraction = 0.0f;
    float ringDarkFraction = 0.0f;
    float ringGreenFraction = 0.0f;
    float outsideSaturatedFraction = 0.0f;
    float insideSaturatedFraction = 0.0f;
    float outsideGreyFraction = 0.0f;
    float insideBrightFraction = 0.0f;
    float outsideBrightFraction = 0.0f;
    float outsideMinChroma = 0.0f;
    float outsideChroma = 0.0f;
    float insideChroma = 0.0f;
    float contrast = 0.0f;
    float outsideX = 0.0f, outsideY = 0.0f, outsideBrightness = 0.0f;
    float insideX = 0.0f, insideY = 0.0f, insideBrightness = 0.0f;
    float sectorMaxA = 0.0f, sectorMaxB = 0.0f, sectorMaxC = 0.0f, sectorMaxD = 0.0f, sectorMaxE = 0.0f;
    float insideClass4Fraction = 0.0f;
    float insideClass4DimFraction = 0.0f;
    // Symmetry measures of the two grey work planes A and B.
    float pointAsymmetry = 0.0f;
    float profileAsymmetry = 0.0f;
    float pointAsymmetryDark = 0.0f;
    float profileAsymmetryDark = 0.0f;
    float profileMinA = 0.0f, profileMaxA = 0.0f, profileMinB = 0.0f, profileMaxB = 0.0f;
    float profileMeanA = 0.0f, profileMeanB = 0.0f;
    float profileDevA = 0.0f, profileDevB = 0.0f;
    // Profile codes and the turn string of the pattern tests.
    char codesA[kProfileCount][kProfileCodeBytes] = {};
    char codesB[kProfileCount][kProfileCodeBytes] = {};
    char turnCode[kTurnCodeBytes] = {};
    int32_t codesFoundA = 0, codesFoundB = 0;
    int32_t peaksA = 0, peaksB = 0;
    int32_t foldedMinPosA = 0;
    float foldedMinA = 0.0f;
    int32_t foldedMaxPosA = 0;
    float foldedMaxA = 0.0f;
    int32_t foldedMinPosB = 0;
    float foldedMinB = 0.0f;
    int32_t foldedMaxPosB = 0;
    float foldedMaxB = 0.0f;
    float bandX = 0.0f, bandY = 0.0f, bandBrightness = 0.0f;
    float bandClass4Fraction = 0.0f;

    // The partner found by the partner rule.
    float pairSizeDiff = 0.0f;
    float pairDistance = 0.0f;

    // Eye features.
    int32_t pupilRadius = 0, pupilOffsetCol = 0, pupilOffsetRow = 0;
    double pupilB = 0.0, pupilG = 0.0, pupilR = 0.0;
    double surroundB = 0.0, surroundG = 0.0, surroundR = 0.0;
    double glintOffsetX = 0.0, glintOffsetY = 0.0, glintArea = 0.0;
    int32_t irisRadius = 0;
    double irisB = 0.0, irisG = 0.0, irisR = 0.0;
    int32_t featureScore = 0;

    // Standing after the face confirmation.
    double priorScore = 0.0;
    double decisionScore = 0.0;
    double decisionLimit = 0.0;
    double weight = 0.0;

    // Correction step state, cleared after every detection.
    int32_t correctionState = 0;
    void* correctionBuffer = nullptr;

    uint8_t pass = 0;        // 1: found on the cleaned plane, 0: on the refined red plane
    uint8_t insideFace = 0;  // centre inside a face's ellipse
};
