#include "stored_lut.h"

#include <utility>

int UnpackStoredLutTable(uint8_t* /*table*/) {
    // The library carries no packed base table yet: report a wrong block, so
    // that an instance starts from the identity table.
    return -1;
}

void SwapLutTableOrientation(uint8_t* table) {
    if (table == nullptr) return;
    for (int a = 0; a < kLutGrid; ++a) {
        for (int b = 0; b < kLutGrid; ++b) {
            // Each unordered pair {(a, b, c), (c, b, a)} once: c from a on.
            for (int c = a; c < kLutGrid; ++c) {
                uint8_t* p = table + ((a * kLutGrid + b) * kLutGrid + c) * 4;
                uint8_t* q = table + ((c * kLutGrid + b) * kLutGrid + a) * 4;
                if (p == q) {
                    std::swap(p[0], p[2]);
                } else {
                    const uint8_t p0 = p[0], p1 = p[1], p2 = p[2];
                    p[0] = q[2];
                    p[1] = q[1];
                    p[2] = q[0];
                    q[0] = p2;
                    q[1] = p1;
                    q[2] = p0;
                }
            }
        }
    }
}
