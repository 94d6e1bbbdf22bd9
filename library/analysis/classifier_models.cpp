// The trained warm-cast classifier models (types 0 to 14) and noise models
// (noise types 5, 6, 7, 9, 10, 11), and their set-up into a user's record.
//
// Every model is two Gaussian classes with a mean, an inverse covariance, the
// determinant of the covariance and a prior.  The covariance itself is not
// trained data: its matrix is allocated with the class model and never read.
//
// Where the inverse covariances come from.  The trained inverse covariance
// is known only for classifier type 0; there the off-diagonal and second
// diagonal elements are the trained values to six digits, and the first
// diagonal element carries the digits beyond its six shown ones that make
// the determinant of the inverse exactly the reciprocal of the seven-digit
// covariance determinant.  The other twenty models take the inverses fitted
// from photos (fitted_inverses.h): the within-class covariance of each
// model's features, its correlations shrunk by a fifth and scaled to the
// model's determinant, so the product of the two determinants is 1 here too.
//
// Priors: where the two printed priors of a model do not sum to 1 (type 0),
// class 0 takes the complement of class 1, which rounds to the printed
// value.  The priors of noise types 9, 10 and 11 are single-precision values
// widened to double, class 0 being the single-precision complement of class 1
// (0.2 is held as 0.199999988079071), so both sum to exactly 1.
#include "analysis/classifier_models.h"

#include <cstddef>

#include "analysis/fitted_inverses.h"

