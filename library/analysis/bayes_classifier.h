// Two-class Bayes classifier over small feature vectors, each class modelled
// by a multivariate normal distribution.  The trained numbers (means,
// inverse covariances, determinants, priors) are loaded by the model loader;
// the noise estimation and the classifier evaluation read the posterior of
// class 1.
#pragma once

#include <cstdint>
#include <memory>

#include "analysis/matrix_vector.h"

class AE_MultiVarGauss {
  public:
    AE_MultiVarGauss() = default;
    virtual ~AE_MultiVarGauss() = default;
    AE_MultiVarGauss(const AE_MultiVarGauss&) = delete;
    AE_MultiVarGauss& operator=(const AE_MultiVarGauss&) = delete;

    // Clears, then allocates a mean of length n and two n x n matrices
    // (elements not initialised).  Returns 0 and leaves the model empty for
    // n below 1, else 1.
    int SetDimension(int32_t n);
    // Deletes the members; dimension 0, determinant -1.0, prior 0.0.  Returns 1.
    int Clear();
    // Copy the argument's elements into the model's own member; 0 and no
    // change when the shapes differ (or the model has no such member).
    int SetMean(const AV_Vector& v);
    int SetCovariance(const AV_Matrix& m);
    int SetInverseCovariance(const AV_Matrix& m);

    int32_t dimension = 0;
    std::unique_ptr<AV_Vector> mean;
    std::unique_ptr<AV_Matrix> covariance;  // not read by the classification
    std::unique_ptr<AV_Matrix> inverseCovariance;
    double determinant = -1.0;
    double prior = 0.0;
};

class AE_Bayes {
  public:
    explicit AE_Bayes(int32_t dimension);
    virtual ~AE_Bayes() = default;
    AE_Bayes(const AE_Bayes&) = delete;
    AE_Bayes& operator=(const AE_Bayes&) = delete;

    // Per-class setters (cls 0 or 1); a shape mismatch or another class
    // index changes nothing.
    void SetMean(int cls, const AV_Vector& v);
    void SetCovariance(int cls, const AV_Matrix& m);
    void SetInverseCovariance(int cls, const AV_Matrix& m);

    // (x - mean)^T S (x - mean) with S the inverse covariance; -1.0 for a
    // missing vector or model or a length that is not the model's dimension,
    // 0.0 for an empty model.
    static double MahalanobisDistance(const AV_Vector* x, const AE_MultiVarGauss* model);

    // Posterior pair (class 0, class 1), owned by the caller; null when the
    // feature vector does not fit a class model.
    std::unique_ptr<AV_Vector> Classify(const AV_Vector& x) const;

    AE_MultiVarGauss* Model(int cls) const;

    std::unique_ptr<AE_MultiVarGauss> class0;
    std::unique_ptr<AE_MultiVarGauss> class1;
    int32_t priorMode = 0;  // 1: priors enter the posterior
};
