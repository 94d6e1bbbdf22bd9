// The one allocator of the red-eye work memory (bit planes, stacks, row
// lists): 16-byte-aligned blocks, null on failure, never throwing. Tests make
// a chosen allocation fail through ScopedRedEyeAllocationFailure to prove
// that every failure path reports its text and releases what it holds.
#pragma once

#include <cstddef>
#include <cstdint>

// Aligned block of `bytes` bytes (rounded up to 16); null when the memory is
// not available, when bytes is 0, or when an injected failure is due.
void* AllocateRedEyeBlock(size_t bytes);
void FreeRedEyeBlock(void* block);
// False when an injected failure is due (consumes one allocation); used
// before containers that allocate through the standard library.
bool RedEyeAllocationAllowed();

// While alive, the allocation `failAt` (0 = the next one) made by this thread
// through the functions above fails; later ones succeed again.
class ScopedRedEyeAllocationFailure {
  public:
    explicit ScopedRedEyeAllocationFailure(int64_t failAt);
    ~ScopedRedEyeAllocationFailure();
    ScopedRedEyeAllocationFailure(const ScopedRedEyeAllocationFailure&) = delete;
    ScopedRedEyeAllocationFailure& operator=(const ScopedRedEyeAllocationFailure&) = delete;

    // Allocations counted since construction.
    int64_t Count() const;

  private:
    int64_t savedCountdown_;
    int64_t savedCount_;
};
