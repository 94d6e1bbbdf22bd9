/*
 * Holds the red-eye object's default tuning table, its teardown and its setup. Init must run
 * before any detection. It empties the work images and stacks, restores every parameter and limit,
 * rebuilds the hue masks from the colour-group words and creates the sRGB-to-Lab transform. The
 * destructor frees the planes, windows, stacks, classifier buffer, saved correction windows and
 * the transform; SetStrength only clamps the two user settings.
 */
#include "redeye/red_eye_removal.h"

#include <cstring>

#include "pipeline/unit_limit.h"
#include "redeye/red_eye_allocation.h"
#include "redeye/red_eye_exceptions.h"
#include "redeye/select_red_eyes.h"

namespace {

// These constexpr builders of the union words let the default table set the float or the integer
// member per entry.
constexpr AE_ParamWord F(float v) {
    AE_ParamWord w{};
    w.f = v;
    return w;
}
constexpr AE_ParamWord I(int32_t v) {
    AE_ParamWord w{};
    w.i = v;
    return w;
}

// Everything Init puts into a work image: no pixels, no faces.
void EmptyWorkImage(AE_Image& image, int32_t colourOrder) {
    image.Release();
    image.width = image.height = image.bytesPerLine = 0;
    image.faceCount = 0;
    image.colorOrder = colourOrder;
}

}  // namespace

// 102 words in index order: 30 colour-group floats, then mixed integer and float limits; the
// comments give the first index of each run.
const AE_ParamWord CAE_RedEyeRemoval::kDefaultParams[kRedEyeParams] = {
    // Colour groups 0 to 4.
    F(0.48f), F(0.02f), F(250), F(160), F(0.95f), F(0.1f),  //
    F(0.9f), F(0.17f), F(230), F(160), F(0.75f), F(0.1f),   //
    F(0.8f), F(0.06f), F(230), F(130), F(0.7f), F(0.12f),   //
    F(0.4f), F(0), F(250), F(200), F(1.0f), F(0.28f),       //
    F(0.7f), F(0), F(250), F(180), F(1.0f), F(0.28f),       //
    // 30 to 38.
    I(10), I(100), F(300), F(8), F(100000), F(200000), F(500), I(11), I(121),
    // 39 to 62.
    F(11.2f), F(12), F(445), F(2.16f), F(1.8f), F(2.7f), F(3.2f), F(2.4f), F(2.25f), F(20), F(230), F(40),
    F(200), F(50), F(0.083f), F(152), F(38), F(0.6f), F(3.6f), F(135), F(50), F(80), F(104), F(85),
    // 63, 64 stay zero.
    F(0), F(0),
    // 65 to 100.
    F(0.96f), F(0.96f), F(170), F(1.7f), F(3.5f), F(2.56f), F(2.6f), F(1.9f), F(3.5f), F(2.7f), F(3.5f),
    F(1.59f), F(1.94f), F(1.34f), F(1.94f), F(1.59f), F(2.85f), F(1.89f), F(3.1f), F(5), F(5.54442f), F(47),
    F(50), F(6.82f), F(9.24408f), F(60), F(63), F(6.8f), F(3.2f), F(55), F(20), F(6.8f), F(3.2f), F(55),
    F(20), F(2.4f),
    // 101: the grey-window size from which a candidate is large.
    I(32)};

CAE_RedEyeRemoval::~CAE_RedEyeRemoval() {
    FreeBitPlane(planeSeg);
    FreeBitPlane(planeA);
    FreeBitPlane(planeB);
    FreeBitPlane(planeVisited);
    FreeBitPlane(clusterPlane);
    winColour.Release();
    winGreyA.Release();
    winGreyB.Release();
    FreeStackA(labeling);
    FreeStackB(labeling);
    // The transform is released by a separate member that Init also calls before it builds a new
    // one.
    ReleaseLabTransform();
    FreeRedEyeBlock(classifier.buffer);
    classifier.buffer = nullptr;
    // Windows saved for undoing interactive corrections live until the next
    // detection or automatic correction, or until the object goes.
    for (AE_RedEyeCandidate& c : candidates) ReleaseCorrectionBuffer(c);
    ReleaseCorrectionBuffer(correctionWork);
}

void CAE_RedEyeRemoval::ReleaseLabTransform() {
    // The transform is deleted before the context it was created in.
    if (labTransform != nullptr) cmsDeleteTransform(labTransform);
    labTransform = nullptr;
    if (labContext != nullptr) cmsDeleteContext(labContext);
    labContext = nullptr;
}

