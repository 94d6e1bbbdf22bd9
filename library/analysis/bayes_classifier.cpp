/*
 * Implements a two-class Gaussian classifier. Each AE_MultiVarGauss holds a mean, a covariance, an
 * inverse covariance, a determinant and a prior; SetDimension must come first, because the setters
 * only copy into storage of the same size. Classify scores each class as its Mahalanobis distance
 * plus the log determinant, adding -2 log prior when priorMode is 1. It then turns the two scores
 * into probabilities that sum to 1.
 */
#include "analysis/bayes_classifier.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace {

bool CopyElements(AV_BaseMatut* dst, const AV_BaseMatut& src) {
    // This fails on a missing destination or a count mismatch. Copying zero elements succeeds
    // without touching memory.
    if (!dst || dst->count != src.count) return false;
    if (src.count) std::memcpy(dst->data, src.data, sizeof(double) * src.count);
    return true;
}

bool SameShape(const AV_Matrix* dst, const AV_Matrix& src) {
    return dst && dst->rows == src.rows && dst->columns == src.columns && dst->count == src.count;
}

}  // namespace

// ---- class model -----------------------------------------------------------

int AE_MultiVarGauss::Clear() {
    mean.reset();
    covariance.reset();
    inverseCovariance.reset();
    dimension = 0;
    // A determinant of -1 and a prior of 0 mark a model with no parameters set.
    determinant = -1.0;
    prior = 0.0;
    return 1;
}

int AE_MultiVarGauss::SetDimension(int32_t n) {
    Clear();
    // The model is cleared first, so a dimension below 1 leaves it empty and returns 0.
    if (n < 1) return 0;
    const auto size = static_cast<uint32_t>(n);
    auto m = std::make_unique<AV_Vector>(size);
    auto c = std::make_unique<AV_Matrix>(size, size);
    auto ic = std::make_unique<AV_Matrix>(size, size);
    mean = std::move(m);
    covariance = std::move(c);
    inverseCovariance = std::move(ic);
    dimension = n;
    return 1;
}

int AE_MultiVarGauss::SetMean(const AV_Vector& v) { return CopyElements(mean.get(), v) ? 1 : 0; }

int AE_MultiVarGauss::SetCovariance(const AV_Matrix& m) {
    return SameShape(covariance.get(), m) && CopyElements(covariance.get(), m) ? 1 : 0;
}

int AE_MultiVarGauss::SetInverseCovariance(const AV_Matrix& m) {
    return SameShape(inverseCovariance.get(), m) && CopyElements(inverseCovariance.get(), m) ? 1 : 0;
}

// ---- classifier --------------------------------------------------------------

AE_Bayes::AE_Bayes(int32_t dimension)
    : class0(std::make_unique<AE_MultiVarGauss>()), class1(std::make_unique<AE_MultiVarGauss>()) {
    class0->SetDimension(dimension);
    class1->SetDimension(dimension);
    class0->prior = 0.0;
    class1->prior = 0.0;
}

AE_MultiVarGauss* AE_Bayes::Model(int cls) const {
    if (cls == 0) return class0.get();
    if (cls == 1) return class1.get();
    return nullptr;
}

void AE_Bayes::SetMean(int cls, const AV_Vector& v) {
    // The result of the setter is dropped, and a class other than 0 or 1 is ignored.
    if (auto* m = Model(cls)) m->SetMean(v);
}
void AE_Bayes::SetCovariance(int cls, const AV_Matrix& m) {
    if (auto* g = Model(cls)) g->SetCovariance(m);
}
void AE_Bayes::SetInverseCovariance(int cls, const AV_Matrix& m) {
    if (auto* g = Model(cls)) g->SetInverseCovariance(m);
}

double AE_Bayes::MahalanobisDistance(const AV_Vector* x, const AE_MultiVarGauss* model) {
    if (!x || !model) return -1.0;
    // A return of -1 means the model cannot be evaluated; a model of dimension 0 has distance 0.
    if (model->dimension < 0 || x->count != static_cast<uint32_t>(model->dimension)) return -1.0;
    if (model->dimension == 0) return 0.0;
    const uint32_t n = x->count;
    const AV_Vector* mean = model->mean.get();
    const AV_Matrix* s = model->inverseCovariance.get();
    // A model whose members do not match its dimension cannot be evaluated.
    if (!mean || !s || mean->count != n || s->rows != n || s->columns != n || s->count != n * n) return -1.0;
    // This is (x - mean)ᵀ S (x - mean) with S the stored inverse covariance. Example: a difference
    // of (1, 2) and an identity S give 1 + 4 = 5.
    double sum = 0.0;
    for (uint32_t i = 0; i < n; ++i) {
        const double di = x->data[i] - mean->data[i];
        for (uint32_t j = 0; j < n; ++j) {
            const double dj = x->data[j] - mean->data[j];
            sum += di * s->data[static_cast<size_t>(i) * s->columns + j] * dj;
        }
    }
    return sum;
}

std::unique_ptr<AV_Vector> AE_Bayes::Classify(const AV_Vector& x) const {
    auto term = [&](const AE_MultiVarGauss* model, double& out) {
        const double d = MahalanobisDistance(&x, model);
        if (d < 0.0) return false;
        out = d + std::log(model->determinant);
        if (priorMode == 1) out += -2.0 * std::log(model->prior);
        return true;
    };
    double d0 = 0.0, d1 = 0.0;
    // Any negative distance, including the -1 of a mismatched model, makes the result null.
    if (!term(class0.get(), d0) || !term(class1.get(), d1)) return nullptr;
    // Subtracting the smaller score makes the larger exponential exactly 1, so the sum is at least
    // 1 and cannot underflow to 0. Example: scores 2 and 6 give 1 and e⁻² ≈ 0.135, so the
    // probabilities are 0.881 and 0.119.
    const double m = std::min(d0, d1);
    const double e0 = std::exp(-0.5 * (d0 - m));
    const double e1 = std::exp(-0.5 * (d1 - m));
    const double s = e0 + e1;
    auto result = std::make_unique<AV_Vector>(2);
    result->data[0] = e0 / s;
    result->data[1] = e1 / s;
    return result;
}
