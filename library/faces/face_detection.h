// The instance's face-detection object: the strengths the set-parameters
// export hands over and the landmark-variant flag.
#pragma once

#include <cstdint>

class CAE_FaceDetection {
  public:
    CAE_FaceDetection() = default;
    ~CAE_FaceDetection();
    CAE_FaceDetection(const CAE_FaceDetection&) = delete;
    CAE_FaceDetection& operator=(const CAE_FaceDetection&) = delete;

    // Eye strength (already limited to 0..1 by the caller) and face
    // strength; clears the landmark-variant flag.
    void SetStrengths(float eye, float face);

    float eyeStrength = 0.5f;
    float faceStrength = 0.5f;
    uint8_t landmarkVariant = 0;
};

// A new face-detection object, or null when it cannot be allocated.
CAE_FaceDetection* CreateFaceDetection();
