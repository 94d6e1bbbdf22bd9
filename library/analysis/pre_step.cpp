#include "pre_step.h"

CAE_PreStep::CAE_PreStep()
    : levelSums(static_cast<std::size_t>(kAreas) * kLevels, 0.0), levelCounts(kLevels, 0u) {
    for (int a = 0; a < kAreas; ++a) areas[a] = levelSums.data() + static_cast<std::size_t>(a) * kLevels;
}

CAE_PreStep::~CAE_PreStep() = default;
