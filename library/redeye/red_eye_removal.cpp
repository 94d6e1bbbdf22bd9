#include "red_eye_removal.h"

#include <algorithm>
#include <cstring>

#include "pipeline/unit_limit.h"

const float CAE_RedEyeRemoval::kDefaultColourGroups[kRedEyeColourGroups * 6] = {
    0.48f, 0.02f, 250.0f, 160.0f, 0.95f, 0.1f,   //
    0.9f,  0.17f, 230.0f, 160.0f, 0.75f, 0.1f,   //
    0.8f,  0.06f, 230.0f, 130.0f, 0.7f,  0.12f,  //
    0.4f,  0.0f,  250.0f, 200.0f, 1.0f,  0.28f,  //
    0.7f,  0.0f,  250.0f, 180.0f, 1.0f,  0.28f};

CAE_RedEyeRemoval::~CAE_RedEyeRemoval() = default;

void CAE_RedEyeRemoval::Init(int32_t redFirst_, int32_t interleave_) {
    redFirst = redFirst_;
    interleave = interleave_;
    std::memcpy(colourGroups, kDefaultColourGroups, sizeof colourGroups);
    BuildRedEyeHueMasks(colourGroups, redFirst, colourTables);
}

void CAE_RedEyeRemoval::SetStrength(float strength_, int32_t mode_) {
    strength = LimitToUnit(strength_);
    mode = std::clamp(mode_, 1, 2);
}
