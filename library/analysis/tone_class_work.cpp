/*
 * Sizes the tone-classification work area: InitScaleLevels stores the four counts first, then
 * checks them and allocates zero-filled buffers, releasing all of them if any allocation fails.
 */
#include "analysis/tone_class_work.h"

#include <new>

namespace {
constexpr int32_t kFeatureCount = 24;
constexpr int32_t kMaxOutputs = 12;
}  // namespace

void AE_ToneClassWork::Release() {
    sortedSamples.reset();
    features.reset();
    outputs.reset();
}

int32_t InitScaleLevels(AE_ToneClassWork& work, int32_t sampleCount, int32_t halvingCount,
                        int32_t outputCount, int32_t furtherCount) {
    work.sampleCount = sampleCount;
    // The shift is taken only for halving counts 0 to 30, where it is defined; other counts give 0
    // features and fail the check below. Example: 384 samples halved 4 times give 24.
    work.featureCount = (halvingCount >= 0 && halvingCount < 31) ? (sampleCount >> halvingCount) : 0;
    work.outputCount = outputCount;
    work.halvingCount = halvingCount;
    if (outputCount > kMaxOutputs || furtherCount > kMaxOutputs || work.featureCount != kFeatureCount ||
        sampleCount <= 0 || outputCount < 0)
        return -1;
    work.sortedSamples.reset(new (std::nothrow) int32_t[sampleCount]());
    work.features.reset(new (std::nothrow) float[work.featureCount]());
    // A zero output count still gets a one-element buffer, so the null test below does not fail.
    work.outputs.reset(new (std::nothrow) float[outputCount > 0 ? outputCount : 1]());
    if (!work.sortedSamples || !work.features || !work.outputs) {
        work.Release();
        return -1;
    }
    return 0;
}
