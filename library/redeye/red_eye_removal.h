// The instance's red-eye remover: strength and mode of the red-eye removal,
// the layout it works in and the text of its last failure.
#pragma once

#include <cstdint>

class CAE_RedEyeRemoval {
public:
    CAE_RedEyeRemoval() = default;  // every member zero until Init
    ~CAE_RedEyeRemoval();
    CAE_RedEyeRemoval(const CAE_RedEyeRemoval&) = delete;
    CAE_RedEyeRemoval& operator=(const CAE_RedEyeRemoval&) = delete;

    // Initialises the zero-filled object for the instance's layout.
    void Init(int32_t redFirst, int32_t interleave);
    // Strength limited to 0..1 (a NaN stays), mode limited to 1..2.
    void SetStrength(float strength, int32_t mode);

    const char* GetErrorText() const { return errorText; }

    int32_t redFirst = 0;
    int32_t interleave = 0;
    float strength = 0.0f;
    int32_t mode = 0;
    char errorText[1024] = {};
};
