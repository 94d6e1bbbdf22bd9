/*
 * Estimates how noisy an image is and derives from that a noise-reduction strength and a damped
 * sharpening factor. ComputeNoiseStatistics measures luma and chroma variances on a centred grid
 * of square blocks, keeps per brightness band the quietest accepted block, and turns the band
 * minima into mean noise levels, a chroma-to-luma ratio, two 256-bin histograms and a weighted
 * first estimate. PrepareNoiseFeatures copies these into a feature record, and
 * EstimateNoiseProbability refines the probability with trained classifiers chosen by the image
 * class. EstimateNoiseStrength runs the whole chain, writes the results into the image's noise
 * block and sets the done flag.
 */
#include "analysis/noise_estimation.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "analysis/classifier_models.h"
#include "analysis/matrix_vector.h"
#include "analysis/noise_reduction.h"
#include "pipeline/engine_image.h"
#include "pipeline/image_buffers.h"
#include "pipeline/step_masks.h"

namespace {

constexpr int kBands = 16;
constexpr int kHistogramBins = 256;
// From this many pixels on, 64-pixel blocks keep the number of blocks down.
constexpr uint32_t kLargeImagePixels = 409600;
// Blocks whose luma variance reaches this are skipped as texture rather than noise.
constexpr double kLumaVarianceLimit = 100.0;
// Start value of each band's luma minimum, so the first accepted block whose variances sum below
// it replaces it.
constexpr double kBandStart = 1000.0;
// Above this effective strength the sharpening is switched off.
constexpr double kSharpeningOffStrength = 0.45;
// Only an estimate with practically full weight is copied to confidentNoiseEstimate.
constexpr double kConfidentWeight = 0.999999;

// Noise types of the trained models.
constexpr uint32_t kFirstCheckType = 5;
constexpr uint32_t kSecondCheckType = 7;
constexpr uint32_t kClassTypes[3] = {9, 10, 11};

// Inputs a model can be fed; FeatureValue maps each one to a field of the record.
enum Feature {
    kClassFlag,
    kEstimateWeight,
    kChromaRatio,
    kRatioMedian,
    kLumaPeak,
    kNoiseEstimate,
    kMeanLuma,
    kMeanChroma,
};

// Stamps and feature layouts the models were trained with.
struct ModelLayout {
    uint32_t type;
    uint32_t stamp;
    uint32_t count;
    Feature features[6];
};

// EvaluateNoiseClassifier accepts a model only when its stamp and feature count equal the row of
// its type; the order of features in a row is the order in which they enter the feature vector.
constexpr ModelLayout kLayouts[] = {
    {5, 0x48efd36e, 5, {kClassFlag, kEstimateWeight, kChromaRatio, kRatioMedian, kLumaPeak}},
    {6, 0x48f3a396, 4, {kChromaRatio, kLumaPeak, kRatioMedian, kEstimateWeight}},
    {7, 0x48f60a24, 5, {kRatioMedian, kEstimateWeight, kLumaPeak, kNoiseEstimate, kChromaRatio}},
    {9, 0x48f8a4c0, 6, {kNoiseEstimate, kChromaRatio, kMeanLuma, kMeanChroma, kLumaPeak, kRatioMedian}},
    {10, 0x4901d281, 6, {kNoiseEstimate, kChromaRatio, kMeanLuma, kMeanChroma, kLumaPeak, kRatioMedian}},
    {11, 0x4901dd11, 6, {kRatioMedian, kMeanLuma, kMeanChroma, kLumaPeak, kNoiseEstimate, kChromaRatio}},
};

// kMeanChroma, and any value not listed, fall to the default branch.
double FeatureValue(const AE_NoiseFeatures& r, Feature f) {
    switch (f) {
        case kClassFlag:
            return r.classFlag;
        case kEstimateWeight:
            return r.estimateWeight;
        case kChromaRatio:
            return r.chromaRatio;
        case kRatioMedian:
            return r.ratioMedian;
        case kLumaPeak:
            return r.lumaPeak;
        case kNoiseEstimate:
            return r.noiseEstimate;
        case kMeanLuma:
            return r.meanLumaNoise;
        default:
            return r.meanChromaNoise;
    }
}

// Where the red, green and blue bytes of a pixel, line or plane lie.
struct ChannelOffsets {
    int32_t red, green, blue;
};

// Colour orders that start with red get red at offset first; the others store blue first. When
// AE_Image::AlphaPlacement reports 2 for pixel-interleaved data, the colour bytes start one byte
// later, e.g. red 1, green 2, blue 3.
ChannelOffsets OffsetsOf(int32_t order, int32_t interleave) {
    const bool redFirst = order == AV_RGB || order == AV_RGBA || order == AV_ARGB || order == AV_Lab;
    const int32_t first = interleave == AV_PixelInt && AE_Image::AlphaPlacement(order) == 2 ? 1 : 0;
    return redFirst ? ChannelOffsets{first, first + 1, first + 2}
                    : ChannelOffsets{first + 2, first + 1, first};
}

// Truncates toward zero and clamps to 0..255: 50.7 gives 50, -3.2 gives 0, 300 gives 255.
int32_t ClampBin(double v) {
    const double t = std::trunc(v);
    return t < 0.0 ? 0 : (t > 255.0 ? 255 : static_cast<int32_t>(t));
}

// Classes 0 and 1 always, class 2 only when the mean brightness is below 55; kClassTypes is
// indexed by the class on this route, which keeps the index within 0..2.
bool ClassRoute(const AE_Image& img) {
    return img.zclass == 0 || img.zclass == 1 || (img.zclass == 2 && double(img.meanBrightness) < 55.0);
}

}  // namespace

