// AE_ClassifierCascade, the work record of one run of the warm-cast
// classifier cascade: the trained model loaded at present, its stamp, and the
// class-1 posteriors of the classifier types 0 to 12 that the later types
// read.  One record per run, owned by the run.
#pragma once

#include <cstdint>
#include <memory>

#include "analysis/bayes_classifier.h"

class CAE_FaceDetection;

// Classifier types 0 to 12 are the cascade's stages; 13 votes over their
// posteriors and 14 checks the skin colour of the faces.
constexpr uint32_t kClassifierTypeCount = 15;
constexpr uint32_t kCascadeStageCount = 13;

struct AE_ClassifierCascade {
    // Replaced by every model set-up; the record owns it.
    std::unique_ptr<AE_Bayes> model;
    // Stamp of the loaded model; the evaluation rejects a model whose stamp
    // is not the one its feature layout was trained with.
    uint32_t stamp = 0;
    double posteriors[kCascadeStageCount] = {};
    // The instance's face-detection object, not owned; used by the face step.
    CAE_FaceDetection* faceDetection = nullptr;
};
