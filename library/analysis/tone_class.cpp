// Tone class: 24 quantile features of the grey histogram, projected on six
// trained directions and compared with 15 trained prototypes.
// Warm-cast gate: entropy and reference distances of the hue histogram plus
// a few hue-share and colour-mean limits.
#include "analysis/tone_class.h"

#include <algorithm>
#include <cmath>

#include "analysis/analysis_maps.h"
#include "pipeline/engine_image.h"

namespace {

// Length of the grey-histogram feature vector, and the number of projected outputs.
constexpr int kFeatures = 24;
constexpr int kOutputs = 6;

// Trained mean profile of the features.
constexpr float kMeanProfile[kFeatures] = {0.07409f, 0.1187f, 0.1553f, 0.19f,   0.2238f, 0.2572f,
                                           0.2907f,  0.3242f, 0.3581f, 0.3925f, 0.4275f, 0.4631f,
                                           0.4993f,  0.5361f, 0.5738f, 0.6123f, 0.6517f, 0.6919f,
                                           0.7332f,  0.7761f, 0.8213f, 0.8703f, 0.9259f, 1.0f};

// Trained projection rows W0 to W5.
constexpr float kProjection[kOutputs][kFeatures] = {
    {0.1839f, 0.2483f, 0.2936f, 0.3319f, 0.3656f, 0.3956f, 0.4227f, 0.4476f,
     0.4703f, 0.4915f, 0.5111f, 0.5294f, 0.5459f, 0.5605f, 0.5727f, 0.5822f,
     0.5889f, 0.5918f, 0.5897f, 0.5819f, 0.5672f, 0.5432f, 0.5034f, 0.4115f},
    {-0.3892f, -0.4812f, -0.5289f, -0.5559f, -0.5671f, -0.5646f, -0.549f,   -0.5206f,
     -0.4807f, -0.4282f, -0.3653f, -0.2923f, -0.2097f, -0.1189f, -0.01934f, 0.08825f,
     0.2012f,  0.3145f,  0.4266f,  0.5355f,  0.6374f,  0.7269f,  0.795f,    0.7798f},
    {0.4901f,  0.5823f,  0.5986f,  0.5706f,   0.5085f,  0.4193f,  0.3086f,  0.1814f,
     0.041f,   -0.1086f, -0.2551f, -0.3878f,  -0.4955f, -0.5688f, -0.6034f, -0.5886f,
     -0.5229f, -0.4039f, -0.2362f, -0.02469f, 0.2226f,  0.4938f,  0.7738f,  0.9736f},
    {-0.7089f, -0.6845f, -0.5597f, -0.385f,  -0.1899f, 0.008316f, 0.1961f,  0.3596f,
     0.4842f,  0.5616f,  0.5775f,  0.5253f,  0.4065f,  0.2309f,   0.01175f, -0.226f,
     -0.4434f, -0.5881f, -0.6354f, -0.5634f, -0.3624f, -0.02189f, 0.4544f,  1.0f},
    {0.8165f,  0.6618f,   0.3903f,   0.08507f, -0.1906f, -0.4043f, -0.5419f, -0.581f,
     -0.5093f, -0.3359f,  -0.09151f, 0.179f,   0.4259f,  0.5831f,  0.6109f,  0.4925f,
     0.2432f,  -0.07565f, -0.3794f,  -0.5892f, -0.623f,  -0.3989f, 0.1392f,  0.9484f},
    {-0.793f,   -0.4453f, -0.05605f, 0.2767f,  0.4775f,  0.5284f,  0.4437f, 0.2472f,
     -0.02305f, -0.3066f, -0.517f,   -0.5862f, -0.4831f, -0.2241f, 0.1295f, 0.4728f,
     0.6636f,   0.5971f,  0.2852f,   -0.1706f, -0.5978f, -0.7448f, -0.337f, 0.9125f},
};

// Trained prototypes P0 to P14 in the projected space, and the shadow weight
// T of each class.
constexpr float kPrototypes[kToneClassCount][kOutputs] = {
    {-1.0f, -0.2301f, -0.02665f, -0.0296f, -0.005323f, -0.005446f},
    {-0.6186f, -0.07381f, 0.00878f, -0.003795f, 0.002536f, -0.00189f},
    {-0.336f, 0.0882f, 0.0477f, 0.005417f, 0.007509f, 0.000881f},
    {-0.2935f, -0.1147f, -0.04348f, -0.003309f, -0.005265f, -0.001706f},
    {-0.1203f, -0.006243f, -0.00695f, 0.01407f, 0.001721f, 0.004885f},
    {-0.1123f, 0.1757f, 0.02919f, -0.004422f, 0.000339f, -0.003188f},
    {-0.01201f, -0.2135f, 0.004236f, -0.01028f, -0.002273f, 0.000681f},
    {0.04344f, -0.02086f, -0.07325f, 0.01065f, -0.001084f, 0.000535f},
    {0.0591f, 0.06423f, 0.0443f, 0.01975f, -0.002811f, -0.001234f},
    {0.08743f, 0.2071f, -0.02451f, -0.03705f, -0.000246f, 0.00353f},
    {0.2111f, -0.0955f, 0.0127f, 0.008032f, -0.001635f, 0.002885f},
    {0.2427f, 0.09861f, -0.02482f, -0.00153f, -0.001269f, -0.002226f},
    {0.3314f, -0.3207f, 0.06161f, -0.033f, 0.01321f, -0.005412f},
    {0.4356f, -0.01712f, -0.01264f, 0.001875f, -0.000405f, -0.002683f},
    {0.7397f, -0.2517f, 0.04726f, -0.01166f, 0.001801f, 0.001386f},
};
// The nearest class's entry becomes shadowfac. The probability-weighted mean of the entries feeds
// shadowfac_wght.
constexpr double kShadowWeights[kToneClassCount] = {0.5, 0.8, 0.8, 0.8, 0.8, 1.0, 0.5, 1.0,
                                                    0.8, 1.0, 0.6, 1.0, 0.5, 0.5, 0.5};

// Reference hue distributions of the gate over the 33 bins of secthist: A,
// and B, whose mass lies in the orange sectors 20 to 23.
constexpr int kHueBinCount = 33;
// Every entry of both tables is positive, so the logarithms below stay finite even for bins where
// the image has no mass.
constexpr double kHueReferenceA[kHueBinCount] = {
    0.567888,    0.00117868,  0.00168614, 0.00317987,  0.00616596,  0.0169564,   0.0365469,
    0.0197184,   0.00585844,  0.0023281,  0.000859535, 0.000532322, 0.000449717, 0.000451433,
    0.000672055, 0.000798841, 0.00128145, 0.00280882,  0.00862872,  0.0242893,   0.0428125,
    0.0780803,   0.0725409,   0.0356942,  0.0170388,   0.0164413,   0.0146474,   0.00999251,
    0.00494312,  0.00233865,  0.0013231,  0.000961862, 0.000906662};
constexpr double kHueReferenceB[kHueBinCount] = {
    0.168161,    0.000182812, 0.000232942, 0.000439432, 0.000235928, 0.000384823, 0.000674293,
    0.000737435, 0.000494041, 0.000377144, 0.000241901, 0.000158708, 0.000111778, 0.000123297,
    0.000152095, 0.000197744, 0.000251713, 0.00067088,  0.00266667,  0.0332394,   0.109425,
    0.271844,    0.289115,    0.0934849,   0.0176125,   0.00559038,  0.00151305,  0.000493188,
    0.000383756, 0.000200944, 0.000157427, 0.000242968, 0.000203504};

// Sums bins first..last inclusive; first > last gives 0.
double BinSum(const float* p, int first, int last) {
    double sum = 0.0;
    for (int k = first; k <= last; ++k) sum += p[k];
    return sum;
}

}  // namespace

