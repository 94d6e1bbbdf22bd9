// Figures of an enhancer run as the result file reports them, and their sum
// over many runs.
#pragma once

#include <array>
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

    // The stored form, 56 bytes little-endian: offset 4 processed, 8 errors
    // (32-bit), 16 total time, 24 time per image, 32 average size, 40 speed
    // (doubles); offsets 0 to 3 and 12 to 15 zero; 48 to 55 two reserved
    // 32-bit fields of -1.
    std::array<uint8_t, 56> ToBytes() const;
    // The figures of a stored form; the unused and reserved bytes are not
    // read.
    static CJobStatistics FromBytes(const std::array<uint8_t, 56>& bytes);
};
