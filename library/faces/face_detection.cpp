#include "face_detection.h"

#include <cstdio>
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