// The five hue statistics are stored in image.analysis before any limit is tested, so they are
// kept even when the gate rejects. The function returns true only if every limit below holds.
bool PassesCastGate(AE_Image& image) {
    AE_AnalysisResults& a = image.analysis;
    const float* p = a.secthist;
    double entropy = 0.0, crossA = 0.0, divergenceA = 0.0, crossB = 0.0, divergenceB = 0.0;
    for (int k = 0; k < kHueBinCount; ++k) {
        const double pk = p[k];
        // Cross entropy runs over all bins, and an empty bin adds 0.
        crossA -= pk * std::log(kHueReferenceA[k]);
        crossB -= pk * std::log(kHueReferenceB[k]);
        // The negated test also skips NaN bins, and skipping keeps log(0) out of entropy and
        // divergence.
        if (!(p[k] > 0.0f)) continue;
        entropy -= pk * static_cast<double>(std::log(p[k]));
        // When the bins sum to 1, this is minus the Kullback–Leibler divergence and never
        // positive, hence the negative limits below.
        divergenceA -= pk * std::log(pk / kHueReferenceA[k]);
        divergenceB -= pk * std::log(pk / kHueReferenceB[k]);
    }
    a.hueEntropy = static_cast<float>(entropy);
    a.hueCrossEntropyA = static_cast<float>(crossA);
    a.hueDivergenceA = static_cast<float>(divergenceA);
    a.hueCrossEntropyB = static_cast<float>(crossB);
    a.hueDivergenceB = static_cast<float>(divergenceB);

    // Any positive monochrome index rejects before the hue limits.
    if (image.MonochromeIndex() > 0.0) return false;
    if (entropy > 2.25 || entropy < 0.03) return false;
    if (crossA < 0.7 || crossA > 5.1) return false;
    if (divergenceA < -3.5 || divergenceA > -0.2) return false;
    if (crossB > 5.5) return false;
    if (divergenceB < -4.26) return false;
    if (p[1] + p[2] + BinSum(p, 9, 12) > 0.28) return false;
    if (BinSum(p, 25, 28) > 0.25) return false;
    if (BinSum(p, 3, 9) > 0.46) return false;
    // Warmer than neutral: red above green, blue below the mean of red and green.
    if (a.xyzmeans[0] > -1.0f || a.xyzmeans[1] > -1.6f) return false;
    if (p[16] > 0.022f) return false;
    // The double operand makes the sum double-precision.
    if (double{p[18]} + p[19] > 0.6) return false;
    return true;
}

