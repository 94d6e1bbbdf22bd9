/*
 * Merges the figures of enhancer runs and converts them to and from their fixed 56-byte stored
 * form. Accumulate combines the three means weighted by image counts and keeps every result
 * finite. ToBytes and FromBytes copy each field at its offset through memcpy, relying on a
 * little-endian host that is checked at compile time.
 */
#include "hotfolder/job_statistics.h"

#include <cmath>
#include <cstring>

namespace {

double Finite(double value) { return std::isfinite(value) ? value : 0.0; }

// Mean of a and b weighted by wa and wb; 0 when neither has weight.
double WeightedMean(double a, double wa, double b, double wb) {
    const double weight = wa + wb;
    // Example: a=2 with weight 3 and b=4 with weight 1 give (6+4)/4 = 2.5. A total weight of zero
    // gives 0 instead of dividing by zero.
    return weight > 0.0 ? Finite((a * wa + b * wb) / weight) : 0.0;
}

}  // namespace

void CJobStatistics::Accumulate(const CJobStatistics& job) {
    // The weights are taken before the counts are added below, so each weight is its own record's
    // count. The time per image is weighted by processed plus errors, because failed images took
    // time too.
    const double ownImages = double(processed) + double(errors);
    const double jobImages = double(job.processed) + double(job.errors);
    // The size and the speed are figures of the enhanced images only.
    averageImageSize = WeightedMean(averageImageSize, processed, Finite(job.averageImageSize), job.processed);
    processingSpeed = WeightedMean(processingSpeed, processed, Finite(job.processingSpeed), job.processed);
    secondsPerImage = WeightedMean(secondsPerImage, ownImages, Finite(job.secondsPerImage), jobImages);
    processed += job.processed;
    errors += job.errors;
    totalSeconds = Finite(totalSeconds + Finite(job.totalSeconds));
}

namespace {

template <typename T>
void Put(std::array<uint8_t, 56>& bytes, size_t at, T value) {
    uint8_t raw[sizeof(T)];
    std::memcpy(raw, &value, sizeof(T));
    // The host is little-endian, as the stored form.
    std::memcpy(bytes.data() + at, raw, sizeof(T));
}

template <typename T>
T Get(const std::array<uint8_t, 56>& bytes, size_t at) {
    T value;
    std::memcpy(&value, bytes.data() + at, sizeof(T));
    return value;
}

static_assert(__BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__, "the stored statistics are little-endian");

}  // namespace

std::array<uint8_t, 56> CJobStatistics::ToBytes() const {
    // Zero-initialised, so the unused bytes 0 to 3 and 12 to 15 stay zero.
    std::array<uint8_t, 56> bytes{};
    Put<int32_t>(bytes, 4, processed);
    Put<int32_t>(bytes, 8, errors);
    Put<double>(bytes, 16, totalSeconds);
    Put<double>(bytes, 24, secondsPerImage);
    Put<double>(bytes, 32, averageImageSize);
    Put<double>(bytes, 40, processingSpeed);
    Put<int32_t>(bytes, 48, -1);
    Put<int32_t>(bytes, 52, -1);
    return bytes;
}

CJobStatistics CJobStatistics::FromBytes(const std::array<uint8_t, 56>& bytes) {
    CJobStatistics s;
    s.processed = Get<int32_t>(bytes, 4);
    s.errors = Get<int32_t>(bytes, 8);
    s.totalSeconds = Get<double>(bytes, 16);
    s.secondsPerImage = Get<double>(bytes, 24);
    s.averageImageSize = Get<double>(bytes, 32);
    s.processingSpeed = Get<double>(bytes, 40);
    return s;
}
