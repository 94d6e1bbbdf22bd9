// The instance's red-eye remover: strength and mode of the red-eye removal,
// the layout it works in and the text of its last failure.
#pragma once

#include <cstdint>

#include "analysis/hue_sector_mask.h"

class CAE_RedEyeRemoval {
  public:
    CAE_RedEyeRemoval() = default;  // every member zero until Init
    ~CAE_RedEyeRemoval();
    CAE_RedEyeRemoval(const CAE_RedEyeRemoval&) = delete;
    CAE_RedEyeRemoval& operator=(const CAE_RedEyeRemoval&) = delete;

    // Initialises the zero-filled object for the instance's layout and
    // builds colour tables 0, 1, 2, 4 and 5 from the five colour groups.
    void Init(int32_t redFirst, int32_t interleave);
    // Strength limited to 0..1 (a NaN stays), mode limited to 1..2.
    void SetStrength(float strength, int32_t mode);

    const char* GetErrorText() const { return errorText; }

    int32_t redFirst = 0;
    int32_t interleave = 0;
    float strength = 0.0f;
    int32_t mode = 0;
    char errorText[1024] = {};

    // Colour groups 0 to 4 (defaults set by Init): outer and inner chroma
    // radius, end and start hue angle (degrees), upper and lower share of 765
    // for the brightness sum.
    static const float kDefaultColourGroups[kRedEyeColourGroups * 6];
    float colourGroups[kRedEyeColourGroups * 6] = {};
    // Colour-class bit tables indexed by a colour-difference code; table 3
    // is rebuilt by the pixel classification of every run.
    uint32_t colourTables[kRedEyeColourTables][kHueMaskWords] = {};
};
