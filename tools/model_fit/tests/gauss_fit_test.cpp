// The fit's matrix work: the covariance of feature rows, and the inverse of
// the shrunk, floored and scaled covariance that becomes a model's data.
#include "gauss_fit.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace {

// Inverse by Gauss-Jordan elimination with partial pivoting.
std::vector<double> Invert(std::vector<double> a, size_t n) {
    // The inverse starts as the identity and receives every row operation applied to a, so when a
    // reaches the identity it holds the inverse.
    std::vector<double> inv(n * n, 0.0);
    for (size_t i = 0; i < n; ++i) inv[i * n + i] = 1.0;
    for (size_t c = 0; c < n; ++c) {
        // Swaps in the row with the largest magnitude in this column, so the pivot is the column's
        // largest value and rounding stays small.
        size_t p = c;
        for (size_t r = c + 1; r < n; ++r)
            if (std::fabs(a[r * n + c]) > std::fabs(a[p * n + c])) p = r;
        for (size_t k = 0; k < n; ++k) {
            std::swap(a[c * n + k], a[p * n + k]);
            std::swap(inv[c * n + k], inv[p * n + k]);
        }
        const double d = a[c * n + c];
        for (size_t k = 0; k < n; ++k) {
            a[c * n + k] /= d;
            inv[c * n + k] /= d;
        }
        // Clears column c in every other row, above as well as below, so no back-substitution pass
        // is needed.
        for (size_t r = 0; r < n; ++r) {
            if (r == c) continue;
            const double f = a[r * n + c];
            for (size_t k = 0; k < n; ++k) {
                a[r * n + k] -= f * a[c * n + k];
                inv[r * n + k] -= f * inv[c * n + k];
            }
        }
    }
    return inv;
}

// covariance is a row-major n by n matrix, floor holds each feature's minimum variance, and
// determinant is the value the fitted covariance must reach.
struct FitRow {
    const char* name;
    size_t n;
    std::vector<double> covariance;
    std::vector<double> floor;
    double determinant;
};

// Lets gtest show a row by its name instead of dumping its bytes.
void PrintTo(const FitRow& row, std::ostream* os) { *os << row.name; }

class FitInverseTest : public ::testing::TestWithParam<FitRow> {};

// The covariance behind the returned inverse keeps the (floored) variances'
// proportions, has 0.8 of each correlation, and the asked determinant.
TEST_P(FitInverseTest, ShrinksScalesAndInverts) {
    const FitRow& row = GetParam();
    const size_t n = row.n;
    const std::vector<double> inverse = FitInverse(row.covariance, row.floor, row.determinant);
    ASSERT_EQ(inverse.size(), n * n);
    for (size_t i = 0; i < n; ++i)
        for (size_t j = 0; j < i; ++j) EXPECT_EQ(inverse[i * n + j], inverse[j * n + i]);
    // Inverting the result recovers the covariance the fit actually used.
    const std::vector<double> sigma = Invert(inverse, n);
    std::vector<long double> wide(sigma.begin(), sigma.end());
    // The check compares a ratio to 1 because the target determinants range from 1e-14 to 3e22.
    EXPECT_NEAR(double(CholeskyDeterminant(wide, n) / row.determinant), 1.0, 1e-9);
    std::vector<double> var(n);
    for (size_t i = 0; i < n; ++i) var[i] = std::max(row.covariance[i * n + i], row.floor[i]);
    // Scaling to the requested determinant multiplies every variance by one common factor, so each
    // floored variance must show the same ratio.
    const double scale = sigma[0] / var[0];
    for (size_t i = 0; i < n; ++i) {
        EXPECT_NEAR(sigma[i * n + i] / var[i], scale, 1e-9 * scale) << i;
        for (size_t j = 0; j < n; ++j) {
            if (i == j) continue;
            const double r = row.covariance[i * n + j] / std::sqrt(var[i] * var[j]);
            const double fitted = sigma[i * n + j] / std::sqrt(sigma[i * n + i] * sigma[j * n + j]);
            // For Correlated2, r is 3 / sqrt(4 x 9) = 0.5, so the fitted correlation must be 0.4.
            // With a zero covariance, the floored feature keeps a correlation of 0.
            EXPECT_NEAR(fitted, 0.8 * r, 1e-9) << i << "," << j;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(
    Rows, FitInverseTest,
    ::testing::Values(
        FitRow{"Correlated2", 2, {4.0, 3.0, 3.0, 9.0}, {0.0, 0.0}, 1.9e4},
        FitRow{"Three", 3, {1.0, 0.5, -0.2, 0.5, 2.0, 0.3, -0.2, 0.3, 0.5}, {0.0, 0.0, 0.0}, 1e-14},
        // A feature that never varies takes its floor.
        FitRow{"ConstantFeatureFloored", 2, {4.0, 0.0, 0.0, 0.0}, {0.0, 0.01}, 3e22}),
    [](const ::testing::TestParamInfo<FitRow>& info) { return std::string(info.param.name); });

TEST(FitInverse, RefusesACovarianceThatIsNotPositiveDefinite) {
    // Correlations 0.99, 0.99 and -0.99 stay impossible after the shrink.
    const std::vector<double> c = {1.0, 0.99, 0.99, 0.99, 1.0, -0.99, 0.99, -0.99, 1.0};
    // An empty vector is how FitInverse signals refusal.
    EXPECT_TRUE(FitInverse(c, {0.0, 0.0, 0.0}, 1.0).empty());
}

TEST(Covariance, IsTheSampleCovariance) {
    const FeatureRows rows = {{1.0, 2.0}, {2.0, 4.0}, {3.0, 7.0}};
    const std::vector<double> c = Covariance(rows, 2);
    ASSERT_EQ(c.size(), 4u);
    // The divisor is the count minus one. x has deviations -1, 0 and 1, giving 2 / 2 = 1. The xy
    // products are 7/3, 0 and 8/3, giving 5 / 2 = 2.5.
    EXPECT_DOUBLE_EQ(c[0], 1.0);
    EXPECT_DOUBLE_EQ(c[1], 2.5);
    EXPECT_DOUBLE_EQ(c[2], 2.5);
    EXPECT_NEAR(c[3], 19.0 / 3.0, 1e-12);
}

}  // namespace
