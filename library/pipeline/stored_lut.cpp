#include "pipeline/stored_lut.h"

#include <memory>
#include <new>
#include <utility>

#include "imageio/stored_data.h"
#include "pipeline/stored_base_lut.h"

int UnpackLutBlock(uint8_t* table, const uint8_t* blob, size_t blobSize) {
    if (table == nullptr) return kStoredTruncated;
    std::unique_ptr<uint8_t[]> deltas(new (std::nothrow) uint8_t[kBaseLutPackedLength]);
    if (!deltas) return kStoredTruncated;
    const int32_t length = HuffmanCodec::Decode(deltas.get(), kBaseLutPackedLength, blob, blobSize);
    if (length < 0) return length;
    // Every grid point needs its triple; a shorter block is corrupt.
    if (uint32_t(length) != kBaseLutPackedLength) return kStoredShortStream;

    // Undo the per-axis delta coding: each channel against its predecessor
    // along its own axis, offset 127, modulo 256. Byte 3 stays as it was.
    const uint8_t* d = deltas.get();
    for (int i = 0; i < kLutGrid; ++i) {
        for (int j = 0; j < kLutGrid; ++j) {
            for (int k = 0; k < kLutGrid; ++k, d += 3) {
                uint8_t* p = table + ((i * kLutGrid + j) * kLutGrid + k) * 4;
                const uint8_t b0 = i > 0 ? p[-kLutGrid * kLutGrid * 4] : 0;
                const uint8_t b1 = j > 0 ? p[-kLutGrid * 4 + 1] : 0;
                const uint8_t b2 = k > 0 ? p[-4 + 2] : 0;
                p[0] = uint8_t(d[0] - 127 + b0);
                p[1] = uint8_t(d[1] - 127 + b1);
                p[2] = uint8_t(d[2] - 127 + b2);
            }
        }
    }
    return 0;
}

int UnpackStoredLutTable(uint8_t* table) { return UnpackLutBlock(table, kStoredBaseLut, kStoredBaseLutSize); }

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
