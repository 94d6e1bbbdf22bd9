#include "frame_memory.h"

#include <sys/mman.h>

#include <cstdlib>
#include <cstring>

void* AllocateFrame(size_t bytes) {
    if (bytes < kHugePageFrameBytes) return std::calloc(bytes != 0 ? bytes : 1, 1);
    void* block = nullptr;
    if (posix_memalign(&block, kHugePageBytes, bytes) != 0) return nullptr;
    // Advice only: without huge pages the block works as any other.
    madvise(block, bytes & ~(kHugePageBytes - 1), MADV_HUGEPAGE);
    std::memset(block, 0, bytes);
    return block;
}