// Example: probability 0.8 and strength 0.5 give sqrt(0.3), about 0.55; a sum of 1 or less gives
// no reduction.
double NoiseStrengthFromProbability(double probability, double strength) {
    return probability + strength > 1.0 ? std::sqrt(probability + strength - 1.0) : 0.0;
}

// Linear damping down to zero at kSharpeningOffStrength: strength 0.225 halves the factor,
// anything above 0.45 gives 0, and zero or negative strength keeps it.
double DampedSharpeningFactor(double factor, double strength) {
    if (strength > kSharpeningOffStrength) return 0.0;
    if (strength > 0.0) return factor * (1.0 - strength / kSharpeningOffStrength);
    return factor;
}

// Bounds are inclusive pixel coordinates. A block leaves the tables untouched when its luma
// variance is not below the limit (NaN included), when more than mostClipped pixels have a channel
// at 255, or when more than mostDark pixels have a channel at 0.
void MeasureNoiseBlock(CAE_NoiseReduction& noise, const AE_Image& img, int32_t firstColumn,
                       int32_t lastColumn, int32_t firstRow, int32_t lastRow, uint32_t mostClipped,
                       uint32_t mostDark, double lumaVarianceLimit) {
    if (!noise.bandLumaMinimum || !noise.bandChromaMinimum || !noise.bandCount || img.data == nullptr) return;
    // A grey image has one byte per pixel that stands for all three
    // channels.
    const bool grey = img.colorOrder == AV_Gray;
    const ChannelOffsets at = grey ? ChannelOffsets{0, 0, 0} : OffsetsOf(img.colorOrder, noise.interleave);
    const uint64_t bpl = img.bytesPerLine;
    uint64_t step, rowStride, channelStride;
    // Pixel-interleaved data steps by the bytes per pixel with the channels adjacent; grey data
    // steps one byte.
    if (noise.interleave == AV_PixelInt || grey) {
        step = noise.interleave == AV_PixelInt ? InterleavedPixelBytes(img.colorOrder) : 1;
        rowStride = bpl;
        channelStride = 1;
    } else if (noise.interleave == AV_LineInt) {
        step = 1;
        rowStride = 3 * bpl;
        channelStride = bpl;
    } else {
        step = 1;
        rowStride = bpl;
        channelStride = bpl * img.height;
    }
    uint32_t clipped = 0, dark = 0;
    uint32_t sR = 0, sG = 0, sB = 0, sRR = 0, sGG = 0, sBB = 0, sRG = 0, sRB = 0, sGB = 0;
    for (int32_t y = firstRow; y <= lastRow; ++y) {
        const uint8_t* row = img.data + uint64_t(y) * rowStride;
        for (int32_t x = firstColumn; x <= lastColumn; ++x) {
            const uint8_t* p = row + uint64_t(x) * step;
            const uint32_t r = p[at.red * channelStride], g = p[at.green * channelStride],
                           b = p[at.blue * channelStride];
            if (r == 255 || g == 255 || b == 255) ++clipped;
            if (r == 0 || g == 0 || b == 0) ++dark;
            sR += r;
            sG += g;
            sB += b;
            sRR += r * r;
            sGG += g * g;
            sBB += b * b;
            sRG += r * g;
            sRB += r * b;
            sGB += g * b;
        }
    }
    // Pixel count of the block, e.g. 32 x 32 = 1024.
    const double n = double(lastColumn - firstColumn + 1) * double(lastRow - firstRow + 1);
    const double mR = sR / n, mG = sG / n, mB = sB / n;
    const double mRR = sRR / n, mGG = sGG / n, mBB = sBB / n, mRG = sRG / n, mRB = sRB / n, mGB = sGB / n;
    // Variances of the full-range BT.601 Y, Cb and Cr from the nine moments.
    const double luma = 0.299 * mR + 0.587 * mG + 0.114 * mB;
    // The coefficients are the squares and doubled cross products of 0.299, 0.587 and 0.114, e.g.
    // 0.299² = 0.089401 and 2 x 0.299 x 0.587 = 0.351026, so this is E[Y²] - E[Y]².
    const double lumaVariance = 0.089401 * mRR + 0.344569 * mGG + 0.012996 * mBB + 0.351026 * mRG +
                                0.068172 * mRB + 0.133836 * mGB - luma * luma;
    const double cb = -0.16874 * mR - 0.33126 * mG + 0.5 * mB;
    const double cr = 0.5 * mR - 0.41869 * mG - 0.08131 * mB;
    // The chroma variance is Var(Cb) + Var(Cr), expanded from the moments in the same way.
    const double chromaVariance = (0.0284731876 * mRR + 0.1097331876 * mGG + 0.25 * mBB + 0.1117936248 * mRG -
                                   0.16874 * mRB - 0.33126 * mGB - cb * cb) +
                                  (0.25 * mRR + 0.1753013161 * mGG + 0.0066113161 * mBB - 0.41869 * mRG -
                                   0.08131 * mRB + 0.0680873678 * mGB - cr * cr);
    if (!(lumaVariance < lumaVarianceLimit) || clipped > mostClipped || dark > mostDark) return;
    // Band from the block's mean luma: 100 gives 16 x 100 / 255 = 6.27, band 6; 255 gives 16,
    // clamped to 15.
    int32_t band = static_cast<int32_t>(16.0 * luma / 255.0);
    band = band < 0 ? 0 : (band > kBands - 1 ? kBands - 1 : band);
    // Every accepted block counts in its band, but only the one with the smallest luma plus chroma
    // variance is kept.
    noise.bandCount[band] += 1;
    if (noise.bandLumaMinimum[band] + noise.bandChromaMinimum[band] > lumaVariance + chromaVariance) {
        noise.bandLumaMinimum[band] = lumaVariance;
        noise.bandChromaMinimum[band] = chromaVariance;
    }
}

