// The instance's resize object: resamples the working image into a
// destination of another size. It owns the resampling weights and source
// positions that the resize step computes, and runs the line kernels on them.
#pragma once

#include <cstdint>

#include "analysis/aligned_memory.h"

class CAE_Resize {
  public:
    CAE_Resize() = default;
    ~CAE_Resize() = default;
    CAE_Resize(const CAE_Resize&) = delete;
    CAE_Resize& operator=(const CAE_Resize&) = delete;

    // Allocates the weight and position buffers for `outWidth` output
    // samples of `taps` taps and `outHeight` output lines, and a work buffer
    // of `workBytes` bytes. False (and every buffer released) on failure or
    // on sizes that are not positive.
    bool AllocateBuffers(int32_t taps, int32_t outWidth, int32_t outHeight, int64_t workBytes);
    void ReleaseBuffers();

    // Horizontal pass over one line of one channel with the object's weights
    // and positions: `count` output samples, `taps` (2..11) taps each.
    void ResampleLineTaps(int32_t taps, const uint8_t* source, uint8_t* output, int32_t count) const;
    // Vertical blend of two source lines with the two weights of output line
    // `line`.
    void BlendLines(const uint8_t* a, const uint8_t* b, uint8_t* output, int32_t count, int32_t line) const;

    // For each output sample, `taps` weights (6 fractional bits) and source
    // indices, stored one output after the other.
    AlignedArray<int16_t> horizontalWeights;
    // Two weights per output line.
    AlignedArray<int16_t> verticalWeights;
    AlignedArray<int32_t> horizontalPositions;
    // Line store of the resize step.
    AlignedArray<uint8_t> workBuffer;

    // Geometry of the current call, written by InitResizeInfo.
    double cubicParameter = 0.5;
    int32_t mode = 0;                                                  // ResizeMode 0..4
    int32_t cropTop = 0, cropLeft = 0, cropBottom = 0, cropRight = 0;  // inclusive
    double scaleX = 1.0;
    double scaleY = 1.0;
    double inputMegapixels = -1.0;
    int32_t cropNeeded = 0;
    int32_t scaleNeeded = 0;
};

// A new resize object, or null when it cannot be allocated.
CAE_Resize* CreateResize();
