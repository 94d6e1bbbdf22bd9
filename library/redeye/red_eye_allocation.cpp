#include "redeye/red_eye_allocation.h"

#include "analysis/aligned_memory.h"

namespace {

// Per thread, so that tests running detections in parallel never see each
// other's injected failures; -1 = no failure pending.
thread_local int64_t tCountdown = -1;
thread_local int64_t tCount = 0;

}  // namespace

bool RedEyeAllocationAllowed() {
    ++tCount;
    if (tCountdown < 0) return true;
    return tCountdown-- != 0;
}

void* AllocateRedEyeBlock(size_t bytes) {
    if (!RedEyeAllocationAllowed()) return nullptr;
    return AllocateAligned(bytes);
}

void FreeRedEyeBlock(void* block) { std::free(block); }

ScopedRedEyeAllocationFailure::ScopedRedEyeAllocationFailure(int64_t failAt)
    : savedCountdown_(tCountdown), savedCount_(tCount) {
    tCountdown = failAt;
    tCount = 0;
}

ScopedRedEyeAllocationFailure::~ScopedRedEyeAllocationFailure() {
    tCountdown = savedCountdown_;
    tCount = savedCount_;
}

int64_t ScopedRedEyeAllocationFailure::Count() const { return tCount; }