// The band tables restart, the grid is measured, the bands are combined, and then the results are
// stored, in that order.
void ComputeNoiseStatistics(CAE_NoiseReduction& noise, const AE_Image& img) {
    const bool tables = noise.bandLumaMinimum && noise.bandChromaMinimum && noise.bandCount;
    if (tables) {
        for (int k = 0; k < kBands; ++k) {
            noise.bandLumaMinimum[k] = kBandStart;
            noise.bandChromaMinimum[k] = 0.0;
            noise.bandCount[k] = 0;
        }
    }
    // Example: 1000 x 700 has 700000 pixels, so f = 64 and the grid is 15 x 10 = 150 blocks.
    const uint32_t pixels = static_cast<uint32_t>(img.width * img.height);
    const int32_t f = pixels < kLargeImagePixels ? 32 : 64;
    const int64_t bx = int64_t(img.width) / f, by = int64_t(img.height) / f;
    const int32_t g = static_cast<int32_t>(bx * by);
    double w = 1.0;
    if (g > 0) {
        std::vector<int32_t> columnStarts, rowStarts;
        bool allocated = tables;
        try {
            columnStarts.resize(size_t(bx));
            rowStarts.resize(size_t(by));
        } catch (...) {
            allocated = false;
        }
        // Without band tables, or when the start lists cannot be allocated, no block is measured
        // and the weight drops to zero, so the estimate ends at 0.5.
        if (!allocated) {
            w = 0.0;
        } else {
            // The grid is centred in the image.
            for (int64_t j = 0; j < bx; ++j) columnStarts[size_t(j)] = int32_t((img.width % f) / 2 + j * f);
            for (int64_t i = 0; i < by; ++i) rowStarts[size_t(i)] = int32_t((img.height % f) / 2 + i * f);
            // The limits scale with block area: 64 clipped and 256 dark pixels for f = 64, 16 and
            // 64 for f = 32.
            for (int32_t top : rowStarts)
                for (int32_t left : columnStarts)
                    MeasureNoiseBlock(noise, img, left, left + f - 1, top, top + f - 1, uint32_t(f * f / 64),
                                      uint32_t(f * f / 16), kLumaVarianceLimit);
        }
    }

    double lumaSum = 0.0, chromaSum = 0.0, ratioSum = 0.0;
    int32_t usable = 0, ratioCount = 0;
    if (tables) {
        for (int k = 0; k < kBands; ++k) {
            const uint32_t n = noise.bandCount[k];
            if (n == 0) continue;
            const double luma = noise.bandLumaMinimum[k], chroma = noise.bandChromaMinimum[k];
            // The means are weighted by block count: each band contributes its kept minimum once
            // per accepted block.
            lumaSum += n * luma;
            chromaSum += n * chroma;
            usable += int32_t(n);
            if (n * luma > 0.0) {
                // One ratio term per band but the band's blocks in the
                // count: the trained models expect the ratio so divided.
                ratioSum += chroma / luma;
                ratioCount += int32_t(n);
                // The ratio bin is 50 x chroma / luma, so a ratio of 1.2 lands in bin 60.
                if (noise.ratioHistogram) noise.ratioHistogram[ClampBin(50.0 * chroma / luma)] += int32_t(n);
            }
            // The luma bin is the truncated variance, clamped to 255.
            if (noise.lumaHistogram) noise.lumaHistogram[ClampBin(luma)] += int32_t(n);
        }
    }
    const double meanLuma = usable > 0 ? lumaSum / usable : 0.0;
    const double meanChroma = usable > 0 ? chromaSum / usable : 0.0;
    // With no ratio terms the sum, then 0.0, is used as it stands.
    const double ratio = ratioCount > 0 ? ratioSum / ratioCount : ratioSum;
    const double sum = meanLuma + meanChroma;
    // Maps the summed noise to a first estimate: below 10 linearly onto 0..0.5 (sum 4 gives 0.2),
    // from 10 on upward from 0.5 at 0.01 per unit (sum 30 gives 0.7).
    const double j = sum < 10.0 ? sum * 0.5 / 10.0 : (sum - 10.0) / 100.0 + 0.5;
    // Each unreliable condition cuts the weight and so pulls the estimate toward 0.5: almost no
    // luma noise, almost no chroma noise in a colour image, fewer than 20 usable blocks, or under
    // 20 percent of the grid usable.
    if (meanLuma < 0.01) w *= 0.1;
    if (meanChroma < 0.1 && img.monochrome == 0) w *= 0.1;
    if (usable < 20) w *= usable / 20.0;
    // Example: 15 usable of 150 blocks first scales w by 0.75, then by 0.1 / 0.2 = 0.5, giving
    // 0.375.
    if (g > 0 && double(usable) / g < 0.2) w *= (double(usable) / g) / 0.2;
    // Blend of the mapped estimate and 0.5 by the weight w.
    const double estimate = j * w + (1.0 - w) * 0.5;

    noise.meanLumaNoise = meanLuma;
    noise.meanChromaNoise = meanChroma;
    noise.usableBlocks = usable;
    noise.gridBlocks = g;
    noise.noiseEstimate = estimate;
    noise.estimateWeight = w;
    noise.chromaRatio = ratio;
    // A negative estimate becomes 0.5; values above 1 are capped at 1.
    noise.noiseProbability = estimate < 0.0 ? 0.5 : std::min(estimate, 1.0);
}

