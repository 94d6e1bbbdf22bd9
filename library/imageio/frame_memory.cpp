#include "frame_memory.h"

#include <sys/mman.h>

#include <cstdint>
#include <cstdlib>

void* AllocateFrame(size_t bytes) {
    void* block = std::calloc(bytes != 0 ? bytes : 1, 1);
    if (block == nullptr || bytes < kHugePageFrameBytes) return block;
    // The whole 2 MiB stretches within the block; advice only, so a kernel
    // without huge pages leaves the block as any other.
    const uintptr_t start = reinterpret_cast<uintptr_t>(block);
    const uintptr_t first = (start + kHugePageBytes - 1) & ~uintptr_t(kHugePageBytes - 1);
    const uintptr_t end = (start + bytes) & ~uintptr_t(kHugePageBytes - 1);
    if (end > first) madvise(reinterpret_cast<void*>(first), size_t(end - first), MADV_HUGEPAGE);
    return block;
}
