// Frame-sized pixel buffers. A fresh block is backed by the kernel page by
// page when it is first touched, and each 4 KiB page costs a fault: a 12 MP
// frame touches some 9,000 of them, which on virtual machines takes longer
// than decoding it. A block of at least kHugePageFrameBytes is therefore put
// on 2 MiB boundaries and the kernel is asked to back it with huge pages
// (where transparent huge pages are enabled for such requests). Blocks are
// released with std::free like any malloc'ed one, so whoever owns them (the
// caller of the decode export, for its pixels) frees them as before.
#pragma once

#include <cstddef>

constexpr size_t kHugePageBytes = size_t{2} << 20;
constexpr size_t kHugePageFrameBytes = size_t{4} << 20;

// `bytes` zeroed bytes, like calloc; null when the allocation fails. A
// request of 0 bytes gets a one-byte block.
void* AllocateFrame(size_t bytes);
