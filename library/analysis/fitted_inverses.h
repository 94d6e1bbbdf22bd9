// Inverse covariances of the trained models fitted from photos by the model
// fit (tools/model_fit): n x n row-major, class 0 then class 1, in the
// feature order of each model. Classifier type 0 keeps its own trained
// inverse (its entry is null); the noise entries are in the order of the
// noise types 5, 6, 7, 9, 10 and 11. The source file is generated; the
// model set-up reads these arrays and nothing else of the fit.
#pragma once

extern const double* const kFittedClassifierInverses[15][2];
extern const double* const kFittedNoiseInverses[6][2];
