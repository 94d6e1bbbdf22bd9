// The instance's resize object: resamples the working image into a
// destination of another size.
#pragma once

#include <cstdint>

class CAE_Resize {
public:
    CAE_Resize() = default;
    ~CAE_Resize();
    CAE_Resize(const CAE_Resize&) = delete;
    CAE_Resize& operator=(const CAE_Resize&) = delete;
};

// A new resize object, or null when it cannot be allocated.
CAE_Resize* CreateResize();