// First bin where the running count exceeds half the total: 2 counts in bin 3 and 3 in bin 7 give
// total 5, half 2, and bin 7. A null or all-zero histogram gives -1. The histogram pointer and the
// result are stored in the record either way.
int32_t HistogramMedianBin(AE_NoiseFeatures& record, const int32_t* histogram) {
    int32_t result = -1;
    if (histogram != nullptr) {
        int64_t total = 0;
        for (int i = 0; i < kHistogramBins; ++i) total += histogram[i];
        const int64_t half = total / 2;
        int64_t running = 0;
        for (int i = 0; i < kHistogramBins && result < 0; ++i) {
            running += histogram[i];
            if (running > half) result = i;
        }
    }
    record.ratioHistogram = histogram;
    record.ratioMedian = static_cast<int16_t>(result);
    return result;
}

// First strict local maximum among bins 1..254 whose count exceeds 1 percent of the total; 0 when
// none is found or the histogram is null, so bins 0 and 255 are never chosen.
int32_t HistogramFirstPeakBin(AE_NoiseFeatures& record, const int32_t* histogram) {
    int32_t result = 0;
    if (histogram != nullptr) {
        int64_t total = 0;
        for (int i = 0; i < kHistogramBins; ++i) total += histogram[i];
        const int64_t threshold = static_cast<int64_t>(0.01 * double(total));
        for (int b = 1; b < kHistogramBins - 1 && result == 0; ++b) {
            if (histogram[b] > histogram[b - 1] && histogram[b] > histogram[b + 1] &&
                histogram[b] > threshold)
                result = b;
        }
    }
    record.lumaHistogram = histogram;
    record.lumaPeak = static_cast<int16_t>(result);
    return result;
}

