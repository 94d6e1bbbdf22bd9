#include "ga_correction.h"

#include <cmath>

#include "analysis/grain_tables.h"
#include "analysis/strength_change.h"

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
    if (!grainTables_) {
        grainTables_ = MakeAlignedArray<uint8_t>(kGrainTableBytes);
        if (!grainTables_) return;
        builtLuma_ = builtChroma_ = -1.0;
    }
    // Both colour differences carry the same amplitude.
    if (!Moved(lumaAmplitude, builtLuma_) && !Moved(blueDiffAmplitude, builtChroma_)) return;
    ::BuildGrainTables(grainTables_.get(), redFirst, lumaAmplitude, blueDiffAmplitude,
                       GrainScaling::ProductFirst);
    builtLuma_ = lumaAmplitude;
    builtChroma_ = blueDiffAmplitude;
    ++tableBuilds;
}
