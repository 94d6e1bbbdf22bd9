// The monochrome-analysis object: thresholds and work areas of the test
// that decides whether an image is monochrome or artificial.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

class CAE_PreStep {
  public:
    static constexpr int kLevels = 766;  // sums of three bytes: 0..765
    static constexpr int kAreas = 6;

    CAE_PreStep();
    ~CAE_PreStep();
    CAE_PreStep(const CAE_PreStep&) = delete;
    CAE_PreStep& operator=(const CAE_PreStep&) = delete;

    const void* image = nullptr;  // image under analysis (not owned)
    int32_t alphaPlacement = 0;
    uint8_t flags[4] = {0, 0, 0, 0};
    double thresholds[3] = {0.5, 0.5, 0.5};
    double borderFraction = 0.04;
    std::vector<double> levelSums;  // six areas of kLevels accumulators
    double* areas[kAreas] = {};
    std::vector<uint32_t> levelCounts;  // kLevels counts
};
