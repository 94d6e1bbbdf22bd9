// The instance's noise-reduction object: strengths, the automatic flag and
// the parameters from which its pattern tables and hue-sector masks are
// built, the buffers of the noise estimation and the line buffers of the
// noise-reduction step.
#pragma once

#include <cstdint>

#include "analysis/aligned_memory.h"
#include "analysis/hue_sector_mask.h"
#include "analysis/noise_reduction_kernels.h"

class AE_Image;

// Smallest image the noise-reduction filter works on: its 25-line rings and
// its 17-pixel variance windows; narrower or lower images pass unfiltered.
constexpr int64_t kNoiseReductionMinWidth = 29;
constexpr int64_t kNoiseReductionMinLines = 25;

class CAE_NoiseReduction {
  public:
    CAE_NoiseReduction();  // colour order 0, interleave 0
    CAE_NoiseReduction(int32_t redFirst, int32_t interleave);
    ~CAE_NoiseReduction();
    CAE_NoiseReduction(const CAE_NoiseReduction&) = delete;
    CAE_NoiseReduction& operator=(const CAE_NoiseReduction&) = delete;

    // Default strengths, parameters and hue zones, then BuildTables().
    void InitDefaults();
    // Strengths limited to 0..1 (a NaN stays); flag 0 for mode 2, else 1;
    // then BuildTables().
    void SetStrengths(double strength, double monoStrength, int32_t mode);
    // Rebuilds the pattern tables (allocated on first use) when a pattern
    // strength moved by more than 0.001, and the hue-sector masks when the
    // zones changed.
    void BuildTables();

    // Filters the image in place: edge-aware and wide-blur results mixed with
    // each pixel by the local variance, the noise level and the effective
    // strength.  0 on success; -1 before touching the image when the work
    // storage or the pattern tables are missing.
    int Process(AE_Image& img);

    // Pattern table k (0..2) of 128 x 128 bytes, matching byte k of a pixel;
    // null when the tables could not be allocated.
    uint8_t* PatternTable(int k) const {
        return patternTables_ ? patternTables_.get() + k * 128 * 128 : nullptr;
    }

    int32_t redFirst;
    int32_t interleave;
    double strength = 0.5;
    double monoStrength = 0.5;
    int32_t automatic = 1;
    double params[5] = {0.3, 1.0, 1.0, 1.0, 1.0};
    double lumaPatternStrength = 1.0;
    double chromaPatternStrength = 1.0;
    // Vegetation, skin and sky zone: the first four values select the mask,
    // the last two bound the pixel's channel sum (fractions of 765).
    HueZone zones[3] = {};
    int32_t levelLimits[2] = {12, 40};

    uint32_t masks[3][kHueMaskWords];
    int32_t bitTable[32];

    // Buffers of the noise estimation: per brightness band the luma and chroma
    // minimum (16 doubles each) and the block count (16 words), and the luma
    // and ratio histograms (256 counts each, one 2048-byte block).  Each is
    // null when its allocation failed.
    AlignedArray<double> bandLumaMinimum;
    AlignedArray<double> bandChromaMinimum;
    AlignedArray<uint32_t> bandCount;
    AlignedArray<int32_t> histograms;
    int32_t* lumaHistogram = nullptr;
    int32_t* ratioHistogram = nullptr;  // second half of the histogram block

    // Results of the noise estimation, -1 until the first estimation.
    double meanLumaNoise = -1.0;
    double meanChromaNoise = -1.0;
    int32_t usableBlocks = -1;
    int32_t gridBlocks = -1;
    double noiseEstimate = -1.0;
    double estimateWeight = -1.0;
    double chromaRatio = 0.0;
    // Probability that the image is noisy, and the strength the
    // noise-reduction step applies (from the probability and the set
    // strength).
    double noiseProbability = 0.5;
    double effectiveStrength = 0.0;

    // Line kernels of the noise-reduction filter: the vector forms, or their
    // scalar references (identical bytes; for tests and benchmarks).
    KernelPath kernelPath = KernelPath::Wide;

    // Line and row buffers of the noise-reduction step.
    NoiseReductionBuffers buffers;

    // How often the pattern tables and the masks were built (the same
    // parameters again rebuild nothing).
    int32_t tableBuilds = 0;
    int32_t maskBuilds = 0;

  private:
    void AllocateEstimateBuffers();

    AlignedArray<uint8_t> patternTables_;
    double builtLuma_ = -1.0;  // pattern strengths the tables are built for
    double builtChroma_ = -1.0;
    HueZone maskZones_[3] = {};
    int32_t maskLayout_ = -1;
};