int CAE_RedEyeRemoval::Init(int32_t colourOrder_, int32_t interleave_) {
    // Each work image loses its pixels and faces but gets a set colour order: B, G, R for the
    // colour window, grey for the other two.
    EmptyWorkImage(winColour, AV_BGR);
    EmptyWorkImage(winGreyA, AV_Gray);
    EmptyWorkImage(winGreyB, AV_Gray);

    FreeStackA(labeling);
    FreeStackB(labeling);

    classifier.lineCounter = 0;
    classifier.windowPercent = 3.0f;
    FreeRedEyeBlock(classifier.buffer);
    classifier.buffer = nullptr;

    BuildPatternSets(patternSets);

    colourOrder = colourOrder_;
    interleave = interleave_;
    std::memset(errorText, 0, sizeof errorText);

    strength = 0.5f;
    mode = 1;
    // Restores every parameter word to its default, whatever earlier runs set.
    std::memcpy(params, kDefaultParams, sizeof params);
    // Sets every byte to 1, enabling all five pattern tests.
    std::memset(testEnable, 1, sizeof testEnable);
    profileMinIndexLimit = 0;
    minCandidateSize = 17;
    maxCircularitySmall = 2.45f;
    maxCircularityLarge = 2.11f;
    pairMinRelSize = 0.05f;
    pairMaxSizeDiff = 0.51f;
    pairMinDist = 2.0f;
    pairMaxDist = 7.0f;
    corrChromaScale = 70.0f;
    corrBrightnessScale = 512.0f;
    corrRadialFalloff = 1.0f;
    corrRadialChromaLimit = 150.0f;
    corrSmoothingPasses = 5;
    corrMeasureHigh = 0.9f;
    corrShareHigh = 0.9f;
    corrMeasureLow = 0.3f;
    corrClass4Divisor = 2.0f;
    featureRange = 200;

    float groups[kRedEyeColourGroups * 6];
    // The hue masks take the first 30 parameter words as plain floats, group by group, and are
    // built for the object's colour order.
    for (int i = 0; i < kRedEyeColourGroups * 6; ++i) groups[i] = params[i].f;
    BuildRedEyeHueMasks(groups, colourOrder, colourTables);

    classifyResult = 0;
    work = AE_RedEyeCandidate();
    correctionWork = AE_RedEyeCandidate();
    for (AE_RedEyeCandidate& c : candidates) c.correctionBuffer = nullptr;
    FreeBitPlane(clusterPlane);

    // sRGB to Lab (version 2) under D65 as the daylight chromaticity of
    // 6504 K, absolute colorimetric: the correction measures pupils in Lab.
    ReleaseLabTransform();
    // A null context skips profile creation; the transform then stays null and Init fails below.
    labContext = cmsCreateContext(nullptr, nullptr);
    if (labContext != nullptr) {
        const cmsCIExyY d65 = {0.312714, 0.329119, 1.0};
        cmsHPROFILE srgb = cmsCreate_sRGBProfileTHR(labContext);
        cmsHPROFILE lab = cmsCreateLab2ProfileTHR(labContext, &d65);
        if (srgb != nullptr && lab != nullptr)
            labTransform = cmsCreateTransformTHR(labContext, srgb, TYPE_BGR_8, lab, TYPE_Lab_8,
                                                 INTENT_ABSOLUTE_COLORIMETRIC, 0);
        // The profiles are closed whether or not the transform was made.
        if (srgb != nullptr) cmsCloseProfile(srgb);
        if (lab != nullptr) cmsCloseProfile(lab);
    }
    // Any failure in this sequence (context, either profile, transform) ends here; the context is
    // freed as well, while the rest of the setup above stays in place.
    if (labTransform == nullptr) {
        ReleaseLabTransform();
        StoreRedEyeMessage(errorText, sizeof errorText,
                           "CAE_RedEyeRemoval::Init: the sRGB to Lab transform cannot be created");
        return -1;
    }
    return 0;
}

void CAE_RedEyeRemoval::SetStrength(float strength_, int32_t mode_) {
    strength = LimitToUnit(strength_);
    // For example, mode 0 becomes 1 and mode 7 becomes 2.
    mode = mode_ < 1 ? 1 : (mode_ > 2 ? 2 : mode_);
}
