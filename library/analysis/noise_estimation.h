// Noise-strength estimation: measures the noise of the working image in a
// grid of blocks, refines the noise probability with the trained noise
// models and turns the set noise-reduction strength into the strength the
// noise-reduction step applies. A strong noise reduction also damps the
// image's sharpening factor.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "analysis/bayes_classifier.h"

class AE_Image;
class CAE_NoiseReduction;

// Work record of one estimation: the features the noise models read.
struct AE_NoiseFeatures {
    std::unique_ptr<AE_Bayes> model;  // the noise model loaded at present
    uint32_t stamp = 0;               // stamp of the loaded model
    double meanLumaNoise = 0.0;
    double meanChromaNoise = 0.0;
    double chromaRatio = 0.0;
    int32_t usableBlocks = 0;
    int32_t gridBlocks = 0;
    double noiseEstimate = 0.0;
    double estimateWeight = 0.0;
    int16_t analysisClass = 0;
    int16_t ratioMedian = 0;
    int16_t lumaPeak = 0;
    double probability = 0.0;  // working probability of the refinement
    const int32_t* lumaHistogram = nullptr;
    const int32_t* ratioHistogram = nullptr;
    int16_t monochrome = 0;
    double initialProbability = 0.0;
    int16_t classFlag = 0;  // 1 for the tone classes 0, 1 and 2
    double firstCheckThreshold = 0.01;
    uint8_t firstCheckFired = 0;
    uint8_t secondCheckFired = 0;
    double secondCheckThreshold = 0.05;
};

// The whole estimation on `img` with the instance's noise-reduction object:
// sets the object's probability and effective strength, the image's
// sharpening factor, noise-analysis block and done bit 0x20. Always 0.
int32_t EstimateNoiseStrength(CAE_NoiseReduction& noise, AE_Image& img);

// The strength the noise reduction applies for the probability p and the
// set strength a: sqrt(p + a - 1), 0 when p + a is not above 1.
double NoiseStrengthFromProbability(double probability, double strength);
// The sharpening factor after a noise reduction of effective strength s:
// 0 above 0.45, scaled by 1 - s / 0.45 below, unchanged for s <= 0.
double DampedSharpeningFactor(double factor, double strength);

// Block statistics: band tables, histograms, stage results and the initial
// probability (also stored as the object's noise probability).
void ComputeNoiseStatistics(CAE_NoiseReduction& noise, const AE_Image& img);
// Measures the block of columns firstColumn..lastColumn and rows
// firstRow..lastRow (inclusive) and updates the band tables when it is
// usable.
void MeasureNoiseBlock(CAE_NoiseReduction& noise, const AE_Image& img, int32_t firstColumn,
                       int32_t lastColumn, int32_t firstRow, int32_t lastRow, uint32_t mostClipped,
                       uint32_t mostDark, double lumaVarianceLimit);

// First bin at which the running count exceeds half the total (-1 for an
// empty histogram), stored as the record's ratio median.
int32_t HistogramMedianBin(AE_NoiseFeatures& record, const int32_t* histogram);
// First bin of 1..254 above both neighbours and above 1 % of the total (0
// when none), stored as the record's luma peak.
int32_t HistogramFirstPeakBin(AE_NoiseFeatures& record, const int32_t* histogram);

// Refinement of the record's probability by the noise models; writes its
// steps into the image's noise-analysis block.
double EstimateNoiseProbability(AE_NoiseFeatures& record, AE_Image& img);
// The features of noise type `type` from the record, in the order its model
// reads them; empty for a type without a model.
std::vector<double> NoiseFeatureVector(const AE_NoiseFeatures& record, uint32_t type);
// Fills the record from the object's stage-1 results and histograms (stage
// 2 included) and the image's tone class and monochrome flag; the record's
// model becomes an empty classifier of dimension 1.
void PrepareNoiseFeatures(const CAE_NoiseReduction& noise, const AE_Image& img, AE_NoiseFeatures& record);

// Class-1 posterior of the noise model of `type` for the record's features;
// -1.0 when the model gives no result, 0.0 for a type without a model.
double EvaluateNoiseClassifier(AE_NoiseFeatures& record, uint32_t type);
