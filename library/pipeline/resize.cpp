#include "resize.h"

#include <new>

#include "analysis/resampling_kernels.h"

bool CAE_Resize::AllocateBuffers(int32_t taps, int32_t outWidth, int32_t outHeight, int64_t workBytes) {
    ReleaseBuffers();
    if (taps < kMinResampleTaps || taps > kMaxResampleTaps || outWidth <= 0 || outHeight <= 0 ||
        workBytes <= 0)
        return false;
    const size_t samples = static_cast<size_t>(outWidth) * static_cast<size_t>(taps);
    horizontalWeights = MakeAlignedArray<int16_t>(samples);
    horizontalPositions = MakeAlignedArray<int32_t>(samples);
    verticalWeights = MakeAlignedArray<int16_t>(static_cast<size_t>(outHeight) * 2);
    workBuffer = MakeAlignedArray<uint8_t>(static_cast<size_t>(workBytes));
    if (!horizontalWeights || !horizontalPositions || !verticalWeights || !workBuffer) {
        ReleaseBuffers();
        return false;
    }
    return true;
}

void CAE_Resize::ReleaseBuffers() {
    horizontalWeights.reset();
    verticalWeights.reset();
    horizontalPositions.reset();
    workBuffer.reset();
}

void CAE_Resize::ResampleLineTaps(int32_t taps, const uint8_t* source, uint8_t* output, int32_t count) const {
    if (!horizontalWeights || !horizontalPositions) return;
    ::ResampleLineTaps(taps, source, output, count, horizontalWeights.get(), horizontalPositions.get());
}

void CAE_Resize::BlendLines(const uint8_t* a, const uint8_t* b, uint8_t* output, int32_t count,
                            int32_t line) const {
    if (!verticalWeights || line < 0) return;
    ::BlendLines(a, b, output, count, verticalWeights.get() + 2 * static_cast<size_t>(line));
}

CAE_Resize* CreateResize() { return new (std::nothrow) CAE_Resize(); }
