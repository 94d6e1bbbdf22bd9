// The instance's face-detection object: the three-stage face detector and
// the landmark network it owns, the strengths the set-parameters export
// hands over and the landmark-variant flag, the face step that fills an
// engine image's face records and face measures, and the warm-cast
// classifier cascade, which consults the faces before its last classifiers.
#pragma once

#include <cstdint>
#include <memory>

#include "analysis/classifier_cascade.h"
#include "analysis/classifier_evaluation.h"

class AE_Image;
struct AE_FaceRecord;
class CAE_PCNDetector;
class DL_FacialLandmarkDetection;

// Done-mask bit of an engine image whose faces have been searched.
constexpr uint32_t kDoneFacesSearched = 0x8;

class CAE_FaceDetection {
  public:
    // Builds the detector (networks not loaded yet) and the landmark
    // detector (no model file read yet).
    CAE_FaceDetection();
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
    std::unique_ptr<CAE_PCNDetector> detector;
    std::unique_ptr<DL_FacialLandmarkDetection> landmarkDetector;
};

// A new face-detection object, or null when it cannot be allocated or built.
CAE_FaceDetection* CreateFaceDetection();

// Empties a face record (the landmark array freed); index, luminance, angle
// and the second means keep their values.
void ResetFaceRecord(AE_FaceRecord& record);

// The face step: resets the image's 128 face records, face count and face
// measures (four orientation weights 0.25, face size measure and mean face
// colour -1.0), remembers the image, detects the faces at the face
// strength, adds landmarks, eye boxes and colour statistics, condenses the
// faces into the score-weighted mean face colour and face size measure, and
// sets done bit 0x8 (not in a library built without the detector's
// networks, which searches nothing). A colour order other than the three- and four-byte
// orders leaves "FD error (wrong color order)" in the error text and the
// step goes on. Returns 0, or -1 when the landmarks failed (reason in the
// landmark detector's error text), when an exception left the detection
// ("FD failed" in the error text; the faces written so far stay) or when the
// object is missing (the image then untouched).
int32_t DetectFacesAndLandmarks(CAE_FaceDetection* faceDetection, AE_Image& image);

// The condensed face measures of the image's first faceCount records (step
// of DetectFacesAndLandmarks): mean face colour (over the faces whose skin
// was measured; -1 when there is none) and face size measure.
void ComputeFaceMeasures(AE_Image& image);

// Signature of the classifier evaluation the cascade runs (EvaluateClassifier).
using ClassifierEvaluation = double (*)(AE_ClassifierCascade& record, const AE_Image& image, uint32_t type);

// The warm-cast classifier cascade on a prepared work record: clears the
// image's cascade flag and the record's posteriors, evaluates the classifier
// types 0 to 12 in order and returns 0 as soon as a posterior is below its
// stage threshold (a posterior equal to it passes; -1.0, a failed
// evaluation, is below every threshold). Then runs the face step unless the
// image's faces have been searched; when a face scores 0.3 or more and the
// mean face red is not negative, type 14 must reach 0.2. Finally sets the
// cascade flag and returns the posterior of type 13 as evaluated.
double RunClassifierCascade(AE_ClassifierCascade& record, AE_Image& image,
                            ClassifierEvaluation evaluate = EvaluateClassifier);

// The warm-cast probability of an analysed image: runs the cascade on a work
// record of its own (a placeholder model of dimension 1, posteriors 0, the
// given face-detection object) and returns its result: 0 when a stage or the
// face check rejects, else the class-1 posterior of type 13 (-1.0 when that
// evaluation fails). No failure result of its own.
double ClassifyImageCascade(CAE_FaceDetection* faceDetection, AE_Image& image);