// Values in the order of the layout of this type; an unknown type gives an empty vector.
std::vector<double> NoiseFeatureVector(const AE_NoiseFeatures& record, uint32_t type) {
    std::vector<double> features;
    for (const ModelLayout& l : kLayouts)
        if (l.type == type)
            for (uint32_t k = 0; k < l.count; ++k) features.push_back(FeatureValue(record, l.features[k]));
    return features;
}

// Must run after ComputeNoiseStatistics, because it reads the stored results and both histograms.
// A fresh model object is created for SetUpNoiseModel to set up later, and both the probability
// and the initial probability start from the statistics' value.
void PrepareNoiseFeatures(const CAE_NoiseReduction& noise, const AE_Image& img, AE_NoiseFeatures& record) {
    record.model = std::make_unique<AE_Bayes>(1);
    record.meanLumaNoise = noise.meanLumaNoise;
    record.meanChromaNoise = noise.meanChromaNoise;
    record.usableBlocks = noise.usableBlocks;
    record.gridBlocks = noise.gridBlocks;
    record.noiseEstimate = noise.noiseEstimate;
    record.estimateWeight = noise.estimateWeight;
    record.probability = record.initialProbability = noise.noiseProbability;
    HistogramFirstPeakBin(record, noise.lumaHistogram);
    HistogramMedianBin(record, noise.ratioHistogram);
    record.chromaRatio = noise.chromaRatio;
    record.analysisClass = img.zclass;
    record.monochrome = img.monochrome;
    // classFlag is 1 for analysis classes 0..2, else 0.
    record.classFlag = img.zclass >= 0 && img.zclass <= 2 ? 1 : 0;
}

