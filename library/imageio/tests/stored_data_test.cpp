/*
 * Tests of HuffmanCodec's block format. A block is a 16-byte header (magic "56TL", then
 * little-endian unpacked length, bit count and entry count), 8-byte code-table entries and a bit
 * stream packed from the top bit, padded to a multiple of 4. Encode fills the codec's table, seen
 * through Table, EntryCount and BitCount, and returns a heap block. The static Decode checks a
 * block against an output capacity and returns the length or a negative kStored code. The tests
 * cover round trips, exact layouts for worked inputs, hand-built hostile blocks, every truncation
 * and random bit flips.
 */
#include "imageio/stored_data.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <random>
#include <string>
#include <vector>

namespace {

// Owns the block Encode allocates and releases it with std::free; size holds Encode's return
// value.
struct Blob {
    uint8_t* data = nullptr;
    int32_t size = 0;
    ~Blob() { std::free(data); }
};

// The same seed gives the same bytes; each byte is the low 8 bits of one mt19937 output.
std::vector<uint8_t> RandomBytes(size_t n, uint32_t seed) {
    std::mt19937 rng(seed);
    std::vector<uint8_t> v(n);
    for (auto& b : v) b = uint8_t(rng());
    return v;
}

class StoredDataRoundTrip : public ::testing::TestWithParam<size_t> {};

TEST_P(StoredDataRoundTrip, RandomBytesComeBackExactly) {
    const std::vector<uint8_t> input = RandomBytes(GetParam(), uint32_t(GetParam()) + 7u);
    HuffmanCodec codec;
    Blob blob;
    blob.size = codec.Encode(&blob.data, input.data(), input.size());
    // Even empty input must yield a non-empty block, since the header alone is 16 bytes.
    ASSERT_GT(blob.size, 0);
    EXPECT_EQ(blob.size % 4, 0);
    // The table must be sorted by nondecreasing code length.
    for (uint32_t i = 1; i < codec.EntryCount(); ++i) {
        EXPECT_LE(codec.Table()[i - 1].length, codec.Table()[i].length);
    }
    // One spare 0xEE byte acts as a sentinel: Decode gets the larger capacity but must stop at the
    // unpacked length.
    std::vector<uint8_t> output(input.size() + 1, 0xEE);
    ASSERT_EQ(HuffmanCodec::Decode(output.data(), output.size(), blob.data, size_t(blob.size)),
              int32_t(input.size()));
    EXPECT_TRUE(std::equal(input.begin(), input.end(), output.begin()));
    EXPECT_EQ(output.back(), 0xEE) << "decoder wrote past the unpacked length";
}

INSTANTIATE_TEST_SUITE_P(Sizes, StoredDataRoundTrip, ::testing::Values(0u, 1u, 3u, 1u << 20));

TEST(StoredData, ThreeByteExampleHasTheDocumentedBlock) {
    const uint8_t input[] = {1, 1, 2};
    HuffmanCodec codec;
    Blob blob;
    blob.size = codec.Encode(&blob.data, input, 3);
    // 16 header bytes, two 8-byte entries and one stream byte make 33, padded up to 36.
    ASSERT_EQ(blob.size, 36);
    ASSERT_EQ(codec.EntryCount(), 2u);
    EXPECT_EQ(codec.BitCount(), 3u);
    // Magic, then n = 3, bit count 3 and entry count 2, each little-endian.
    const uint8_t header[16] = {'5', '6', 'T', 'L', 3, 0, 0, 0, 3, 0, 0, 0, 2, 0, 0, 0};
    EXPECT_EQ(std::memcmp(blob.data, header, 16), 0);
    // Byte value 2 (the rarer one) gets code 0, byte value 1 code 1.
    const uint8_t* e = blob.data + 16;
    // Each entry holds a 4-byte little-endian code, the length at +4 and the value at +5, then two
    // reserved bytes.
    EXPECT_EQ(e[0], 0);
    EXPECT_EQ(e[4], 1);
    EXPECT_EQ(e[5], 2);
    EXPECT_EQ(e[8], 1);
    EXPECT_EQ(e[12], 1);
    EXPECT_EQ(e[13], 1);
    // Input 1, 1, 2 becomes bits 1, 1, 0, packed from the top bit: 1100 0000 = 0xC0.
    EXPECT_EQ(blob.data[32], 0xC0);
    uint8_t out[3] = {};
    EXPECT_EQ(HuffmanCodec::Decode(out, 3, blob.data, 36), 3);
    EXPECT_EQ(std::memcmp(out, input, 3), 0);
}

TEST(StoredData, EqualCountsGiveTheLargerValueCodeZero) {
    const uint8_t input[] = {9, 5};
    HuffmanCodec codec;
    Blob blob;
    blob.size = codec.Encode(&blob.data, input, 2);
    ASSERT_GT(blob.size, 0);
    ASSERT_EQ(codec.EntryCount(), 2u);
    for (uint32_t i = 0; i < 2; ++i) {
        const HuffmanCodeEntry& e = codec.Table()[i];
        EXPECT_EQ(e.length, 1);
        // With one occurrence each, the tie goes to the larger byte, 9, which takes code 0.
        EXPECT_EQ(e.code, e.value == 9 ? 0u : 1u);
    }
}

TEST(StoredData, SingleByteValueIsStoredAsOneEmptyCode) {
    const std::vector<uint8_t> input(1000, 0x5A);
    HuffmanCodec codec;
    Blob blob;
    blob.size = codec.Encode(&blob.data, input.data(), input.size());
    // A single value needs one entry with an empty code and no stream: 16 + 8 = 24 bytes, already
    // a multiple of 4.
    ASSERT_EQ(blob.size, 24);
    EXPECT_EQ(codec.BitCount(), 0u);
    std::vector<uint8_t> out(input.size());
    ASSERT_EQ(HuffmanCodec::Decode(out.data(), out.size(), blob.data, 24), 1000);
    EXPECT_EQ(out, input);
}

// A block written field by field, for hostile input.
struct RawEntry {
    uint32_t code;
    uint8_t length;
    uint8_t value;
};

// entryCount is written as given, apart from entries.size(), so header and table can be made to
// disagree.
std::vector<uint8_t> MakeBlock(const char* magic, uint32_t n, uint32_t bits, uint32_t entryCount,
                               const std::vector<RawEntry>& entries, const std::vector<uint8_t>& stream) {
    std::vector<uint8_t> b(16);
    std::memcpy(b.data(), magic, 4);
    auto put = [&](size_t at, uint32_t v) {
        for (int i = 0; i < 4; ++i) b[at + i] = uint8_t(v >> (8 * i));
    };
    put(4, n);
    put(8, bits);
    put(12, entryCount);
    for (const RawEntry& e : entries) {
        const size_t at = b.size();
        b.resize(at + 8, 0xAB);  // reserved bytes carry arbitrary values
        put(at, e.code);
        b[at + 4] = e.length;
        b[at + 5] = e.value;
    }
    b.insert(b.end(), stream.begin(), stream.end());
    return b;
}

struct HostileBlock {
    const char* fault;
    std::vector<uint8_t> block;
    size_t capacity;
    int32_t expected;
};

std::vector<HostileBlock> HostileBlocks() {
    const std::vector<RawEntry> twoCodes = {{0, 1, 2}, {1, 1, 1}};
    const std::vector<RawEntry> threeCodes = {{0, 1, 7}, {2, 2, 8}, {3, 2, 9}};
    // twoCodes is the worked table (2 → 0, 1 → 1); 0xC0 with 3 bits decodes to 1, 1, 2. Against
    // that, n = 2 overruns, n = 4 runs short, 9 bits need two stream bytes but get one, and 5
    // entries need 56 bytes before the stream while the block has 33. Counts above 256 are a bad
    // table even where the table is also cut short. threeCodes is 0, 10, 11; 0x60 with 2 bits
    // reads 0, then ends inside a 2-bit code.
    std::vector<HostileBlock> rows = {
        {"magic is not 56TL", MakeBlock("56TM", 3, 3, 2, twoCodes, {0xC0}), 3, kStoredBadMagic},
        {"unpacked length above the capacity", MakeBlock("56TL", 4, 3, 2, twoCodes, {0xC0}), 3,
         kStoredTooLong},
        {"block shorter than its header", {'5', '6', 'T', 'L', 3, 0, 0}, 3, kStoredTruncated},
        {"code table cut short", MakeBlock("56TL", 3, 3, 5, twoCodes, {0xC0}), 3, kStoredTruncated},
        {"bit stream shorter than its bit count", MakeBlock("56TL", 3, 9, 2, twoCodes, {0xC0}), 3,
         kStoredTruncated},
        {"huge entry count", MakeBlock("56TL", 3, 3, 0xFFFFFFF0u, twoCodes, {0xC0}), 3, kStoredBadCodeTable},
        {"more than 256 entries", MakeBlock("56TL", 3, 3, 257, twoCodes, {0xC0}), 3, kStoredBadCodeTable},
        {"data but no entries", MakeBlock("56TL", 3, 0, 0, {}, {}), 3, kStoredBadCodeTable},
        {"code wider than its length", MakeBlock("56TL", 3, 3, 2, {{0, 1, 2}, {3, 1, 1}}, {0xC0}), 3,
         kStoredBadCodeTable},
        {"code length above 32", MakeBlock("56TL", 3, 3, 2, {{0, 33, 2}, {1, 1, 1}}, {0xC0}), 3,
         kStoredBadCodeTable},
        {"two entries with the same code", MakeBlock("56TL", 3, 3, 2, {{0, 1, 2}, {0, 1, 1}}, {0xC0}), 3,
         kStoredBadCodeTable},
        {"code running through a shorter code", MakeBlock("56TL", 3, 3, 2, {{0, 1, 2}, {1, 2, 1}}, {0xC0}), 3,
         kStoredBadCodeTable},
        {"shorter code after a longer one", MakeBlock("56TL", 3, 3, 2, {{1, 2, 1}, {0, 1, 2}}, {0xC0}), 3,
         kStoredBadCodeTable},
        {"incomplete prefix code", MakeBlock("56TL", 3, 3, 2, {{0, 1, 2}, {2, 2, 1}}, {0xC0}), 3,
         kStoredBadCodeTable},
        {"single code of length 1", MakeBlock("56TL", 3, 3, 1, {{0, 1, 2}}, {0x00}), 3, kStoredBadCodeTable},
        {"empty code beside another", MakeBlock("56TL", 3, 3, 2, {{0, 0, 2}, {1, 1, 1}}, {0xC0}), 3,
         kStoredBadCodeTable},
        {"empty code with stream bits", MakeBlock("56TL", 3, 3, 1, {{0, 0, 2}}, {0x00}), 3,
         kStoredBadCodeTable},
        {"stream decodes to more than n bytes", MakeBlock("56TL", 2, 3, 2, twoCodes, {0xC0}), 8,
         kStoredOverrun},
        {"stream decodes to fewer than n bytes", MakeBlock("56TL", 4, 3, 2, twoCodes, {0xC0}), 8,
         kStoredShortStream},
        {"stream ends inside a code", MakeBlock("56TL", 2, 2, 3, threeCodes, {0x60}), 8, kStoredShortStream},
        {"empty data with a bit count", MakeBlock("56TL", 0, 8, 0, {}, {0x00}), 8, kStoredBadCodeTable},
    };
    return rows;
}

TEST(StoredData, HostileBlocksAreRefused) {
    for (const HostileBlock& row : HostileBlocks()) {
        SCOPED_TRACE(row.fault);
        // Copy into an exactly sized heap buffer so a read past it trips ASan.
        std::vector<uint8_t> block(row.block);
        std::vector<uint8_t> out(row.capacity, 0x11);
        EXPECT_EQ(HuffmanCodec::Decode(out.data(), out.size(), block.data(), block.size()), row.expected);
        // Magic and capacity faults must be refused before any output byte is written; for the
        // other rows, partial output is left unchecked.
        if (row.expected == kStoredBadMagic || row.expected == kStoredTooLong) {
            EXPECT_EQ(out, std::vector<uint8_t>(row.capacity, 0x11)) << "output touched";
        }
    }
}

TEST(StoredData, EveryTruncationOfAValidBlockIsRefused) {
    const std::vector<uint8_t> input = RandomBytes(300, 3);
    HuffmanCodec codec;
    Blob blob;
    blob.size = codec.Encode(&blob.data, input.data(), input.size());
    ASSERT_GT(blob.size, 0);
    // used covers the header, the table and the stream bytes, but not the padding to 4. Every cut
    // inside it, starting with the empty block at cut 0, must fail.
    const size_t used = 16 + 8 * codec.EntryCount() + (codec.BitCount() + 7) / 8;
    std::vector<uint8_t> out(input.size());
    for (size_t cut = 0; cut < used; ++cut) {
        std::vector<uint8_t> part(blob.data, blob.data + cut);
        EXPECT_LT(HuffmanCodec::Decode(out.data(), out.size(), part.data(), part.size()), 0) << cut;
    }
}

TEST(StoredData, FlippedBitsNeverReachOutsideTheBuffers) {
    const std::vector<uint8_t> input = RandomBytes(200, 11);
    HuffmanCodec codec;
    Blob blob;
    blob.size = codec.Encode(&blob.data, input.data(), input.size());
    ASSERT_GT(blob.size, 0);
    std::mt19937 rng(5);
    std::vector<uint8_t> out(input.size());
    for (int round = 0; round < 2000; ++round) {
        std::vector<uint8_t> damaged(blob.data, blob.data + blob.size);
        // Offsets start at 4, so the magic stays intact and flips reach the length and count
        // fields, the table and the stream.
        const size_t at = 4 + rng() % (damaged.size() - 4);
        damaged[at] ^= uint8_t(1u << (rng() % 8));
        const int32_t r = HuffmanCodec::Decode(out.data(), out.size(), damaged.data(), damaged.size());
        // A flip that leaves a valid block, such as one in a reserved byte, returns the full
        // length; anything else must come back negative.
        EXPECT_TRUE(r < 0 || r == int32_t(input.size())) << r;
    }
}

}  // namespace
