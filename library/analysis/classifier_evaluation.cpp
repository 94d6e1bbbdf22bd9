// Classifier types 0 to 14 of the warm-cast classification. Every type is a
// two-class Gaussian model over a short feature vector; class 1 is the warm
// cast. Statistics are the single-precision copies the analysis maps store in
// the image, widened to double.
#include "analysis/classifier_evaluation.h"

#include <vector>

#include "analysis/classifier_models.h"
#include "pipeline/engine_image.h"

namespace {

// Indexed by classifier type. EvaluateClassifier compares the stamp written by the set-up with
// this entry, so a model that does not belong to the type's feature layout yields -1.0 rather than
// a posterior.
constexpr uint32_t kTypeStamps[kClassifierTypeCount] = {
    0x4a0d57d6, 0x4a0d6112, 0x4a0d66e1, 0x4a0d6ac9, 0x4a0d6de9, 0x4a0d7071, 0x4a0d7284, 0x4a0d7a4a,
    0x4a13c523, 0x4a13c87d, 0x4a13ca64, 0x4a13e707, 0x4a13eadb, 0x4a165c7b, 0x4a2fbe4b};

}  // namespace

// The vector's length must equal the model's dimension or Classify returns null. Types 7 and 13
// read posteriors of earlier stages, so the caller must fill record.posteriors before evaluating
// them.
std::vector<double> ClassifierFeatures(const AE_ClassifierCascade& record, const AE_Image& image,
                                       uint32_t type) {
    const AE_AnalysisResults& a = image.analysis;
    const double* p = record.posteriors;
    // Smallest chroma in the grey bands 10..250, 20..230 and 50..200.
    const double band10 = a.bandMinSat[0], band20 = a.bandMinSat[1], band50 = a.bandMinSat[2];
    // Types sharing a case (1/2, 4/5, 9/10, 11/12) read identical features but are scored against
    // different trained means and inverses.
    switch (type) {
        case 0:
            return {a.xyzmeans[0], a.xyzmeans[1]};
        case 1:
        case 2:
            return {a.xyzsigmas[0], a.xyzmeans[0], a.xyzmeans[1], a.xyzsigmas[1]};
        case 3:
            return {a.xyzsigmas[0], band20, a.xyzmeans[0], band10, band50, a.xyzmeans[1], a.xyzsigmas[1]};
        case 4:
        case 5:
            return {a.satsigma,    a.satmean,     a.xyzsigmas[0], a.xyzmaxs[0],
                    a.xyzmeans[0], a.xyzmins[1],  a.xyzmins[0],   static_cast<double>(a.sectmaxix2),
                    a.xyzmaxs[1],  a.xyzmeans[1], a.xyzsigmas[1]};
        case 6:
            return {a.bgrmeans[2], a.bgrmeans[1], band20, band10, a.satmax, a.bgrmeans[0], band50};
        case 7:
            // Posteriors of stages 0 to 6 in a permuted order; the order must match the trained
            // mean of type 7.
            return {p[4], p[0], p[6], p[2], p[5], p[1], p[3]};
        case 8:
            return {a.hueClassShare, a.hueEntropy};
        case 9:
        case 10:
            // Hue groups {25..28}, {3..9}, {1, 2, 9..12}, {18, 19}.
            return {a.bgrmeans[2],  a.bgrmeans[1],  a.bgrsigmas[0],  a.bgrsigmas[1],
                    a.bgrsigmas[2], a.bgrmeans[0],  a.hueShares[1],  a.hueShares[2],
                    a.hueShares[0], a.hueShares[3], a.hueClassShare, a.hueCrossEntropyA};
        case 11:
        case 12:
            return {a.bgrmeans[2], a.bgrmeans[1],  a.bgrsigmas[0], a.bgrsigmas[1], a.satmin,
                    a.satmax,      a.bgrsigmas[2], a.satsigma,     a.satmean,      a.bgrmeans[0]};
        case 13:
            // All thirteen stage posteriors, again in trained order rather than index order.
            return {p[6], p[12], p[9], p[8], p[0], p[1], p[5], p[3], p[10], p[11], p[7], p[4], p[2]};
        case 14: {
            // Skin means of the faces: blue, red, green.
            const double* skin = image.faceMeanColor;
            return {skin[2], skin[0], skin[1]};
        }
        default:
            // Unreachable from EvaluateClassifier, which rejects such types first.
            return {};
    }
}

uint32_t ClassifierTypeStamp(uint32_t type) { return type < kClassifierTypeCount ? kTypeStamps[type] : 0; }

double EvaluateClassifier(AE_ClassifierCascade& record, const AE_Image& image, uint32_t type) {
    if (type >= kClassifierTypeCount) return -1.0;
    // Rebuilds the record's model every call, replacing whatever an earlier type left there.
    SetUpClassifierModel(record, type);
    if (record.stamp != kTypeStamps[type] || !record.model) return -1.0;
    const std::vector<double> features = ClassifierFeatures(record, image, type);
    // An AV_Vector of the feature count; a count that differs from the model dimension makes
    // Classify return null.
    AV_Vector x(static_cast<uint32_t>(features.size()));
    for (size_t k = 0; k < features.size(); ++k) x.data[k] = features[k];
    const auto posterior = record.model->Classify(x);
    // Element 1 is the class-1 (warm-cast) posterior.
    return posterior ? posterior->data[1] : -1.0;
}
