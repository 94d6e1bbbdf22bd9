// Evaluation of one warm-cast classifier type on an analysed image: its
// trained model, its feature vector from the image's colour statistics,
// face skin means or earlier posteriors, and the class-1 posterior.
#pragma once

#include <cstdint>
#include <vector>

#include "analysis/classifier_cascade.h"

class AE_Image;

// The stamp of the trained model that a classifier type's feature layout
// belongs to (0 for a type above 14).
uint32_t ClassifierTypeStamp(uint32_t type);

// The features of the classifier type in the order its model reads them:
// statistics and skin means of the image, posteriors of the record (types 7
// and 13). Empty for a type above 14.
std::vector<double> ClassifierFeatures(const AE_ClassifierCascade& record, const AE_Image& image,
                                       uint32_t type);

// The class-1 posterior of the classifier type for the image, in [0, 1], or
// -1.0 when the type is above 14 (the record is then not touched), when the
// built model's stamp is not the type's, or when the classifier gives no
// result. Builds the type's model into the record (the model stays there);
// types 7 and 13 read the record's posteriors, which the evaluation never
// writes. The image is only read.
double EvaluateClassifier(AE_ClassifierCascade& record, const AE_Image& image, uint32_t type);
