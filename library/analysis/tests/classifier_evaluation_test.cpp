// EvaluateClassifier: the feature layout of every classifier type (the
// statistics named for each feature reach the model in the trained order),
// the range of its posteriors and its failure and record rules.
#include "analysis/classifier_evaluation.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "analysis/classifier_models.h"
#include "pipeline/engine_image.h"

namespace {

// Where one feature of a type comes from: a float statistic, the int32
// dominant hue sector, a stored posterior or a skin mean.
struct Slot {
    float* f = nullptr;
    int32_t* i = nullptr;
    double* d = nullptr;
};

// The features of each type as named statistics, in feature order.
std::vector<Slot> Layout(uint32_t type, AE_Image& image, AE_ClassifierCascade& record) {
    AE_AnalysisResults& a = image.analysis;
    double* p = record.posteriors;
    auto F = [](float& v) { return Slot{&v, nullptr, nullptr}; };
    auto D = [](double& v) { return Slot{nullptr, nullptr, &v}; };
    float* band = a.bandMinSat;  // 10..250, 20..230, 50..200
    switch (type) {
        case 0:
            return {F(a.xyzmeans[0]), F(a.xyzmeans[1])};
        case 1:
        case 2:
            return {F(a.xyzsigmas[0]), F(a.xyzmeans[0]), F(a.xyzmeans[1]), F(a.xyzsigmas[1])};
        case 3:
            return {F(a.xyzsigmas[0]), F(band[1]),       F(a.xyzmeans[0]), F(band[0]),
                    F(band[2]),        F(a.xyzmeans[1]), F(a.xyzsigmas[1])};
        case 4:
        case 5:
            return {
                F(a.satsigma),    F(a.satmean),     F(a.xyzsigmas[0]), F(a.xyzmaxs[0]),
                F(a.xyzmeans[0]), F(a.xyzmins[1]),  F(a.xyzmins[0]),   Slot{nullptr, &a.sectmaxix2, nullptr},
                F(a.xyzmaxs[1]),  F(a.xyzmeans[1]), F(a.xyzsigmas[1])};
        case 6:
            return {F(a.bgrmeans[2]), F(a.bgrmeans[1]), F(band[1]), F(band[0]),
                    F(a.satmax),      F(a.bgrmeans[0]), F(band[2])};
        case 7:
            return {D(p[4]), D(p[0]), D(p[6]), D(p[2]), D(p[5]), D(p[1]), D(p[3])};
        case 8:
            return {F(a.hueClassShare), F(a.hueEntropy)};
        case 9:
        case 10:
            return {F(a.bgrmeans[2]),  F(a.bgrmeans[1]),  F(a.bgrsigmas[0]),  F(a.bgrsigmas[1]),
                    F(a.bgrsigmas[2]), F(a.bgrmeans[0]),  F(a.hueShares[1]),  F(a.hueShares[2]),
                    F(a.hueShares[0]), F(a.hueShares[3]), F(a.hueClassShare), F(a.hueCrossEntropyA)};
        case 11:
        case 12:
            return {F(a.bgrmeans[2]), F(a.bgrmeans[1]), F(a.bgrsigmas[0]), F(a.bgrsigmas[1]),
                    F(a.satmin),      F(a.satmax),      F(a.bgrsigmas[2]), F(a.satsigma),
                    F(a.satmean),     F(a.bgrmeans[0])};
        case 13:
            return {D(p[6]), D(p[12]), D(p[9]),  D(p[8]), D(p[0]), D(p[1]), D(p[5]),
                    D(p[3]), D(p[10]), D(p[11]), D(p[7]), D(p[4]), D(p[2])};
        case 14:
            return {D(image.faceMeanColor[2]), D(image.faceMeanColor[0]), D(image.faceMeanColor[1])};
        default:
            return {};
    }
}

class EvaluateClassifierTypes : public ::testing::TestWithParam<uint32_t> {};

// With the class means written into the named statistics, the evaluation
// classifies exactly those values: the posterior is that of the model at the
// (stored-precision) mean, and the mean of class 1 looks warmer than that
// of class 0.
TEST_P(EvaluateClassifierTypes, ReadsTheNamedStatisticsInTrainedOrder) {
    const uint32_t type = GetParam();
    AE_ClassifierCascade reference;
    const uint32_t n = SetUpClassifierModel(reference, type);
    ASSERT_GT(n, 0u);
    double posterior[2] = {0, 0};
    for (int cls = 0; cls < 2; ++cls) {
        auto image = std::make_unique<AE_Image>();
        AE_ClassifierCascade record;
        const std::vector<Slot> slots = Layout(type, *image, record);
        ASSERT_EQ(slots.size(), n);
        AV_Vector stored(n);
        for (uint32_t k = 0; k < n; ++k) {
            const double m = reference.model->Model(cls)->mean->data[k];
            if (slots[k].f) *slots[k].f = static_cast<float>(m), stored.data[k] = *slots[k].f;
            if (slots[k].i) *slots[k].i = static_cast<int32_t>(m), stored.data[k] = *slots[k].i;
            if (slots[k].d) *slots[k].d = m, stored.data[k] = m;
        }
        posterior[cls] = EvaluateClassifier(record, *image, type);
        auto expected = reference.model->Classify(stored);
        ASSERT_TRUE(expected);
        EXPECT_NEAR(posterior[cls], expected->data[1], 1e-12) << "class " << cls;
        EXPECT_EQ(record.stamp, ClassifierTypeStamp(type));
        EXPECT_TRUE(record.model) << "the model stays in the record";
    }
    EXPECT_GT(posterior[1], posterior[0]);
}

// Statistics that were only reset, and skin means of -1.0, still classify.
TEST_P(EvaluateClassifierTypes, ResetStatisticsGiveAPosterior) {
    auto image = std::make_unique<AE_Image>();
    image->ResetAttributes();
    AE_ClassifierCascade record;
    const double p = EvaluateClassifier(record, *image, GetParam());
    EXPECT_GE(p, 0.0);
    EXPECT_LE(p, 1.0);
}

INSTANTIATE_TEST_SUITE_P(Types, EvaluateClassifierTypes, ::testing::Range(0u, 15u),
                         [](const auto& info) { return "Type" + std::to_string(info.param); });

TEST(EvaluateClassifier, TypeAbove14FailsAndKeepsTheRecord) {
    auto image = std::make_unique<AE_Image>();
    AE_ClassifierCascade record;
    ASSERT_GE(EvaluateClassifier(record, *image, 5), 0.0);
    const AE_Bayes* model = record.model.get();
    for (uint32_t type : {15u, 16u, 0xffffffffu}) {
        EXPECT_EQ(EvaluateClassifier(record, *image, type), -1.0);
        EXPECT_EQ(record.model.get(), model);
        EXPECT_EQ(record.stamp, 0x4a0d7071u);
    }
}

TEST(EvaluateClassifier, StampsAreTheModelsOwn) {
    for (uint32_t type = 0; type < kClassifierTypeCount; ++type) {
        AE_ClassifierCascade record;
        SetUpClassifierModel(record, type);
        EXPECT_EQ(record.stamp, ClassifierTypeStamp(type)) << type;
    }
    EXPECT_EQ(ClassifierTypeStamp(15), 0u);
}

// The evaluation reads the stored posteriors but never writes them.
TEST(EvaluateClassifier, LeavesThePosteriorsAlone) {
    auto image = std::make_unique<AE_Image>();
    AE_ClassifierCascade record;
    for (int k = 0; k < 13; ++k) record.posteriors[k] = 0.01 * k;
    for (uint32_t type = 0; type < kClassifierTypeCount; ++type) EvaluateClassifier(record, *image, type);
    for (int k = 0; k < 13; ++k) EXPECT_EQ(record.posteriors[k], 0.01 * k);
}

}  // namespace
