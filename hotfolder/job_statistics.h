// Figures of an enhancer run as the result file reports them, and their sum
// over many runs.
#pragma once

#include <cstdint>

struct CJobStatistics {
    int32_t processed = 0;
    int32_t errors = 0;
    double totalSeconds = 0.0;
    double secondsPerImage = 0.0;
    double averageImageSize = 0.0;
    double processingSpeed = 0.0;

    void Reset() { *this = CJobStatistics(); }
    // Adds a job's figures. Counts and the total time add up; the time per
    // image, the average size and the speed become the means over all images
    // of both records, weighted by their image counts, so that a sum over
    // many jobs equals one job over all their images. A record without
    // images changes no mean; no figure becomes infinite or NaN.
    void Accumulate(const CJobStatistics& job);
};
