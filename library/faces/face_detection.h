// The instance's face-detection object: the strengths the set-parameters
// export hands over and the landmark-variant flag, the face step that fills
// an engine image's face records and face measures, and the warm-cast
// classifier cascade, which consults the faces before its last classifiers.
#pragma once

#include <cstdint>

class AE_Image;
struct AE_ClassifierCascade;

// Done-mask bit of an engine image whose faces have been searched.
constexpr uint32_t kDoneFacesSearched = 0x8;

class CAE_FaceDetection {
  public:
    CAE_FaceDetection() = default;
    ~CAE_FaceDetection();
    CAE_FaceDetection(const CAE_FaceDetection&) = delete;
    CAE_FaceDetection& operator=(const CAE_FaceDetection&) = delete;

    // Eye strength (already limited to 0..1 by the caller) and face
    // strength; clears the landmark-variant flag.
    void SetStrengths(float eye, float face);

    char errorText[1024] = {};               // last error of the face step
    const AE_Image* currentImage = nullptr;  // image of the last face step
    float eyeStrength = 0.5f;
    float faceStrength = 0.5f;
    uint8_t landmarkVariant = 0;
};

// A new face-detection object, or null when it cannot be allocated.
CAE_FaceDetection* CreateFaceDetection();

// The face step: resets the image's face count and face measures (four
// orientation weights 0.25, face size measure and mean face colour -1.0),
// detects faces, remembers the image and sets done bit 0x8. Returns 0, or -1
// without touching the image when the object is missing. A colour order
// other than the three- and four-byte colour orders leaves
// "FD error (wrong color order)" in the error text; the step goes on.
// The step has no detector of its own yet and finds no faces.
int32_t DetectFacesAndLandmarks(CAE_FaceDetection* faceDetection, AE_Image& image);
