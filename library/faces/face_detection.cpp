#include "face_detection.h"

#include <new>

CAE_FaceDetection::~CAE_FaceDetection() = default;

void CAE_FaceDetection::SetStrengths(float eye, float face) {
    eyeStrength = eye;
    faceStrength = face;
    landmarkVariant = 0;
}

CAE_FaceDetection* CreateFaceDetection() { return new (std::nothrow) CAE_FaceDetection(); }
