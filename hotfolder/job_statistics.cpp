#include "hotfolder/job_statistics.h"

#include <cmath>

namespace {

double Finite(double value) { return std::isfinite(value) ? value : 0.0; }

// Mean of a and b weighted by wa and wb; 0 when neither has weight.
double WeightedMean(double a, double wa, double b, double wb) {
    const double weight = wa + wb;
    return weight > 0.0 ? Finite((a * wa + b * wb) / weight) : 0.0;
}

}  // namespace

void CJobStatistics::Accumulate(const CJobStatistics& job) {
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
