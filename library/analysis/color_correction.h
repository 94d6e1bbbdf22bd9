// Colour-correction classes: three multiplicative channel factors that remove
// a colour cast, estimated on the analysis map by automatic levels (a high
// percentile of each channel) and by a weighted grey world (the mean colour,
// each sample weighted by how close its chromaticity lies to grey inside a
// hue-dependent hexagon), combined with fixed exponents.
//
// Every estimate is normalised so that it keeps the luminance of a grey, and
// is weakened until the cast it would correct, applied to a middle grey, has
// a CIELAB chroma of at most 50. All objects live for one call.
#pragma once

#include <cstdint>
#include <memory>

#include "analysis/matrix_vector.h"

class AE_Image;

// Channel factors; 1.0 leaves a channel unchanged.
class CAE_CorrectionFactors {
  public:
    virtual ~CAE_CorrectionFactors() = default;

    // Multiplies the other factors in, only when all of them are above 0 and
    // all three products stay below kProductLimit.
    void Multiply(const CAE_CorrectionFactors& other);
    // Raises all three factors to 0.9 until the cast they correct, applied to
    // a middle grey (L = 50), has a CIELAB chroma of at most `limit`.
    int LimitChroma(double limit);

    static constexpr double kProductLimit = 27.85;

    double red = 1.0;
    double green = 1.0;
    double blue = 1.0;
};

// CIELAB conversions against the white point of the colour-correction classes.
class CAE_Color {
  public:
    virtual ~CAE_Color() = default;
    void XYZToLab(double X, double Y, double Z, double& L, double& a, double& b) const;
    void LabToXYZ(double L, double a, double b, double& X, double& Y, double& Z) const;
};

// White point of each channel from a high percentile of its histogram.
class CAE_AutoLevels {
  public:
    virtual ~CAE_AutoLevels() = default;

    // 1 with `out` set, or 0 (out untouched) when a white point came out 0.
    int Compute(const AE_Image& image, const AE_Image& mask, double share, double clipShare, double strength,
                CAE_CorrectionFactors& out) const;
    // Normalised histograms (each sums to 1) of the samples whose mask byte
    // is 1; all bins equal when no sample is used.
    void Histograms(const AE_Image& image, const AE_Image& mask, double* red, double* green,
                    double* blue) const;
    // Number of bins, counted from bin 0, whose sum reaches `level`, at most
    // 255 (0 for a level at or below 0).
    uint8_t Percentile(const double* histogram, double level) const;
};

// Mean colour with samples weighted by their distance from grey inside a
// hexagon of hue-dependent radii.
class CAE_WeightedGreyWorld {
  public:
    virtual ~CAE_WeightedGreyWorld();

    int SetWeights(const AV_Vector& radii, double exponentScale);
    int Compute(const AE_Image& image, const AE_Image& mask, double share, CAE_CorrectionFactors& out) const;

    int32_t sectorCount = 0;
    std::unique_ptr<AV_Vector> radii;
    std::unique_ptr<AV_Vector> sineTerms;
    std::unique_ptr<AV_Vector> cosineTerms;
    std::unique_ptr<AV_Vector> angles;
    double exponentScale = 0.0;
};

class CAE_CalcColorCorrection {
  public:
    virtual ~CAE_CalcColorCorrection() = default;

    static constexpr int kMethod = 4;

    // 1 with `result` set for method 4; 0 for any other method.
    int Calculate(const AE_Image& image, CAE_CorrectionFactors& result, int method) const;
    // Mask byte 0 for samples whose three channels are all below `darkLimit`
    // or all above `brightLimit`, else 1; returns the share of 1 bytes.
    double BuildMask(const AE_Image& image, AE_Image& mask, int darkLimit, int brightLimit) const;
    int Combine(const AE_Image& image, const AE_Image& mask, double share, double clipShare,
                double autoLevelsStrength, double greyWorldScale, const AV_Vector& radii,
                double autoLevelsWeight, double greyWorldWeight, CAE_CorrectionFactors& result) const;
};

// Entry of the analysis: factors for a map of three consecutive planes
// (blue, green, red) of width x height bytes. Always returns 1 and always
// writes the three results (1.0 each when the work images cannot be made).
int CalcColorCorrectionFactors(const uint8_t* planes, int32_t width, int32_t height, double* red,
                               double* green, double* blue);
