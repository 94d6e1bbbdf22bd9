#include "noise_reduction.h"

#include "pipeline/unit_limit.h"

CAE_NoiseReduction::CAE_NoiseReduction() : CAE_NoiseReduction(0, 0) {}

CAE_NoiseReduction::CAE_NoiseReduction(int32_t redFirst_, int32_t interleave_)
    : redFirst(redFirst_), interleave(interleave_) {
    InitDefaults();
}

CAE_NoiseReduction::~CAE_NoiseReduction() = default;

void CAE_NoiseReduction::InitDefaults() {
    strength = 0.5;
    monoStrength = 0.5;
    automatic = 1;
    const double defaults[5] = {0.3, 1.0, 1.0, 1.0, 1.0};
    for (int i = 0; i < 5; ++i) params[i] = defaults[i];
    lumaPatternStrength = 1.0;
    chromaPatternStrength = 1.0;
    zones[0] = {0.8f, 0.1f, 360.0f, 260.0f};
    zones[1] = {0.7f, 0.02f, 260.0f, 180.0f};
    zones[2] = {0.8f, 0.02f, 100.0f, 30.0f};
    levelLimits[0] = 12;
    levelLimits[1] = 40;
    BuildTables();
}

void CAE_NoiseReduction::SetStrengths(double strength_, double monoStrength_, int32_t mode) {
    strength = LimitToUnit(strength_);
    monoStrength = LimitToUnit(monoStrength_);
    automatic = mode == 2 ? 0 : 1;
    BuildTables();
}

void CAE_NoiseReduction::BuildTables() {
    // Pattern tables and hue-sector masks are filled by the table builders
    // of the noise-reduction kernels.
}
