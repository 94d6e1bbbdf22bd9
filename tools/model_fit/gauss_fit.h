// Data-shaped inverse covariances for models whose means, determinants and
// priors are given: the within-class covariance of the features, shrunk
// toward its diagonal, scaled to the given determinant and inverted.
#pragma once

#include <cstddef>
#include <vector>

using FeatureRows = std::vector<std::vector<double>>;

// Sample covariance (n x n, row-major) of the rows, each of length n.
std::vector<double> Covariance(const FeatureRows& rows, size_t n);

// The inverse (n x n, row-major) of  c x (0.8 S + 0.2 diag(S)),  where S is
// `covariance` with every variance raised to at least floor[k], and c makes
// the determinant of the scaled matrix `determinant`. Empty when the matrix
// is not positive definite.
std::vector<double> FitInverse(const std::vector<double>& covariance, const std::vector<double>& floor,
                               double determinant);

// Determinant of a symmetric matrix by Cholesky factorisation; 0 when it is
// not positive definite.
long double CholeskyDeterminant(const std::vector<long double>& m, size_t n);
