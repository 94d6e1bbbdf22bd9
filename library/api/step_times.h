// Wall time each step of the last processing call took, kept on the
// instance for the benchmarks' step shares. Recording costs two clock reads
// per step that runs.
#pragma once

#include <chrono>
#include <cstdint>

enum class AV_Step : int {
    ColourIn,  // profile set-up and the transform to sRGB
    Monochrome,
    Faces,
    Analysis,
    NoiseEstimate,
    RedEyeDetect,
    TestChart,
    Grain,
    NoiseReduction,
    Enhancement,
    ColorLut,
    RedEyeCorrect,
    LocalSharpening,
    Resize,
    GlobalSharpening,
    ColourOut,  // the output transform
    Count
};

constexpr int kStepCount = static_cast<int>(AV_Step::Count);

// Short lower-case name of a step ("faces", "enhancement", ...).
const char* StepName(AV_Step step);

struct AV_StepTimes {
    int64_t nanoseconds[kStepCount];
    void Clear() {
        for (int64_t& t : nanoseconds) t = 0;
    }
};

// Adds the time from construction to destruction to one step.
class StepTimer {
  public:
    StepTimer(AV_StepTimes& times, AV_Step step)
        : total_(times.nanoseconds[static_cast<int>(step)]), start_(std::chrono::steady_clock::now()) {}
    ~StepTimer() {
        total_ +=
            std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now() - start_)
                .count();
    }
    StepTimer(const StepTimer&) = delete;
    StepTimer& operator=(const StepTimer&) = delete;

  private:
    int64_t& total_;
    std::chrono::steady_clock::time_point start_;
};

// Runs a step and adds its time to `which`; returns what the step returns.
template <typename Run>
auto TimedStep(AV_StepTimes& times, AV_Step which, Run&& run) {
    const StepTimer timer(times, which);
    return run();
}