// 0.0 for a type without a layout, or when the set-up model is absent or its stamp or feature
// count disagrees with the layout; -1.0 when the classifier gives fewer than two posteriors;
// otherwise the posterior of the second class.
double EvaluateNoiseClassifier(AE_NoiseFeatures& record, uint32_t type) {
    const ModelLayout* layout = nullptr;
    for (const ModelLayout& l : kLayouts)
        if (l.type == type) layout = &l;
    if (layout == nullptr) return 0.0;
    const uint32_t n = SetUpNoiseModel(record.model, record.stamp, type);
    if (record.stamp != layout->stamp || !record.model || n != layout->count) return 0.0;
    const std::vector<double> values = NoiseFeatureVector(record, type);
    AV_Vector features(n);
    for (uint32_t k = 0; k < n; ++k) features.data[k] = values[k];
    const std::unique_ptr<AV_Vector> posterior = record.model->Classify(features);
    if (!posterior || posterior->count < 2) return -1.0;
    return posterior->data[1];
}

double EstimateNoiseProbability(AE_NoiseFeatures& record, AE_Image& img) {
    // The statistics go into the image's noise block before any classifier runs, so they are
    // recorded whichever route is taken.
    AE_NoiseAnalysis& block = img.noise;
    block.meanLumaNoise = record.meanLumaNoise;
    block.chromaRatio = record.chromaRatio;
    block.usableBlocks = record.usableBlocks;
    block.gridBlocks = record.gridBlocks;
    block.noiseEstimate = record.noiseEstimate;
    block.estimateWeight = record.estimateWeight;
    if (record.estimateWeight > kConfidentWeight) block.confidentNoiseEstimate = record.noiseEstimate;
    block.meanChromaNoise = record.meanChromaNoise;
    block.initialProbability = record.initialProbability;
    block.classFlag = static_cast<uint8_t>(record.classFlag);
    block.ratioMedian = record.ratioMedian;
    block.lumaPeak = record.lumaPeak;

    // A monochrome image, or one not examined, keeps the initial probability.
    if (record.monochrome != 0) return record.probability;
    // Class route: the class model's posterior is averaged with the initial probability, e.g. 0.6
    // and 0.2 give 0.4.
    if (ClassRoute(img)) {
        block.classRoute = 1;
        const int cls = img.zclass;
        const double q = EvaluateNoiseClassifier(record, kClassTypes[cls]);
        block.classPosterior[cls] = q;
        return (record.initialProbability + q) * 0.5;
    }
    block.classRoute = 0;
    double q = EvaluateNoiseClassifier(record, kFirstCheckType);
    double reduction = 0.0;
    // A posterior below the threshold gives its relative shortfall as the reduction: threshold 0.5
    // and posterior 0.25 give 0.5, and the probability is divided by 4 x 0.5 + 1 = 3. With no
    // shortfall the division is by 1.
    if (record.firstCheckThreshold > q) {
        record.firstCheckFired = 1;
        reduction = (record.firstCheckThreshold - q) / record.firstCheckThreshold;
    }
    block.firstCheckReduction = reduction;
    block.firstCheckFired = record.firstCheckFired;
    record.probability /= 4.0 * reduction + 1.0;
    // Once the first check fires, the second classifier is not consulted.
    if (record.firstCheckFired != 0) return record.probability;

    // The second check applies the same rule to the probability already divided by the first.
    q = EvaluateNoiseClassifier(record, kSecondCheckType);
    reduction = 0.0;
    if (record.secondCheckThreshold > q) {
        record.secondCheckFired = 1;
        reduction = (record.secondCheckThreshold - q) / record.secondCheckThreshold;
    }
    block.secondCheckReduction = reduction;
    block.secondCheckFired = record.secondCheckFired;
    record.probability /= 4.0 * reduction + 1.0;
    return record.probability;
}

