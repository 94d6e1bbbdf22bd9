#include "face_detection.h"

#include <algorithm>
#include <cstdio>
#include <memory>
#include <new>

#include "faces/face_colour_statistics.h"
#include "faces/facial_landmark_detection.h"
#include "faces/pcn_detector.h"
#include "pipeline/engine_image.h"

CAE_FaceDetection::CAE_FaceDetection()
    : detector(std::make_unique<CAE_PCNDetector>()),
      landmarkDetector(std::make_unique<DL_FacialLandmarkDetection>()) {}

CAE_FaceDetection::~CAE_FaceDetection() = default;

void CAE_FaceDetection::SetStrengths(float eye, float face) {
    eyeStrength = eye;
    faceStrength = face;
    landmarkVariant = 0;
}

CAE_FaceDetection* CreateFaceDetection() {
    try {
        return new CAE_FaceDetection();
    } catch (...) {
        return nullptr;
    }
}

void ResetFaceRecord(AE_FaceRecord& record) {
    record.centerX = record.centerY = record.width = record.height = 0;
    record.score = 0.0;
    record.quadrant = -1;
    record.eyeBoxCount = 0;
    for (AE_FacePart& part : record.parts) {
        part.centerX = part.centerY = part.width = part.height = 0;
        part.confidence = 0.0;
    }
    record.meanRed = record.meanGreen = record.meanBlue = 0.0;
    record.deviationRed = record.deviationGreen = record.deviationBlue = 0.0;
    delete[] record.landmarks;
    record.landmarks = nullptr;
    record.landmarkCount = 0;
}

namespace {

// Faces scoring at most this do not enter the face size measure...
constexpr double kSizeMeasureMinScore = 0.1;
// ...which needs more than this total score.
constexpr double kSizeMeasureMinTotal = 0.35;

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

void ComputeFaceMeasures(AE_Image& image) {
    const uint32_t count = std::min<uint32_t>(image.faceCount, kMaxFaceRecords);
    double weights = 0.0, sums[3] = {0.0, 0.0, 0.0};
    for (uint32_t k = 0; k < count; ++k) {
        const AE_FaceRecord& f = image.faces[k];
        // A face without a measured skin has no colour to contribute.
        if (!FaceSkinMeasured(f)) continue;
        weights += f.score;
        sums[0] += f.score * f.meanRed;
        sums[1] += f.score * f.meanGreen;
        sums[2] += f.score * f.meanBlue;
    }
    if (weights > 0.0)
        for (int c = 0; c < 3; ++c) image.faceMeanColor[c] = sums[c] / weights;

    // The face size measure: score-weighted face height (the width of a
    // face turned by a quarter) relative to the shorter image side.
    image.faceRedEyeValue = -1.0;
    double sized = 0.0, total = 0.0;
    for (uint32_t k = 0; k < count; ++k) {
        const AE_FaceRecord& f = image.faces[k];
        if (!(f.score > kSizeMeasureMinScore)) continue;
        sized += f.score * double(f.quadrant % 2 == 0 ? f.height : f.width);
        total += f.score;
    }
    if (total > kSizeMeasureMinTotal) {
        const double side = double(std::min(image.width, image.height));
        image.faceRedEyeValue = std::min(1.0, (sized / total) / side);
    }
}

int32_t DetectFacesAndLandmarks(CAE_FaceDetection* faceDetection, AE_Image& image) {
    if (!faceDetection) return -1;
    for (AE_FaceRecord& record : image.faces) ResetFaceRecord(record);
    image.faceCount = 0;
    for (double& weight : image.orientationLikelihood) weight = 0.25;
    image.faceRedEyeValue = -1.0;
    for (double& mean : image.faceMeanColor) mean = -1.0;
    faceDetection->currentImage = &image;
    if (!IsColorOrderOfFaces(image.colorOrder))
        std::snprintf(faceDetection->errorText, sizeof faceDetection->errorText,
                      "FD error (wrong color order)");
    bool ok = false;
    try {
        // A detector that cannot load its networks leaves its own text and
        // no faces; the landmarks then have nothing to do.
        faceDetection->detector->Detect(image, faceDetection->faceStrength);
        ok = DetectLandmarks(*faceDetection->landmarkDetector, image);
    } catch (...) {
        std::snprintf(faceDetection->errorText, sizeof faceDetection->errorText, "FD failed");
        ok = false;
    }
    ComputeFaceMeasures(image);
    // A library without the detector's networks has searched nothing.
    if (CAE_PCNDetector::NetworksEmbedded()) image.doneMask |= kDoneFacesSearched;
    return ok ? 0 : -1;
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