// featureCount is set before the check, so a caller sees the configured count even when null is
// returned. sortedSamples needs room for sampleCount entries. Because featureCount samples are
// read after the halvings, sampleCount / 2^halvingCount must be at least featureCount.
float* GreyHistogramFeatures(AE_ZoneAnalysis& zones, const uint16_t* histogram, int32_t& featureCount) {
    AE_ToneClassWork& work = zones.toneClass;
    featureCount = work.featureCount;
    if (!work.features || !work.sortedSamples || work.featureCount <= 0 || work.sampleCount <= 0)
        return nullptr;
    const int32_t n = work.sampleCount;
    uint16_t* hc = work.compressedHist;

    // Square-root compression of the histogram to n samples.
    float rootSum = 0.0f;
    for (int i = 0; i < 256; ++i) rootSum += std::sqrt(static_cast<float>(histogram[i]));
    int64_t total = 0;
    for (int i = 0; i < 256; ++i) {
        // For example, bins of 100 and 400 with n = 30 give roots 10 and 20 out of 30, hence 10
        // and 20 samples. An all-zero histogram gives every bin 0 here.
        const float scaled =
            rootSum > 0.0f ? std::sqrt(static_cast<float>(histogram[i])) * n / rootSum : 0.0f;
        // Adding 0.5 rounds to nearest, and the cap keeps the value inside uint16_t.
        hc[i] = static_cast<uint16_t>(std::min(scaled + 0.5f, 65535.0f));
        total += hc[i];
    }
    // The first fullest bin absorbs a shortfall; an excess is taken one by
    // one from whichever bin is fullest at that moment.
    if (total < n) {
        // max_element returns the lowest index among equal maxima. For an all-zero histogram, bin
        // 0 receives all n samples.
        const int fullest = static_cast<int>(std::max_element(hc, hc + 256) - hc);
        hc[fullest] = static_cast<uint16_t>(hc[fullest] + (n - total));
        total = n;
    }
    while (total > n) {
        const int fullest = static_cast<int>(std::max_element(hc, hc + 256) - hc);
        --hc[fullest];
        --total;
    }

    // Sorted samples, then halvings by truncated pair means.
    int32_t* q = work.sortedSamples.get();
    int32_t length = 0;
    for (int v = 0; v < 256; ++v) {
        // Bins are visited in ascending order, so q comes out sorted with exactly n entries.
        for (int c = 0; c < hc[v]; ++c) q[length++] = v;
    }
    for (int h = 0; h < work.halvingCount; ++h) {
        length /= 2;
        // This works in place because index i never exceeds 2i. For example, 3 and 6 become 4, and
        // an odd last sample is dropped.
        for (int32_t i = 0; i < length; ++i) q[i] = (q[2 * i] + q[2 * i + 1]) >> 1;
    }
    float* features = work.features.get();
    // The factor is about 1/255, mapping grey values 0..255 onto 0..1.
    for (int32_t i = 0; i < work.featureCount; ++i) features[i] = static_cast<float>(q[i]) * 0.003921569f;
    return features;
}

