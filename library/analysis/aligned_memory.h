// 16-byte-aligned work buffers, so that the line kernels can run on 128-bit
// vectors, and the rounding of line widths to whole vector blocks.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>

constexpr size_t kVectorBytes = 16;

// Width rounded up to a multiple of 16 (0 stays 0; negative widths give 0).
inline int32_t RoundUpTo16(int64_t width) {
    if (width <= 0) return 0;
    const int64_t w = (width + 15) & ~int64_t{15};
    return w > INT32_MAX - 15 ? -1 : static_cast<int32_t>(w);
}

struct AlignedFree {
    void operator()(void* p) const { std::free(p); }
};

// Owned aligned block; null when empty or after a failed allocation.
template <class T>
using AlignedArray = std::unique_ptr<T[], AlignedFree>;

// Aligned allocation of `bytes` bytes (rounded up to whole vector blocks);
// null when it fails or when bytes is 0.  Never throws.
inline void* AllocateAligned(size_t bytes) {
    if (bytes == 0 || bytes > SIZE_MAX - kVectorBytes) return nullptr;
    const size_t rounded = (bytes + kVectorBytes - 1) & ~(kVectorBytes - 1);
    return std::aligned_alloc(kVectorBytes, rounded);
}

template <class T>
AlignedArray<T> MakeAlignedArray(size_t elements) {
    if (elements > SIZE_MAX / sizeof(T)) return AlignedArray<T>();
    return AlignedArray<T>(static_cast<T*>(AllocateAligned(elements * sizeof(T))));
}
