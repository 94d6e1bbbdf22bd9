#include "red_eye_removal.h"

#include <algorithm>

#include "pipeline/unit_limit.h"

CAE_RedEyeRemoval::~CAE_RedEyeRemoval() = default;

void CAE_RedEyeRemoval::Init(int32_t redFirst_, int32_t interleave_) {
    redFirst = redFirst_;
    interleave = interleave_;
}

void CAE_RedEyeRemoval::SetStrength(float strength_, int32_t mode_) {
    strength = LimitToUnit(strength_);
    mode = std::clamp(mode_, 1, 2);
}