// classRoute and effectiveStrength survive the reset of the noise block; every other field
// restarts from its default, and -1.0 marks the probability as not yet set.
int32_t EstimateNoiseStrength(CAE_NoiseReduction& noise, AE_Image& img) {
    AE_NoiseAnalysis& block = img.noise;
    const uint8_t classRoute = block.classRoute;
    const double effective = block.effectiveStrength;
    block = AE_NoiseAnalysis();
    block.noiseProbability = -1.0;
    block.classRoute = classRoute;
    block.effectiveStrength = effective;

    // Monochrome images use their own strength setting.
    const double a = img.monochrome > 0 ? noise.monoStrength : noise.strength;
    // The histograms are zeroed here because ComputeNoiseStatistics only adds to them.
    if (noise.lumaHistogram) std::fill(noise.lumaHistogram, noise.lumaHistogram + kHistogramBins, 0);
    if (noise.ratioHistogram) std::fill(noise.ratioHistogram, noise.ratioHistogram + kHistogramBins, 0);

    // Without automatic estimation the configured strength is used unchanged and the probability
    // is fixed at 0.5.
    if (noise.automatic < 1) {
        noise.noiseProbability = 0.5;
        noise.effectiveStrength = a;
    } else {
        // These fields are reset to -1 before ComputeNoiseStatistics writes them.
        noise.meanLumaNoise = noise.meanChromaNoise = noise.noiseEstimate = noise.estimateWeight = -1.0;
        noise.usableBlocks = noise.gridBlocks = -1;
        ComputeNoiseStatistics(noise, img);

        AE_NoiseFeatures record;
        PrepareNoiseFeatures(noise, img, record);

        // Must come after PrepareNoiseFeatures, which fills the record that this call refines.
        const double p = EstimateNoiseProbability(record, img);
        noise.noiseProbability = p;
        block.noiseProbability = p;
        noise.effectiveStrength = NoiseStrengthFromProbability(p, a);
    }

    const double f0 = img.sharpeningFactor;
    // The sharpening is damped by the strength just chosen, whichever branch produced it.
    double f = DampedSharpeningFactor(f0, noise.effectiveStrength);
    // The brightness here is compared with 0.55 although it runs 0..255
    // (the refinement compares it with 55.0): the trained noise models and
    // the sharpening tuned on them expect exactly this rule.
    if (img.zclass == 1 || (img.zclass == 2 && double(img.meanBrightness) < 0.55)) f = 0.0;
    img.sharpeningFactor = f;

    block.meanLumaNoise = noise.meanLumaNoise;
    block.meanChromaNoise = noise.meanChromaNoise;
    block.usableBlocks = noise.usableBlocks;
    block.gridBlocks = noise.gridBlocks;
    block.noiseEstimate = noise.noiseEstimate;
    block.estimateWeight = noise.estimateWeight;
    block.chromaRatio = noise.chromaRatio;
    // The scale is recorded only for a positive original factor, which avoids a division by zero.
    if (f0 > 0.0) block.sharpeningScale = f / f0;
    block.effectiveStrength = noise.effectiveStrength;
    // The done flag is set and 0 returned with or without automatic estimation.
    img.doneMask |= kDoneNoiseEstimated;
    return 0;
}
