/*
 * Both entry points forward to SampleMapPlane with a pixel step of 4 bytes for one channel of
 * interleaved pixels, or 1 for a separate plane.
 */
#include "pipeline/analysis_sampling.h"

#include "analysis/analysis_maps.h"

void SampleAnalysisImage(const uint8_t* pixels, uint64_t width, uint64_t height, uint64_t bytesPerLine,
                         uint8_t* map) {
    SampleMapPlane(pixels, width, height, bytesPerLine, 4, map);
}

void SampleAnalysisPlane(const uint8_t* plane, uint64_t width, uint64_t height, uint64_t stride,
                         uint8_t* map) {
    SampleMapPlane(plane, width, height, stride, 1, map);
}
