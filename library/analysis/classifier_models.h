// The trained two-class Gaussian models of the warm-cast classifier types
// 0 to 14 and of the noise types 5, 6, 7, 9, 10 and 11.  The constants are
// compiled in and immutable; a set-up builds one model on demand into its
// user's record, in prior mode 1 (the priors enter the posterior).
#pragma once

#include <cstdint>
#include <memory>

#include "analysis/bayes_classifier.h"
#include "analysis/classifier_cascade.h"

// Deletes the record's model, builds the trained model of the classifier
// type into it, writes the model's stamp and returns the dimension.  A type
// above 14 returns 0, leaves the record without a model and its stamp as it
// was.
uint32_t SetUpClassifierModel(AE_ClassifierCascade& record, uint32_t type);

// The same for the noise types, into the first two fields of the noise
// estimation's work record (its model and stamp).  A type without a noise
// model (8, 12, ...) returns 0, leaves no model and the stamp as it was.
uint32_t SetUpNoiseModel(std::unique_ptr<AE_Bayes>& model, uint32_t& stamp, uint32_t type);
