// Colour lookup tables for the tests of the table operations and their
// application.
#pragma once

#include <cstdint>
#include <random>
#include <vector>

#include "pipeline/enhance_core.h"
#include "pipeline/stored_lut.h"

// The identity table: point (i, j, k) = (min(4i, 255), min(4j, 255), min(4k, 255), 0).
inline std::vector<uint8_t> IdentityTable() {
    std::vector<uint8_t> t(kLutBytes, 0);
    for (int i = 0; i < kLutGrid; ++i)
        for (int j = 0; j < kLutGrid; ++j)
            for (int k = 0; k < kLutGrid; ++k) {
                uint8_t* p = CAE_EnhanceCore::LutAt(t.data(), i, j, k);
                p[0] = static_cast<uint8_t>(i * 4 > 255 ? 255 : i * 4);
                p[1] = static_cast<uint8_t>(j * 4 > 255 ? 255 : j * 4);
                p[2] = static_cast<uint8_t>(k * 4 > 255 ? 255 : k * 4);
            }
    return t;
}

// Every byte random, the spare byte too.
inline std::vector<uint8_t> RandomTable(uint32_t seed) {
    std::mt19937 rng(seed);
    std::vector<uint8_t> t(kLutBytes);
    for (auto& b : t) b = static_cast<uint8_t>(rng());
    return t;
}

inline const uint8_t* PointOf(const std::vector<uint8_t>& t, int i, int j, int k) {
    return CAE_EnhanceCore::LutAt(t.data(), i, j, k);
}
