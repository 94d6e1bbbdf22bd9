// Frame-sized pixel buffers. A fresh block is backed by the kernel page by
// page when it is first touched, and each 4 KiB page costs a fault: a 12 MP
// frame touches some 9,000 of them, which on virtual machines takes longer
// than decoding it. For a block of at least kHugePageFrameBytes the kernel
// is therefore asked to back the whole 2 MiB stretches inside it with huge
// pages (where transparent huge pages are enabled for such requests). The
// block is otherwise calloc's: zero, backed only where it is touched (a
// hostile header that asks for a large frame costs no memory until the
// pixels arrive), and released with std::free, so whoever owns it (the
// caller of the decode export, for its pixels) frees it as before.
#pragma once

#include <cstddef>

constexpr size_t kHugePageBytes = size_t{2} << 20;
constexpr size_t kHugePageFrameBytes = size_t{4} << 20;

// `bytes` zeroed bytes, like calloc; null when the allocation fails. A
// request of 0 bytes gets a one-byte block.
void* AllocateFrame(size_t bytes);
