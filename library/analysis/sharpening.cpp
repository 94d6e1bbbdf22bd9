#include "sharpening.h"

#include <cmath>

#include "pipeline/unit_limit.h"

CAE_Sharpening::CAE_Sharpening(int32_t redFirst_, int32_t interleave_)
    : redFirst(redFirst_), interleave(interleave_) {
    builtStrength = -1.0f;
    InitDefaults();
}

CAE_Sharpening::~CAE_Sharpening() = default;

void CAE_Sharpening::InitDefaults() {
    localStrength = 0.5f;
    globalStrength = 0.0f;
    effectiveStrength = 0.5f;
    darkLimit = 12;
    sharpenLimit = 40;
    SetStrengths();
}

void CAE_Sharpening::SetStrengths(float local, float global) {
    localStrength = local;
    globalStrength = global;
    SetStrengths();
}

void CAE_Sharpening::SetStrengths() {
    effectiveStrength = localStrength <= 0.5f ? localStrength : (localStrength - 0.5f) * (1.0f - globalStrength) + 0.5f;
    builtStrength = -1.0f;
    BuildTables(1.0f);
}

void CAE_Sharpening::BuildTables(float s) {
    const float c = LimitToUnit(s);
    if (std::fabs(c - builtStrength) <= 0.001f) return;
    builtStrength = c;
}
