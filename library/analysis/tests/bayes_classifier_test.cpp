/*
 * Tests the two-class Gaussian classifier AE_Bayes and its per-class model AE_MultiVarGauss. A
 * helper builds one-dimensional models with unit inverse variance and determinant 1, so that
 * Classify's posterior pair can be checked against closed-form values. Further tests check that a
 * very distant class still gives posteriors of exactly 1 and 0, and that wrong-length or null
 * input gives a null result or -1. They also check that Mahalanobis distance is the quadratic form
 * d'Qd with no square root, and that the setters refuse mismatched shapes.
 */
#include "analysis/bayes_classifier.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>

namespace {

// One-dimensional classes with the given means, unit variance and priors.
std::unique_ptr<AE_Bayes> OneDimensional(double mean0, double mean1, double prior0, double prior1, int mode) {
    // With a 1x1 inverse covariance of 1 and determinant 1 in both classes, each class weight at x
    // is proportional to exp(-(x-mean)^2/2), so only the means and, in mode 1, the priors tell the
    // classes apart.
    auto bayes = std::make_unique<AE_Bayes>(1);
    const double means[2] = {mean0, mean1};
    const double priors[2] = {prior0, prior1};
    for (int cls = 0; cls < 2; ++cls) {
        AV_Vector m(1);
        m.data[0] = means[cls];
        AV_Matrix inv(1, 1);
        inv.data[0] = 1.0;
        bayes->SetMean(cls, m);
        bayes->SetInverseCovariance(cls, inv);
        bayes->Model(cls)->determinant = 1.0;
        bayes->Model(cls)->prior = priors[cls];
    }
    // The rows below show what priorMode does: mode 0 gives the same posteriors whatever the
    // priors are, and mode 1 weights each class by its prior.
    bayes->priorMode = mode;
    return bayes;
}

TEST(BayesClassifier, PosteriorsMatchHandComputedValues) {
    struct Row {
        const char* name;
        double mean1, prior0, prior1, x;
        int mode;
        double p0, p1;
    };
    // At x = 0 with means 0 and 2 the squared distances are 0 and 4, so class 1 has e^-2 of class
    // 0's weight. Equal weighting gives 1/(1+e2) ≈ 0.8808, and priors 0.25/0.75 give
    // 0.25/(0.25+0.75*0.1353) ≈ 0.7112.
    const double e2 = std::exp(-2.0);
    const Row rows[] = {
        {"equal means", 0, 0.5, 0.5, 0, 0, 0.5, 0.5},
        {"equal priors", 2, 0.5, 0.5, 0, 0, 1 / (1 + e2), e2 / (1 + e2)},
        {"priors ignored in mode 0", 2, 0.25, 0.75, 0, 0, 1 / (1 + e2), e2 / (1 + e2)},
        {"unequal priors", 2, 0.25, 0.75, 0, 1, 0.25 / (0.25 + 0.75 * e2), 0.75 * e2 / (0.25 + 0.75 * e2)},
        {"far apart", 2000, 0.5, 0.5, 0, 0, 1.0, 0.0},
    };
    for (const auto& row : rows) {
        auto bayes = OneDimensional(0, row.mean1, row.prior0, row.prior1, row.mode);
        AV_Vector x(1);
        x.data[0] = row.x;
        auto post = bayes->Classify(x);
        ASSERT_TRUE(post) << row.name;
        ASSERT_EQ(post->count, 2u);
        EXPECT_NEAR(post->data[0], row.p0, 1e-12) << row.name;
        EXPECT_NEAR(post->data[1], row.p1, 1e-12) << row.name;
    }
    // The values the model files are checked against, to four places.
    AV_Vector x(1);
    x.data[0] = 0;
    auto equal = OneDimensional(0, 2, 0.25, 0.75, 0)->Classify(x);
    EXPECT_NEAR(equal->data[0], 0.8808, 5e-5);
    auto weighted = OneDimensional(0, 2, 0.25, 0.75, 1)->Classify(x);
    EXPECT_NEAR(weighted->data[0], 0.7112, 5e-5);
    EXPECT_NEAR(weighted->data[1], 0.2888, 5e-5);
}

TEST(BayesClassifier, DistantClassesGiveExactPosteriorsWithoutOverflow) {
    // The squared distance to class 1 is 2000, so its weight relative to class 0 is e^-1000, which
    // is below the smallest positive double. The posteriors must still come out as exactly 1 and
    // 0.
    auto bayes = OneDimensional(0, std::sqrt(2000.0), 0.5, 0.5, 0);
    AV_Vector x(1);
    x.data[0] = 0;
    auto post = bayes->Classify(x);
    ASSERT_TRUE(post);
    EXPECT_EQ(post->data[0], 1.0);
    EXPECT_EQ(post->data[1], 0.0);
}

TEST(BayesClassifier, WrongFeatureLengthGivesNull) {
    auto bayes = OneDimensional(0, 2, 0.5, 0.5, 0);
    // The model has dimension 1, so both the empty vector and the two-element vector are the wrong
    // length.
    for (uint32_t n : {0u, 2u}) {
        AV_Vector x(n);
        x.Fill(0);
        EXPECT_EQ(bayes->Classify(x), nullptr) << n;
        EXPECT_EQ(AE_Bayes::MahalanobisDistance(&x, bayes->class0.get()), -1.0);
    }
    AV_Vector x(1);
    // A null feature vector or a null model each give -1, the same as a length mismatch.
    EXPECT_EQ(AE_Bayes::MahalanobisDistance(nullptr, bayes->class0.get()), -1.0);
    EXPECT_EQ(AE_Bayes::MahalanobisDistance(&x, nullptr), -1.0);
}

TEST(BayesClassifier, MahalanobisDistanceOfTwoDimensions) {
    AE_MultiVarGauss g;
    ASSERT_EQ(g.SetDimension(2), 1);
    AV_Vector mean(2);
    mean.data[0] = 1;
    mean.data[1] = -1;
    AV_Matrix s(2, 2);
    // The matrix [[2,1],[1,3]] is stored row-major, so its off-diagonal term enters the form
    // twice.
    s.data[0] = 2, s.data[1] = 1, s.data[2] = 1, s.data[3] = 3;
    ASSERT_EQ(g.SetMean(mean), 1);
    ASSERT_EQ(g.SetInverseCovariance(s), 1);
    AV_Vector x(2);
    x.data[0] = 2, x.data[1] = 1;  // d = (1, 2): 2 + 1*2*2 + 3*4 = 18
    EXPECT_DOUBLE_EQ(AE_Bayes::MahalanobisDistance(&x, &g), 18.0);
}

TEST(BayesClassifier, ModelDimensionAndSetters) {
    AE_MultiVarGauss g;
    // A dimension of 0 is refused and leaves nothing allocated; a determinant of -1 marks it as
    // unset.
    EXPECT_EQ(g.SetDimension(0), 0);
    EXPECT_EQ(g.dimension, 0);
    EXPECT_FALSE(g.mean);
    EXPECT_FALSE(g.covariance);
    EXPECT_FALSE(g.inverseCovariance);
    EXPECT_EQ(g.determinant, -1.0);

    // A dimension of 3 allocates a mean of length 3 and both 3x3 matrices.
    ASSERT_EQ(g.SetDimension(3), 1);
    EXPECT_EQ(g.mean->count, 3u);
    EXPECT_EQ(g.covariance->rows, 3u);
    EXPECT_EQ(g.inverseCovariance->columns, 3u);

    AV_Vector shortMean(2);
    shortMean.Fill(9);
    // Each setter returns 0 when the shape differs from the model's. A 1x9 matrix has the right
    // element count but is still refused, so the check is on rows and columns.
    EXPECT_EQ(g.SetMean(shortMean), 0);
    AV_Matrix wide(3, 2), flat(1, 9);
    EXPECT_EQ(g.SetCovariance(wide), 0);
    EXPECT_EQ(g.SetInverseCovariance(flat), 0);
    AV_Matrix ok(3, 3);
    ok.Fill(2);
    EXPECT_EQ(g.SetCovariance(ok), 1);
    EXPECT_EQ(g.covariance->data[8], 2);

    g.prior = 0.3;
    g.determinant = 4;
    // Clear frees the arrays and resets dimension, prior and determinant to the same values as a
    // fresh model.
    EXPECT_EQ(g.Clear(), 1);
    EXPECT_EQ(g.dimension, 0);
    EXPECT_FALSE(g.mean);
    EXPECT_EQ(g.prior, 0.0);
    EXPECT_EQ(g.determinant, -1.0);
    // An empty model against an empty vector: distance 0.
    AV_Vector empty(0);
    EXPECT_EQ(AE_Bayes::MahalanobisDistance(&empty, &g), 0.0);
}

}  // namespace
