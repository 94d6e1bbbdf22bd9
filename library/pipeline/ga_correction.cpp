#include "ga_correction.h"

CAE_GaCorrection::CAE_GaCorrection(int32_t redFirst_, int32_t interleave_)
    : redFirst(redFirst_), interleave(interleave_) {
    InitDefaults();
}

CAE_GaCorrection::~CAE_GaCorrection() = default;

void CAE_GaCorrection::InitDefaults() {
    strength = 0.5;
    amplitude = lumaAmplitude = blueDiffAmplitude = redDiffAmplitude = 2.5;
    BuildGrainTables();
}

void CAE_GaCorrection::SetStrengths(double strength_) {
    strength = strength_;
    amplitude = lumaAmplitude = blueDiffAmplitude = redDiffAmplitude = 10.0 * strength_;
    BuildGrainTables();
}

void CAE_GaCorrection::BuildGrainTables() {
    // The grain tables are filled from the stored noise tile by the grain
    // table builder.
}
