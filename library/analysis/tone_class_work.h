// Work area of the tone classification: the sorted grey samples of a map,
// their compressed histogram, the quantile features and the projection
// outputs. It is sized once when the enhancement core is built (through the
// analysis maps' set-up) and holds only the buffers the analysis reads;
// spare buffers that nothing reads are not allocated.
#pragma once

#include <cstdint>
#include <memory>

struct AE_ToneClassWork {
    int32_t sampleCount = 0;   // N, samples of one map
    int32_t featureCount = 0;  // N halved halvingCount times
    int32_t outputCount = 0;
    int32_t halvingCount = 0;
    std::unique_ptr<int32_t[]> sortedSamples;  // sampleCount values
    uint16_t compressedHist[256] = {};
    std::unique_ptr<float[]> features;  // featureCount values
    std::unique_ptr<float[]> outputs;   // outputCount values

    // Releases the buffers; the counts stay.
    void Release();
};

// Stores the sizes and allocates the buffers: 0, or -1 when the output count
// or `furtherCount` exceeds 12, when N halved `halvingCount` times is not 24,
// or when a buffer cannot be allocated (every buffer is then released).
int32_t InitScaleLevels(AE_ToneClassWork& work, int32_t sampleCount, int32_t halvingCount,
                        int32_t outputCount, int32_t furtherCount);
