/*
 * Builds data-shaped inverse covariances in long double. Covariance is a two-pass sample
 * covariance. A Cholesky factorisation gives both the determinant and the inverse. FitInverse
 * floors and shrinks the covariance, rescales it to a target determinant, then inverts it by
 * forward and back substitution.
 */
#include "gauss_fit.h"

#include <algorithm>
#include <cmath>

namespace {

// Lower Cholesky factor of a symmetric n x n matrix; false when a pivot is
// not positive.
bool Cholesky(const std::vector<long double>& m, size_t n, std::vector<long double>& l) {
    l.assign(n * n, 0.0L);
    for (size_t j = 0; j < n; ++j) {
        long double d = m[j * n + j];
        for (size_t k = 0; k < j; ++k) d -= l[j * n + k] * l[j * n + k];
        // The negated test also rejects a NaN pivot; a zero or negative pivot means the matrix is
        // not positive definite.
        if (!(d > 0.0L)) return false;
        l[j * n + j] = std::sqrt(d);
        for (size_t i = j + 1; i < n; ++i) {
            long double s = m[i * n + j];
            for (size_t k = 0; k < j; ++k) s -= l[i * n + k] * l[j * n + k];
            l[i * n + j] = s / l[j * n + j];
        }
    }
    return true;
}

}  // namespace

std::vector<double> Covariance(const FeatureRows& rows, size_t n) {
    std::vector<double> cov(n * n, 0.0);
    // With fewer than two rows the n - 1 divisor would be zero, so an all-zero matrix is returned.
    if (rows.size() < 2) return cov;
    std::vector<long double> mean(n, 0.0L);
    for (const auto& r : rows)
        for (size_t k = 0; k < n; ++k) mean[k] += r[k];
    for (auto& m : mean) m /= (long double)rows.size();
    std::vector<long double> sum(n * n, 0.0L);
    for (const auto& r : rows)
        for (size_t i = 0; i < n; ++i)
            for (size_t j = 0; j < n; ++j) sum[i * n + j] += (r[i] - mean[i]) * (r[j] - mean[j]);
    for (size_t k = 0; k < n * n; ++k) cov[k] = double(sum[k] / (long double)(rows.size() - 1));
    return cov;
}

long double CholeskyDeterminant(const std::vector<long double>& m, size_t n) {
    std::vector<long double> l;
    if (!Cholesky(m, n, l)) return 0.0L;
    long double det = 1.0L;
    // det(M) = det(L)^2, the product of the squared diagonal entries of L.
    for (size_t k = 0; k < n; ++k) det *= l[k * n + k] * l[k * n + k];
    return det;
}

std::vector<double> FitInverse(const std::vector<double>& covariance, const std::vector<double>& floor,
                               double determinant) {
    const size_t n = floor.size();
    std::vector<long double> s(n * n);
    for (size_t i = 0; i < n; ++i)
        for (size_t j = 0; j < n; ++j) {
            long double v = covariance[i * n + j];
            if (i == j) {
                v = std::max<long double>(v, floor[i]);
            } else {
                // Keep the correlation the raised variances allow.
                const long double vi = std::max<long double>(covariance[i * n + i], floor[i]);
                const long double vj = std::max<long double>(covariance[j * n + j], floor[j]);
                const long double bound = 0.999L * std::sqrt(vi * vj);
                v = std::clamp<long double>(v, -bound, bound);
                // Clamping first keeps each correlation below 0.999 of what the floored variances
                // allow; the factor 0.8 then shrinks it toward the diagonal.
                v *= 0.8L;
            }
            s[i * n + j] = v;
        }
    const long double det = CholeskyDeterminant(s, n);
    if (!(det > 0.0L)) return {};
    // Scale in logarithms: determinants run from 1e-25 to 1e22.
    const long double c = std::exp((std::log((long double)determinant) - std::log(det)) / (long double)n);
    for (auto& v : s) v *= c;
    // Inverse by solving S X = I column by column with the Cholesky factor.
    std::vector<long double> l;
    if (!Cholesky(s, n, l)) return {};
    // The scaled matrix is the one inverted, so the result's determinant is 1 / determinant.
    std::vector<double> inverse(n * n);
    std::vector<long double> y(n), x(n);
    for (size_t col = 0; col < n; ++col) {
        // Forward substitution solves L y = e_col; the loop after it solves L^T x = y, reading
        // L^T[i][k] as l[k*n+i].
        for (size_t i = 0; i < n; ++i) {
            long double v = i == col ? 1.0L : 0.0L;
            for (size_t k = 0; k < i; ++k) v -= l[i * n + k] * y[k];
            y[i] = v / l[i * n + i];
        }
        for (size_t i = n; i-- > 0;) {
            long double v = y[i];
            for (size_t k = i + 1; k < n; ++k) v -= l[k * n + i] * x[k];
            x[i] = v / l[i * n + i];
        }
        for (size_t i = 0; i < n; ++i) inverse[i * n + col] = double(x[i]);
    }
    // Exactly symmetric.
    for (size_t i = 0; i < n; ++i)
        for (size_t j = 0; j < i; ++j) inverse[i * n + j] = inverse[j * n + i];
    return inverse;
}
