// The instance's noise-reduction object: strengths, the automatic flag and
// the parameters from which its pattern tables and hue-sector masks are
// built.
#pragma once

#include <cstdint>

// A hue zone: outer and inner chroma radius, end and start angle (degrees).
struct AE_HueZone {
    float outerRadius;
    float innerRadius;
    float endAngle;
    float startAngle;
};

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
    // Rebuilds the pattern tables and the hue-sector masks.
    void BuildTables();

    int32_t redFirst;
    int32_t interleave;
    double strength = 0.5;
    double monoStrength = 0.5;
    int32_t automatic = 1;
    double params[5] = {0.3, 1.0, 1.0, 1.0, 1.0};
    double lumaPatternStrength = 1.0;
    double chromaPatternStrength = 1.0;
    AE_HueZone zones[3] = {};
    int32_t levelLimits[2] = {12, 40};
};
