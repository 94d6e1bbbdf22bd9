// The 21 trained models: their listed stamps, dimensions and priors, and the
// invariants every model must meet (priors summing to 1, a symmetric positive
// definite inverse covariance whose determinant is the reciprocal of the
// covariance determinant), for the classifier and the noise set-up alike.
#include "analysis/classifier_models.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

namespace {

// Selects which set-up builds the model: SetUpClassifierModel fills a cascade record, while
// SetUpNoiseModel fills a bare pointer and a separate stamp.
enum class Family { Classifier, Noise };

// One expected model. The name becomes the test suffix, family and type choose the set-up call,
// and stamp, dimension and prior1 are what that call must produce.
struct ModelRow {
    const char* name;
    Family family;
    uint32_t type;
    uint32_t stamp;
    uint32_t dimension;
    double prior1;  // as listed, six digits
};

// Makes gtest print a row by its name instead of dumping its bytes.
void PrintTo(const ModelRow& row, std::ostream* os) { *os << row.name; }

class TrainedModelTest : public ::testing::TestWithParam<ModelRow> {
  protected:
    // Builds the row's model through its own set-up.
    std::unique_ptr<AE_Bayes> Build(uint32_t& stamp, uint32_t& n) {
        const ModelRow& row = GetParam();
        // The classifier set-up returns the feature count and writes the stamp into the record.
        // The model is moved out so that it outlives the local record.
        if (row.family == Family::Classifier) {
            AE_ClassifierCascade record;
            n = SetUpClassifierModel(record, row.type);
            stamp = record.stamp;
            return std::move(record.model);
        }
        std::unique_ptr<AE_Bayes> model;
        // The stamp is zeroed first, so a noise set-up that leaves it alone shows 0, which matches
        // no listed stamp.
        stamp = 0;
        n = SetUpNoiseModel(model, stamp, row.type);
        return model;
    }
};

// Determinant by Cholesky factorisation in long double; false when a pivot
// is not positive (the matrix is not positive definite).
bool CholeskyDeterminant(const AV_Matrix& m, long double& det) {
    const uint32_t n = m.rows;
    std::vector<long double> l(static_cast<size_t>(n) * n, 0.0L);
    det = 1.0L;
    for (uint32_t j = 0; j < n; ++j) {
        // d is the j-th pivot: the diagonal entry minus the squares of the factors already
        // computed in row j. Only the lower triangle is read, which is why symmetry is checked
        // separately.
        long double d = m.At(j, j);
        for (uint32_t k = 0; k < j; ++k) d -= l[j * n + k] * l[j * n + k];
        // Written as !(d > 0) so that a NaN pivot also fails.
        if (!(d > 0.0L)) return false;
        l[j * n + j] = std::sqrt(d);
        // Each pivot is l_jj squared, so det ends up as the product of the squared diagonal, which
        // is det(m). For [[2,1],[1,3]] the pivots are 2 and 3 - 0.5 = 2.5, giving 5.
        det *= d;
        for (uint32_t i = j + 1; i < n; ++i) {
            long double s = m.At(i, j);
            for (uint32_t k = 0; k < j; ++k) s -= l[i * n + k] * l[j * n + k];
            // Fills column j below the diagonal. Long double keeps rounding well under the 1e-9
            // tolerance used by the determinant check.
            l[i * n + j] = s / l[j * n + j];
        }
    }
    return true;
}

TEST_P(TrainedModelTest, StampDimensionAndLayout) {
    const ModelRow& row = GetParam();
    uint32_t stamp = 0, n = 0;
    auto model = Build(stamp, n);
    ASSERT_TRUE(model);
    EXPECT_EQ(stamp, row.stamp);
    EXPECT_EQ(n, row.dimension);
    // Every trained model weights its classes by their priors.
    EXPECT_EQ(model->priorMode, 1);
    for (int cls = 0; cls < 2; ++cls) {
        const AE_MultiVarGauss* g = model->Model(cls);
        ASSERT_TRUE(g);
        // dimension is a signed int32, hence the cast before comparing it with the unsigned count.
        EXPECT_EQ(g->dimension, static_cast<int32_t>(n));
        ASSERT_TRUE(g->mean && g->inverseCovariance && g->covariance);
        EXPECT_EQ(g->mean->count, n);
        EXPECT_EQ(g->inverseCovariance->rows, n);
        EXPECT_EQ(g->inverseCovariance->columns, n);
    }
}

TEST_P(TrainedModelTest, PriorsSumToOne) {
    const ModelRow& row = GetParam();
    uint32_t stamp = 0, n = 0;
    auto model = Build(stamp, n);
    ASSERT_TRUE(model);
    const double p0 = model->class0->prior, p1 = model->class1->prior;
    EXPECT_GT(p0, 0.0);
    EXPECT_LT(p0, 1.0);
    // The two priors are complementary to within 1e-15, which leaves room only for rounding.
    EXPECT_NEAR(p0 + p1, 1.0, 1e-15);
    // Listed to six digits (the single-precision priors agree to seven).
    EXPECT_NEAR(p1, row.prior1, 5e-7);
}

TEST_P(TrainedModelTest, InverseCovarianceIsSymmetricPositiveDefiniteWithReciprocalDeterminant) {
    uint32_t stamp = 0, n = 0;
    auto model = Build(stamp, n);
    ASSERT_TRUE(model);
    for (int cls = 0; cls < 2; ++cls) {
        const AE_MultiVarGauss* g = model->Model(cls);
        const AV_Matrix& q = *g->inverseCovariance;
        for (uint32_t i = 0; i < n; ++i) {
            // Taking only j < i checks each off-diagonal pair once, and the comparison is exact
            // rather than approximate.
            for (uint32_t j = 0; j < i; ++j)
                EXPECT_EQ(q.At(i, j), q.At(j, i)) << cls << ": " << i << "," << j;
        }
        long double det = 0;
        ASSERT_TRUE(CholeskyDeterminant(q, det)) << "class " << cls << " not positive definite";
        EXPECT_GT(g->determinant, 0.0);
        // The stored determinant is that of the covariance, so multiplied by the inverse's
        // determinant it must give 1 to 1e-9.
        EXPECT_NEAR(static_cast<double>(det * g->determinant), 1.0, 1e-9) << "class " << cls;
    }
}

// Every model gives a proper posterior pair at both class means and at 0.
TEST_P(TrainedModelTest, ClassifiesToAPosteriorPair) {
    uint32_t stamp = 0, n = 0;
    auto model = Build(stamp, n);
    ASSERT_TRUE(model);
    // The zero vector, with the model's own length, is a point far from both trained means.
    AV_Vector zero(n);
    zero.Fill(0.0);
    const AV_Vector* points[] = {model->class0->mean.get(), model->class1->mean.get(), &zero};
    for (const AV_Vector* x : points) {
        auto post = model->Classify(*x);
        ASSERT_TRUE(post);
        ASSERT_EQ(post->count, 2u);
        EXPECT_TRUE(std::isfinite(post->data[1]));
        EXPECT_GE(post->data[1], 0.0);
        EXPECT_LE(post->data[1], 1.0);
        EXPECT_NEAR(post->data[0] + post->data[1], 1.0, 1e-12);
    }
}

// Features of one model are correlated (means and spreads of one channel,
// posteriors of related types): a diagonal inverse, which treats them as
// independent, counts the same evidence several times. Every model's
// inverse carries correlations in both classes.
TEST_P(TrainedModelTest, InverseCarriesCorrelations) {
    uint32_t stamp = 0, n = 0;
    auto model = Build(stamp, n);
    ASSERT_TRUE(model);
    // A model of dimension 1 would have no off-diagonal terms to test.
    ASSERT_GE(n, 2u);
    for (int cls = 0; cls < 2; ++cls) {
        const AV_Matrix& q = *model->Model(cls)->inverseCovariance;
        double largest = 0.0;
        for (uint32_t i = 0; i < n; ++i)
            for (uint32_t j = 0; j < n; ++j)
                if (i != j) {
                    // Partial correlation of features i and j.
                    largest = std::max(largest, std::fabs(q.At(i, j)) / std::sqrt(q.At(i, i) * q.At(j, j)));
                }
        // At least one pair of features must have a normalised partial correlation above 0.05 in
        // each class.
        EXPECT_GT(largest, 0.05) << "class " << cls;
    }
}

// Classifier types 0 to 14 each have a model. Among noise types, only 5, 6, 7, 9, 10 and 11 do;
// the NoModelTest rows below cover 0, 4, 8 and 12.
INSTANTIATE_TEST_SUITE_P(
    Models, TrainedModelTest,
    ::testing::Values(ModelRow{"Type0", Family::Classifier, 0, 0x4a0d57d6, 2, 0.0523707},
                      ModelRow{"Type1", Family::Classifier, 1, 0x4a0d6112, 4, 0.096848},
                      ModelRow{"Type2", Family::Classifier, 2, 0x4a0d66e1, 4, 0.106628},
                      ModelRow{"Type3", Family::Classifier, 3, 0x4a0d6ac9, 7, 0.111202},
                      ModelRow{"Type4", Family::Classifier, 4, 0x4a0d6de9, 11, 0.127555},
                      ModelRow{"Type5", Family::Classifier, 5, 0x4a0d7071, 11, 0.138703},
                      ModelRow{"Type6", Family::Classifier, 6, 0x4a0d7284, 7, 0.148747},
                      ModelRow{"Type7", Family::Classifier, 7, 0x4a0d7a4a, 7, 0.189055},
                      ModelRow{"Type8", Family::Classifier, 8, 0x4a13c523, 2, 0.193314},
                      ModelRow{"Type9", Family::Classifier, 9, 0x4a13c87d, 12, 0.213432},
                      ModelRow{"Type10", Family::Classifier, 10, 0x4a13ca64, 12, 0.294153},
                      ModelRow{"Type11", Family::Classifier, 11, 0x4a13e707, 10, 0.305203},
                      ModelRow{"Type12", Family::Classifier, 12, 0x4a13eadb, 10, 0.4},
                      ModelRow{"Type13", Family::Classifier, 13, 0x4a165c7b, 13, 0.411439},
                      ModelRow{"Type14", Family::Classifier, 14, 0x4a2fbe4b, 3, 0.338785},
                      ModelRow{"Noise5", Family::Noise, 5, 0x48efd36e, 5, 0.370297},
                      ModelRow{"Noise6", Family::Noise, 6, 0x48f3a396, 4, 0.368889},
                      ModelRow{"Noise7", Family::Noise, 7, 0x48f60a24, 5, 0.290303},
                      ModelRow{"Noise9", Family::Noise, 9, 0x48f8a4c0, 6, 0.8},
                      ModelRow{"Noise10", Family::Noise, 10, 0x4901d281, 6, 0.66},
                      ModelRow{"Noise11", Family::Noise, 11, 0x4901dd11, 6, 0.57}),
    [](const auto& info) { return std::string(info.param.name); });

// Type 0 keeps the trained inverse to the digits shown for it and the
// seven-digit determinants.
TEST(ClassifierModels, Type0CarriesItsTrainedInverse) {
    AE_ClassifierCascade record;
    ASSERT_EQ(SetUpClassifierModel(record, 0), 2u);
    // These are the row-major 2x2 inverses; the equal off-diagonal values reflect symmetry.
    const double shown[2][4] = {{0.0134786, -0.00788161, -0.00788161, 0.00849833},
                                {0.00654342, -0.00393993, -0.00393993, 0.00395350}};
    // The determinants are compared exactly, so the model must store these seven-digit values as
    // written.
    const double dets[2] = {1.907469e4, 9.665228e4};
    for (int cls = 0; cls < 2; ++cls) {
        const AE_MultiVarGauss* g = record.model->Model(cls);
        for (int k = 0; k < 4; ++k) {
            // Half a unit in the sixth significant digit.
            EXPECT_NEAR(g->inverseCovariance->data[k], shown[cls][k],
                        0.5e-5 * std::fabs(shown[cls][k]) + 1e-18)
                << cls << ":" << k;
        }
        EXPECT_EQ(g->determinant, dets[cls]);
    }
    // The means are also compared exactly against their two-decimal trained values.
    EXPECT_EQ(record.model->class0->mean->data[1], -22.61);
    EXPECT_EQ(record.model->class1->mean->data[0], -43.81);
}

TEST(ClassifierModels, NoisePriorsAreWidenedSinglePrecision) {
    std::unique_ptr<AE_Bayes> model;
    uint32_t stamp = 0;
    ASSERT_EQ(SetUpNoiseModel(model, stamp, 9), 6u);
    // The noise priors come from single precision. 0.8f widened is not 0.8, and 1.0f - 0.8f widens
    // to 0.199999988079071, not 0.2.
    EXPECT_NEAR(model->class0->prior, 0.199999988079071, 1e-15);
    EXPECT_EQ(model->class0->prior, static_cast<double>(1.0f - 0.8f));
    EXPECT_EQ(model->class1->prior, static_cast<double>(0.8f));
}

struct NoModelRow {
    const char* name;
    Family family;
    uint32_t type;
};

void PrintTo(const NoModelRow& row, std::ostream* os) { *os << row.name; }

class NoModelTest : public ::testing::TestWithParam<NoModelRow> {};

// A type without a model deletes the old one, returns 0 and keeps the stamp.
TEST_P(NoModelTest, LeavesNoModelAndTheStamp) {
    const NoModelRow& row = GetParam();
    if (row.family == Family::Classifier) {
        AE_ClassifierCascade record;
        // Type 3 is set up first so that there is a model to delete and a stamp, 0x4a0d6ac9, to
        // keep.
        ASSERT_EQ(SetUpClassifierModel(record, 3), 7u);
        EXPECT_EQ(SetUpClassifierModel(record, row.type), 0u);
        EXPECT_FALSE(record.model);
        EXPECT_EQ(record.stamp, 0x4a0d6ac9u);
    } else {
        std::unique_ptr<AE_Bayes> model;
        uint32_t stamp = 0;
        // Noise type 7 likewise leaves a model and stamp in place before the failing set-up runs.
        ASSERT_EQ(SetUpNoiseModel(model, stamp, 7), 5u);
        EXPECT_EQ(SetUpNoiseModel(model, stamp, row.type), 0u);
        EXPECT_FALSE(model);
        EXPECT_EQ(stamp, 0x48f60a24u);
    }
}

INSTANTIATE_TEST_SUITE_P(Types, NoModelTest,
                         ::testing::Values(NoModelRow{"Classifier15", Family::Classifier, 15},
                                           NoModelRow{"ClassifierMax", Family::Classifier, 0xffffffffu},
                                           NoModelRow{"Noise0", Family::Noise, 0},
                                           NoModelRow{"Noise4", Family::Noise, 4},
                                           NoModelRow{"Noise8", Family::Noise, 8},
                                           NoModelRow{"Noise12", Family::Noise, 12}),
                         [](const auto& info) { return std::string(info.param.name); });

// A second set-up replaces the first model; the record holds exactly one.
TEST(ClassifierModels, SecondSetUpReplacesTheModel) {
    AE_ClassifierCascade record;
    // Going from 13 features to 2 checks that the second set-up rebuilds the model with the new
    // dimension and does not reuse the old arrays.
    ASSERT_EQ(SetUpClassifierModel(record, 13), 13u);
    ASSERT_EQ(SetUpClassifierModel(record, 8), 2u);
    ASSERT_TRUE(record.model);
    EXPECT_EQ(record.stamp, 0x4a13c523u);
    EXPECT_EQ(record.model->class0->dimension, 2);
    EXPECT_EQ(record.model->class0->mean->data[0], 0.2895);
}

}  // namespace
