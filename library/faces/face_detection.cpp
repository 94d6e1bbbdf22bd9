#include "face_detection.h"

#include <algorithm>
#include <cstdio>
#include <memory>
#include <new>

#include "pipeline/engine_image.h"

CAE_FaceDetection::~CAE_FaceDetection() = default;

void CAE_FaceDetection::SetStrengths(float eye, float face) {
    eyeStrength = eye;
    faceStrength = face;
    landmarkVariant = 0;
}

CAE_FaceDetection* CreateFaceDetection() { return new (std::nothrow) CAE_FaceDetection(); }

namespace {

bool IsColorOrderOfFaces(int32_t order) {
    switch (order) {
        case AV_BGR:
        case AV_RGB:
        case AV_BGRA:
        case AV_RGBA:
        case AV_ABGR:
        case AV_ARGB:
            return true;
        default:
            return false;
    }
}

}  // namespace

int32_t DetectFacesAndLandmarks(CAE_FaceDetection* faceDetection, AE_Image& image) {
    if (!faceDetection) return -1;
    image.faceCount = 0;
    for (double& weight : image.orientationLikelihood) weight = 0.25;
    image.faceRedEyeValue = -1.0;
    for (double& mean : image.faceMeanColor) mean = -1.0;
    faceDetection->currentImage = &image;
    if (!IsColorOrderOfFaces(image.colorOrder))
        std::snprintf(faceDetection->errorText, sizeof faceDetection->errorText,
                      "FD error (wrong color order)");
    // With no face found the score-weighted face measures keep their absent
    // values.
    image.doneMask |= kDoneFacesSearched;
    return 0;
}

namespace {

// Stage thresholds of the classifier types 0 to 12.
constexpr double kStageThresholds[kCascadeStageCount] = {
    0.006, 0.002, 0.01, 0.0007, 0.00002, 0.0003, 0.0007, 0.000004, 0.016, 0.03, 1e-22, 0.04, 0.047};
// Face check: a face scoring at least this asks for the skin classifier...
constexpr double kSkinCheckFaceScore = 0.3;
// ...whose posterior must reach this.
constexpr double kSkinCheckThreshold = 0.2;
constexpr uint32_t kVoteType = 13;
constexpr uint32_t kSkinType = 14;

double LargestFaceScore(const AE_Image& image) {
    const uint32_t count = std::min<uint32_t>(image.faceCount, kMaxFaceRecords);
    double best = image.faces[0].score;
    for (uint32_t k = 1; k < count; ++k) best = std::max(best, image.faces[k].score);
    return best;
}

}  // namespace

double RunClassifierCascade(AE_ClassifierCascade& record, AE_Image& image, ClassifierEvaluation evaluate) {
    image.analysis.cascadeFlag = 0;
    for (double& posterior : record.posteriors) posterior = 0.0;
    for (uint32_t type = 0; type < kCascadeStageCount; ++type) {
        const double posterior = evaluate(record, image, type);
        record.posteriors[type] = posterior;
        // A NaN posterior stops the cascade like a failed evaluation.
        if (!(posterior >= kStageThresholds[type])) return 0.0;
    }
    if ((image.doneMask & kDoneFacesSearched) == 0) DetectFacesAndLandmarks(record.faceDetection, image);
    if (image.faceCount > 0 && LargestFaceScore(image) >= kSkinCheckFaceScore &&
        image.faceMeanColor[0] >= 0.0) {
        if (!(evaluate(record, image, kSkinType) >= kSkinCheckThreshold)) return 0.0;
    }
    image.analysis.cascadeFlag = 1;
    return evaluate(record, image, kVoteType);
}

double ClassifyImageCascade(CAE_FaceDetection* faceDetection, AE_Image& image) {
    AE_ClassifierCascade record;
    record.model = std::make_unique<AE_Bayes>(1);
    record.faceDetection = faceDetection;
    const double result = RunClassifierCascade(record, image);
    record.model.reset();
    return result;
}
