// The instance's colour-management object: converts images to sRGB through
// their input profile and applies the output profile. Built for the
// instance's red-first flag and interleave.
#pragma once

#include <cstdint>

class CAE_ColorManagement {
public:
    CAE_ColorManagement();  // colour order 0, interleave 0
    CAE_ColorManagement(int32_t redFirst, int32_t interleave);
    ~CAE_ColorManagement();
    CAE_ColorManagement(const CAE_ColorManagement&) = delete;
    CAE_ColorManagement& operator=(const CAE_ColorManagement&) = delete;

    int32_t redFirst;
    int32_t interleave;
};
