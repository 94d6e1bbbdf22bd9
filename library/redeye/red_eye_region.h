// AE_RedEyeRegion: the region a user points at for interactive red-eye
// correction, handed by the interactive export to CorrectRedEyes.
#pragma once

#include <cstdint>

struct AE_RedEyeRegion {
    int32_t centreCol = 0;  // the chosen point, image co-ordinates
    int32_t centreRow = 0;
    int32_t width = 0;  // size of the chosen rectangle; 0 or less: a single point
    int32_t height = 0;
    float strength = 0.0f;  // outside [0, 1] the object's strength applies
    int32_t reserved = 0;
    int32_t mode = 0;      // 1 or 2 replaces the object's mode for the call
    int32_t undo = 0;      // 1 or more: restore the saved windows instead
    int32_t selected = 0;  // out: detected candidates chosen for the region
};
