// Random lines for comparing the scalar and vector forms of the line kernels.
#pragma once

#include <cstdint>
#include <random>
#include <vector>

#include "analysis/kernel_path.h"

// Widths around and between vector blocks, so that tails of every length
// and lines shorter than one block are exercised.
inline const std::vector<int32_t>& KernelTestWidths() {
    static const std::vector<int32_t> widths = {1, 7, 15, 16, 17, 31, 32, 33, 47, 64, 100, 127, 1000, 1023};
    return widths;
}

// Byte offsets that start a line off the 16-byte grid.
inline const std::vector<int>& KernelTestOffsets() {
    static const std::vector<int> offsets = {0, 1, 3, 15};
    return offsets;
}

inline std::vector<uint8_t> RandomBytes(std::mt19937& rng, size_t n) {
    std::vector<uint8_t> v(n);
    for (auto& b : v) b = static_cast<uint8_t>(rng());
    return v;
}

// The vector forms this processor runs, each to be compared with the scalar
// reference: the 128-bit form, and the 256-bit form when it has AVX2.
struct NamedKernelPath {
    const char* name;
    KernelPath path;
};

inline std::vector<NamedKernelPath> VectorKernelPaths() {
    std::vector<NamedKernelPath> paths = {{"vector128", KernelPath::Vector}};
    if (CpuHasAvx2()) paths.push_back({"vector256", KernelPath::Wide});
    return paths;
}