namespace {

struct TrainedModel {
    uint32_t stamp;
    uint32_t dimension;
    double prior[2];
    double determinant[2];
    const double* mean[2];
    // n x n row-major; null for the models whose inverses were fitted.
    const double* inverse[2];
};

// classifier type 0
constexpr double kType0Mean0[] = {-17.21, -22.61};
constexpr double kType0Mean1[] = {-43.81, -63.4};
constexpr double kType0Inverse0[] = {0.013478561996630889, -0.00788161, -0.00788161, 0.00849833};
constexpr double kType0Inverse1[] = {0.006543421225747995, -0.00393993, -0.00393993, 0.0039535};

// classifier type 1
constexpr double kType1Mean0[] = {25.06, -24.96, -33.86, 28.69};
constexpr double kType1Mean1[] = {23.38, -44.37, -64.28, 31.88};

// classifier type 2
constexpr double kType2Mean0[] = {22.55, -23.97, -34.66, 28.59};
constexpr double kType2Mean1[] = {23.28, -44.41, -64.44, 31.89};

// classifier type 3
constexpr double kType3Mean0[] = {21.96, 1.962, -23.91, 1.383, 3.233, -35.1, 28.56};
constexpr double kType3Mean1[] = {23.25, 12.35, -44.43, 7.55, 25.52, -64.51, 31.89};

// classifier type 4
constexpr double kType4Mean0[] = {30.99,  49.33, 21.19, 28.05,  -25.01, -125.7,
                                  -105.0, 10.65, 36.3,  -36.89, 28.51};
constexpr double kType4Mean1[] = {36.68,  80.69, 23.16, 10.33,  -44.52, -148.3,
                                  -118.6, 18.44, 10.4,  -64.65, 31.81};

// classifier type 5
constexpr double kType5Mean0[] = {30.91,  49.36, 20.67, 25.49,  -25.56, -125.9,
                                  -104.6, 11.0,  31.66, -37.95, 27.55};
constexpr double kType5Mean1[] = {36.66,  80.83, 23.15, 9.894,  -44.71, -148.3,
                                  -118.8, 18.49, 10.03, -64.79, 31.7};

// classifier type 6
constexpr double kType6Mean0[] = {131.6, 101.0, 2.479, 1.723, 151.3, 77.57, 4.102};
constexpr double kType6Mean1[] = {136.2, 84.32, 12.57, 7.672, 174.0, 45.34, 25.98};

// classifier type 7
constexpr double kType7Mean0[] = {0.1616, 0.1473, 0.09047, 0.1144, 0.121, 0.1235, 0.1052};
constexpr double kType7Mean1[] = {0.5642, 0.495, 0.5519, 0.4611, 0.5062, 0.4817, 0.5714};

// classifier type 8
constexpr double kType8Mean0[] = {0.2895, 1.413};
constexpr double kType8Mean1[] = {0.1127, 1.271};

// classifier type 9
constexpr double kType9Mean0[] = {124.3,   91.95,    48.02,    50.75,   55.01,  66.45,
                                  0.01409, 0.006081, 0.001288, 0.03859, 0.1741, 2.269};
constexpr double kType9Mean1[] = {136.2,    83.96,    36.77,    49.37,   58.65,   44.63,
                                  0.004122, 0.001616, 0.000744, 0.03952, 0.09189, 2.496};

// classifier type 10
constexpr double kType10Mean0[] = {127.1,    89.99,    46.01,     50.34,   55.35,  63.25,
                                   0.003631, 0.002089, 0.0005775, 0.04779, 0.1493, 2.348};
constexpr double kType10Mean1[] = {136.4,    83.25,     36.16,     49.14,   58.58,   43.5,
                                   0.002366, 0.0005506, 0.0004064, 0.04039, 0.08333, 2.497};

// classifier type 11
constexpr double kType11Mean0[] = {126.8, 89.91, 45.91, 50.19, 1.953, 156.8, 55.28, 32.8, 57.7, 63.17};
constexpr double kType11Mean1[] = {136.5, 83.24, 36.15, 49.14, 5.043, 175.4, 58.56, 36.87, 82.69, 43.46};

// classifier type 12
constexpr double kType12Mean0[] = {122.2, 84.91, 41.98, 49.37, 2.445, 162.2, 56.73, 33.02, 59.58, 55.88};
constexpr double kType12Mean1[] = {136.2, 82.22, 35.12, 49.04, 5.362, 176.0, 58.89, 36.92, 84.03, 41.56};

// classifier type 13
constexpr double kType13Mean0[] = {0.183,  0.2031, 0.4156, 0.2915, 0.2083, 0.2001, 0.2293,
                                   0.1946, 0.2767, 0.236,  0.2407, 0.289,  0.1846};
constexpr double kType13Mean1[] = {0.6337, 0.5867, 0.7849, 0.3642, 0.5417, 0.5332, 0.5633,
                                   0.6524, 0.6949, 0.623,  0.6891, 0.6205, 0.5125};

// classifier type 14
constexpr double kType14Mean0[] = {86.71, 172.4, 112.7};
constexpr double kType14Mean1[] = {48.95, 173.9, 92.96};

// noise type 5
constexpr double kNoise5Mean0[] = {0.1245, 0.7764, 0.04408, 27.81, 8.461};
constexpr double kNoise5Mean1[] = {0.4131, 0.8961, 0.03957, 38.95, 8.804};

// noise type 6
constexpr double kNoise6Mean0[] = {0.03696, 8.547, 28.12, 0.7691};
constexpr double kNoise6Mean1[] = {0.03335, 8.538, 38.05, 0.9027};

// noise type 7
constexpr double kNoise7Mean0[] = {30.47, 0.8775, 5.355, 0.457, 0.02764};
constexpr double kNoise7Mean1[] = {39.18, 0.9304, 7.871, 0.6282, 0.03148};

// noise type 9
constexpr double kNoise9Mean0[] = {0.3492, 0.07441, 8.329, 3.32, 7.345, 30.55};
constexpr double kNoise9Mean1[] = {0.4565, 0.03336, 11.03, 7.551, 7.74, 33.89};

// noise type 10
constexpr double kNoise10Mean0[] = {0.4344, 0.03633, 11.06, 4.719, 5.843, 35.1};
constexpr double kNoise10Mean1[] = {0.623, 0.02869, 17.03, 10.43, 7.928, 43.52};

// noise type 11
constexpr double kNoise11Mean0[] = {32.21, 11.3, 4.251, 6.278, 0.4242, 0.03055};
constexpr double kNoise11Mean1[] = {36.43, 16.26, 9.182, 6.574, 0.6143, 0.02734};
// Classifier types 0 to 14, in type order: stamp, n, priors, determinants,
// means, inverses.
// clang-format off
constexpr TrainedModel kClassifierModels[kClassifierTypeCount] = {
    {0x4a0d57d6, 2, {1.0 - 0.0523707, 0.0523707}, {1.907469e4, 9.665228e4}, {kType0Mean0, kType0Mean1}, {kType0Inverse0, kType0Inverse1}},
    {0x4a0d6112, 4, {0.903152, 0.096848}, {1.447e8, 2.451e8}, {kType1Mean0, kType1Mean1}, {nullptr, nullptr}},
    {0x4a0d66e1, 4, {0.893372, 0.106628}, {6.968e7, 2.337e8}, {kType2Mean0, kType2Mean1}, {nullptr, nullptr}},
    {0x4a0d6ac9, 7, {0.888798, 0.111202}, {1.32e10, 3.137e13}, {kType3Mean0, kType3Mean1}, {nullptr, nullptr}},
    {0x4a0d6de9, 11, {0.872445, 0.127555}, {3.067e22, 6.878e21}, {kType4Mean0, kType4Mean1}, {nullptr, nullptr}},
    {0x4a0d7071, 11, {0.861297, 0.138703}, {3.099e21, 3.964e21}, {kType5Mean0, kType5Mean1}, {nullptr, nullptr}},
    {0x4a0d7284, 7, {0.851253, 0.148747}, {1.569e13, 7.781e15}, {kType6Mean0, kType6Mean1}, {nullptr, nullptr}},
    {0x4a0d7a4a, 7, {0.810945, 0.189055}, {1.123e-14, 4.643e-14}, {kType7Mean0, kType7Mean1}, {nullptr, nullptr}},
    {0x4a13c523, 2, {0.806686, 0.193314}, {0.01011, 0.00304}, {kType8Mean0, kType8Mean1}, {nullptr, nullptr}},
    {0x4a13c87d, 12, {0.786568, 0.213432}, {0.0001489, 2.655e-5}, {kType9Mean0, kType9Mean1}, {nullptr, nullptr}},
    {0x4a13ca64, 12, {0.705847, 0.294153}, {9.762e-8, 6.235e-8}, {kType10Mean0, kType10Mean1}, {nullptr, nullptr}},
    {0x4a13e707, 10, {0.694797, 0.305203}, {9.571e18, 6.737e19}, {kType11Mean0, kType11Mean1}, {nullptr, nullptr}},
    {0x4a13eadb, 10, {0.6, 0.4}, {4.125e18, 3.898e19}, {kType12Mean0, kType12Mean1}, {nullptr, nullptr}},
    {0x4a165c7b, 13, {0.588561, 0.411439}, {2.964e-25, 1.494e-24}, {kType13Mean0, kType13Mean1}, {nullptr, nullptr}},
    {0x4a2fbe4b, 3, {0.661215, 0.338785}, {5.199e7, 1.227e8}, {kType14Mean0, kType14Mean1}, {nullptr, nullptr}},
};
// clang-format on

struct NoiseModel {
    uint32_t type;
    TrainedModel model;
};

// clang-format off
constexpr NoiseModel kNoiseModels[] = {
    {5, {0x48efd36e, 5, {0.629703, 0.370297}, {48.74, 13.53}, {kNoise5Mean0, kNoise5Mean1}, {nullptr, nullptr}}},
    {6, {0x48f3a396, 4, {0.631111, 0.368889}, {49.67, 21.54}, {kNoise6Mean0, kNoise6Mean1}, {nullptr, nullptr}}},
    {7, {0x48f60a24, 5, {0.709697, 0.290303}, {0.04706, 0.07831}, {kNoise7Mean0, kNoise7Mean1}, {nullptr, nullptr}}},
    {9, {0x48f8a4c0, 6, {double{1.0f - 0.8f}, double{0.8f}}, {4.048e4, 1.364e5}, {kNoise9Mean0, kNoise9Mean1}, {nullptr, nullptr}}},
    {10, {0x4901d281, 6, {double{1.0f - 0.66f}, double{0.66f}}, {874.4, 6.811e3}, {kNoise10Mean0, kNoise10Mean1}, {nullptr, nullptr}}},
    {11, {0x4901dd11, 6, {double{1.0f - 0.57f}, double{0.57f}}, {402.7, 206.2}, {kNoise11Mean0, kNoise11Mean1}, {nullptr, nullptr}}},
};
// clang-format on

// Allocates the two class models of the dimension and copies the constants;
// `fitted` gives the inverses of a model that has none of its own.
std::unique_ptr<AE_Bayes> BuildModel(const TrainedModel& trained, const double* const* fitted) {
    const uint32_t n = trained.dimension;
    auto bayes = std::make_unique<AE_Bayes>(static_cast<int32_t>(n));
    bayes->priorMode = 1;
    for (int cls = 0; cls < 2; ++cls) {
        AE_MultiVarGauss* gauss = bayes->Model(cls);
        for (uint32_t k = 0; k < n; ++k) gauss->mean->data[k] = trained.mean[cls][k];
        const double* inverse = trained.inverse[cls] != nullptr ? trained.inverse[cls] : fitted[cls];
        for (uint32_t k = 0; k < n * n; ++k) gauss->inverseCovariance->data[k] = inverse[k];
        gauss->determinant = trained.determinant[cls];
        gauss->prior = trained.prior[cls];
    }
    return bayes;
}

uint32_t SetUp(const TrainedModel* trained, const double* const* fitted, std::unique_ptr<AE_Bayes>& model,
               uint32_t& stamp) {
    model.reset();
    if (!trained) return 0;
    stamp = trained->stamp;
    model = BuildModel(*trained, fitted);
    return trained->dimension;
}

}  // namespace

uint32_t SetUpClassifierModel(AE_ClassifierCascade& record, uint32_t type) {
    if (type >= kClassifierTypeCount) return SetUp(nullptr, nullptr, record.model, record.stamp);
    return SetUp(&kClassifierModels[type], kFittedClassifierInverses[type], record.model, record.stamp);
}

uint32_t SetUpNoiseModel(std::unique_ptr<AE_Bayes>& model, uint32_t& stamp, uint32_t type) {
    for (size_t k = 0; k < sizeof kNoiseModels / sizeof kNoiseModels[0]; ++k)
        if (kNoiseModels[k].type == type)
            return SetUp(&kNoiseModels[k].model, kFittedNoiseInverses[k], model, stamp);
    return SetUp(nullptr, nullptr, model, stamp);
}