// The function uses the fourth histogram of the map statistics. It returns without changing
// anything unless exactly 24 features come back. On success it sets the tone class and its
// distances and probabilities, then scales maps.curveStrength, so a second call would scale it
// again.
void ClassifyTone(AE_AnalysisMaps& maps, AE_Image& image) {
    int32_t count = 0;
    float* f = GreyHistogramFeatures(maps.zones, maps.stats.hist[3], count);
    if (!f || count != kFeatures) return;
    // The features are shifted in place in the shared work buffer.
    for (int i = 0; i < kFeatures; ++i) f[i] -= kMeanProfile[i] * 0.852367f;

    float projected[kOutputs];
    for (int k = 0; k < kOutputs; ++k) {
        float sum = 0.0f;
        for (int i = 0; i < kFeatures; ++i) sum += f[i] * kProjection[k][i];
        projected[k] = static_cast<float>(0.6520303155021253 * (0.420064f * sum));
    }

    AE_AnalysisResults& a = image.analysis;
    float distance[kToneClassCount];
    int nearest = 0;
    for (int j = 0; j < kToneClassCount; ++j) {
        float sum = 0.0f;
        for (int k = 0; k < kOutputs; ++k) {
            const float d = projected[k] - kPrototypes[j][k];
            sum += d * d;
        }
        distance[j] = static_cast<float>(1.5336710214614868 * std::sqrt(sum));
        // Strict < keeps the lowest index on ties, and j = 0 compares with itself.
        if (distance[j] < distance[nearest]) nearest = j;
        a.zclassdist[j] = distance[j];
    }

    // Soft weights: about 1 within 0.008 of the smallest distance, falling to
    // 0 within a few 0.005 beyond it.
    const float dmin = distance[nearest];
    double weights[kToneClassCount];
    double weightSum = 0.0;
    for (int j = 0; j < kToneClassCount; ++j) {
        // At dmin + 0.008 the arctangent is 0 and the weight is 0.5. At dmin itself it is about 1
        // - (1.571 - 1.012)/3.142 ≈ 0.82, so weightSum is never 0. Far classes tend to 0.
        weights[j] = 1.0 - (std::atan((distance[j] - dmin - 0.008) / 0.005) + 1.570796) / 3.141592;
        weightSum += weights[j];
    }
    double mean = 0.0, t = 0.0;
    for (int j = 0; j < kToneClassCount; ++j) {
        a.zprob[j] = static_cast<float>(weights[j] / weightSum);
        // zclassmean is the probability-weighted class index, not a class itself.
        mean += j * a.zprob[j];
        t += a.zprob[j] * kShadowWeights[j];
    }
    a.zclassmean = static_cast<float>(mean);
    a.shadowfac = static_cast<float>(kShadowWeights[nearest]);
    // For example, t = 1 gives 1.0212, clamped to 1, and t = 0.5 gives 0.4741.
    a.shadowfac_wght = static_cast<float>(std::clamp(1.0942 * t - 0.073, 0.0, 1.0));
    // The nearest class is stored both on the image and in the results.
    image.zclass = static_cast<int16_t>(nearest);
    a.zclass8 = static_cast<uint8_t>(nearest);
    maps.curveStrength *= a.shadowfac_wght;
}
