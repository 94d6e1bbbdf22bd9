/*
 * Tests the unpacking of stored lookup tables into the four-byte-per-point table. The cases are
 * the built-in base table, a Huffman-packed block built from chosen deltas, and faulty blocks.
 * Each case checks the returned status. It also checks that byte three of every point is kept and
 * that a rejected block leaves the whole table unchanged.
 */
#include "pipeline/stored_lut.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <vector>

#include "imageio/stored_data.h"
#include "pipeline/stored_base_lut.h"

namespace {

// The identity level of grid index n is 4n, capped at 255.
uint8_t Level(int n) { return uint8_t(n * 4 > 255 ? 255 : n * 4); }

// The unpacked table uses four bytes per grid point, while the packed deltas use three.
size_t At(int i, int j, int k) { return size_t((i * kLutGrid + j) * kLutGrid + k) * 4; }

std::vector<uint8_t> Packed(const std::vector<uint8_t>& deltas) {
    HuffmanCodec codec;
    uint8_t* blob = nullptr;
    const int32_t size = codec.Encode(&blob, deltas.data(), deltas.size());
    // A non-positive size from Encode gives an empty vector. The encoded blob is copied before it
    // is released with std::free.
    std::vector<uint8_t> out(blob, blob + (size > 0 ? size : 0));
    std::free(blob);
    return out;
}

TEST(StoredLut, BaseTableIsTheIdentityAndByteThreeStays) {
    std::vector<uint8_t> table(kLutBytes, 0xAB);
    ASSERT_EQ(UnpackStoredLutTable(table.data()), 0);
    for (int i = 0; i < kLutGrid; ++i) {
        for (int j = 0; j < kLutGrid; ++j) {
            for (int k = 0; k < kLutGrid; ++k) {
                const uint8_t* p = &table[At(i, j, k)];
                ASSERT_EQ(p[0], Level(i));
                ASSERT_EQ(p[1], Level(j));
                ASSERT_EQ(p[2], Level(k));
                ASSERT_EQ(p[3], 0xAB);
            }
        }
    }
    // The identity looks the same in both channel orientations.
    std::vector<uint8_t> swapped = table;
    SwapLutTableOrientation(swapped.data());
    EXPECT_EQ(swapped, table);
}

TEST(StoredLut, DeltasOf127GiveAnAllZeroTable) {
    // All deltas equal to the bias 127 mean no change along any axis from the start value 0, so
    // every colour byte should come out 0.
    const std::vector<uint8_t> block = Packed(std::vector<uint8_t>(kBaseLutPackedLength, 127));
    std::vector<uint8_t> table(kLutBytes, 0x11);
    ASSERT_EQ(UnpackLutBlock(table.data(), block.data(), block.size()), 0);
    for (size_t n = 0; n < table.size(); n += 4) {
        ASSERT_EQ(table[n] | table[n + 1] | table[n + 2], 0);
        ASSERT_EQ(table[n + 3], 0x11);
    }
}

TEST(StoredLut, FaultyBlocksLeaveTheTableUntouched) {
    std::vector<uint8_t> wrongMagic(kStoredBaseLut, kStoredBaseLut + kStoredBaseLutSize);
    // Changing byte 3 spoils the block's magic.
    wrongMagic[3] = 'X';
    std::vector<uint8_t> tooLong(kStoredBaseLut, kStoredBaseLut + kStoredBaseLutSize);
    const uint32_t announced = kBaseLutPackedLength + 1;
    // Bytes 4 to 7 announce the unpacked length. They are written in host byte order, so the test
    // assumes a little-endian host.
    std::memcpy(&tooLong[4], &announced, 4);  // little-endian host
    // Three deltas fewer is exactly one grid point missing from the stream.
    const std::vector<uint8_t> tooShort = Packed(std::vector<uint8_t>(kBaseLutPackedLength - 3, 127));
    // Keeping only the first half of the stored block cuts the packed data short.
    std::vector<uint8_t> truncated(kStoredBaseLut, kStoredBaseLut + kStoredBaseLutSize / 2);
    struct Row {
        const char* fault;
        const std::vector<uint8_t>* block;
        int expected;
    };
    const Row rows[] = {
        {"wrong magic", &wrongMagic, kStoredBadMagic},
        {"unpacked length 823876", &tooLong, kStoredTooLong},
        {"one grid point short", &tooShort, kStoredShortStream},
        {"block cut in half", &truncated, kStoredTruncated},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.fault);
        // Each row gets a fresh table filled with 0x5C, so any partial write shows up in the
        // comparison.
        std::vector<uint8_t> table(kLutBytes, 0x5C);
        EXPECT_EQ(UnpackLutBlock(table.data(), r.block->data(), r.block->size()), r.expected);
        EXPECT_EQ(table, std::vector<uint8_t>(kLutBytes, 0x5C));
    }
}

}  // namespace
