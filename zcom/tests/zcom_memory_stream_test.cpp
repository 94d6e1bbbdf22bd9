// ZcomMemoryStream: block growth, reads past the end, length rules, the
// length-prefixed copy from another stream and the typed writers' bytes.
#include <gtest/gtest.h>

#include <vector>

#include "stream_bytes.h"
#include "zcom_memory_stream.h"

namespace {

using zcom_test::Bytes;
using zcom_test::BytesOf;
using zcom_test::Fill;

// One growth case: the bytes written and reserved on a stream with blocks of 2048, and the
// capacity expected afterwards.
struct GrowthRow {
    const char* name;
    uint32_t write;    // bytes written to a fresh stream of block 2048
    uint32_t reserve;  // then Reserve (0: none)
    uint32_t capacity;
};

class ZcomMemoryStreamGrowth : public testing::TestWithParam<GrowthRow> {};

// Capacity grows in whole blocks. Writing 2049 bytes takes two blocks (4096). Reserve always ends
// above the amount asked for: 4096 and 5000 both give 6144, and 1000 gives 2048.
TEST_P(ZcomMemoryStreamGrowth, EndsStrictlyAboveTheNeed) {
    ZcomMemoryStream s(2048);
    std::vector<uint8_t> data(GetParam().write, 0x5A);
    EXPECT_TRUE(s.Write(data.data(), uint32_t(data.size())));
    // A reserve of 0 in a row means no Reserve call.
    if (GetParam().reserve != 0) {
        EXPECT_TRUE(s.Reserve(GetParam().reserve));
    }
    EXPECT_EQ(s.GetCapacity(), GetParam().capacity);
    EXPECT_EQ(s.GetLength(), GetParam().write);
}

INSTANTIATE_TEST_SUITE_P(Table, ZcomMemoryStreamGrowth,
                         testing::Values(GrowthRow{"fresh", 0, 0, 2048},
                                         GrowthRow{"full_block", 2048, 0, 2048},
                                         GrowthRow{"one_more_byte", 2049, 0, 4096},
                                         GrowthRow{"reserve_multiple_of_block", 0, 4096, 6144},
                                         GrowthRow{"reserve_within", 0, 1000, 2048},
                                         GrowthRow{"reserve_between", 0, 5000, 6144}),
                         [](const testing::TestParamInfo<GrowthRow>& info) { return info.param.name; });

// With 3 bytes stored, the first 2-byte read leaves 1. The second read asks for 2, fails and
// leaves the position at 2. A later SetError does not replace the first error.
TEST(ZcomMemoryStream, ReadPastTheEndSetsErrorOneAndKeepsPosition) {
    ZcomMemoryStream s(16);
    Fill(s, {1, 2, 3});
    uint8_t out[4] = {};
    EXPECT_TRUE(s.Read(out, 2));
    EXPECT_FALSE(s.Read(out, 2));
    EXPECT_EQ(s.GetError(), ZCOM_ERROR_NOT_CONNECTED);
    EXPECT_EQ(s.GetReadPosition(), 2u);
    s.SetError(ZCOM_ERROR_COMMUNICATION);  // the first error stays
    EXPECT_EQ(s.GetError(), ZCOM_ERROR_NOT_CONNECTED);
    EXPECT_EQ(s.BytesLeft(), 1);
}

// SetLength accepts only a length below the capacity. Clear keeps the capacity. Asking GetBuffer
// for 100 bytes grows it to two blocks of 64 (128). EnsureFree(129) with nothing stored needs a
// third block (192).
TEST(ZcomMemoryStream, SetLengthOnlyBelowCapacity) {
    ZcomMemoryStream s(64);
    EXPECT_FALSE(s.SetLength(64));
    EXPECT_TRUE(s.SetLength(63));
    EXPECT_EQ(s.GetLength(), 63u);
    s.Clear();
    EXPECT_EQ(s.GetLength(), 0u);
    EXPECT_EQ(s.GetCapacity(), 64u);
    EXPECT_NE(s.GetBuffer(100), nullptr);
    EXPECT_EQ(s.GetCapacity(), 128u);
    EXPECT_TRUE(s.EnsureFree(129));
    EXPECT_EQ(s.GetCapacity(), 192u);
}

// Swap exchanges the contents and the capacity, but each stream keeps its own block size, so a
// ends up with block 16 and capacity 32.
TEST(ZcomMemoryStream, SwapKeepsBlockSizes) {
    ZcomMemoryStream a(16), b(32);
    Fill(a, {1, 2, 3});
    a.Swap(b);
    EXPECT_EQ(b.GetLength(), 3u);
    EXPECT_EQ(a.GetLength(), 0u);
    EXPECT_EQ(a.GetBlockSize(), 16u);
    EXPECT_EQ(a.GetCapacity(), 32u);
}

// Each value is written low byte first: short 0x0203 as 03 02, float 1.0f as 00 00 80 3F, and
// double -2.0 as seven zero bytes then C0.
TEST(ZcomMemoryStream, TypedWritersAreLittleEndian) {
    ZcomMemoryStream s;
    s << char(1) << short(0x0203) << int(0x04050607) << int64_t(0x08090A0B0C0D0E0FLL);
    s.WriteFloat(1.0f);
    s.WriteDouble(-2.0);
    EXPECT_EQ(BytesOf(s),
              (Bytes{0x01, 0x03, 0x02, 0x07, 0x06, 0x05, 0x04, 0x0F, 0x0E, 0x0D, 0x0C, 0x0B, 0x0A, 0x09,
                     0x08, 0x00, 0x00, 0x80, 0x3F, 0,    0,    0,    0,    0,    0,    0,    0xC0}));
    char c = 0;
    short sh = 0;
    int i = 0;
    int64_t l = 0;
    // Only the first 15 bytes (the char, short, int and int64) are read back; the float and double
    // stay unread.
    s >> c >> sh >> i >> l;
    EXPECT_EQ(c, 1);
    EXPECT_EQ(sh, 0x0203);
    EXPECT_EQ(i, 0x04050607);
    EXPECT_EQ(l, 0x08090A0B0C0D0E0FLL);
    EXPECT_TRUE(s.IsOk());
}

// A pointer always takes 8 bytes and reads back as the same address.
TEST(ZcomMemoryStream, PointerTravelsAsEightBytes) {
    ZcomMemoryStream s;
    int anchor = 0;
    EXPECT_TRUE(s.WritePointer(&anchor));
    EXPECT_EQ(s.GetLength(), 8u);
    EXPECT_EQ(s.ReadPointer(), &anchor);
}

// One ReadFrom case: the source's bytes, whether the copy must succeed, and the target's contents
// if it does.
struct ReadFromRow {
    const char* name;
    Bytes source;
    bool ok;
    Bytes contents;
};

class ZcomMemoryStreamReadFrom : public testing::TestWithParam<ReadFromRow> {};

// The target starts with {9, 9}; on success those bytes are replaced, not added to, and its read
// position is back at 0. On failure, the error is set on the source.
TEST_P(ZcomMemoryStreamReadFrom, CopiesOrRefuses) {
    ZcomMemoryStream source, target(8);
    Fill(source, GetParam().source);
    Fill(target, {9, 9});
    EXPECT_EQ(target.ReadFrom(source), GetParam().ok);
    if (GetParam().ok) {
        EXPECT_EQ(BytesOf(target), GetParam().contents);
        EXPECT_EQ(target.GetReadPosition(), 0u);
    } else {
        EXPECT_EQ(source.GetError(), ZCOM_ERROR_NOT_CONNECTED);
    }
}

// The source starts with a 4-byte little-endian count. A count of 3 copies 7, 8, 9 and leaves 10.
// A count of 5 with one byte of data fails. 0xFFFFFFFF read as a negative count fails, and so does
// 0x10000000 (268,435,456).
INSTANTIATE_TEST_SUITE_P(
    Table, ZcomMemoryStreamReadFrom,
    testing::Values(ReadFromRow{"three_bytes", {3, 0, 0, 0, 7, 8, 9, 10}, true, {7, 8, 9}},
                    ReadFromRow{"empty", {0, 0, 0, 0}, true, {}},
                    ReadFromRow{"count_past_data", {5, 0, 0, 0, 1}, false, {}},
                    ReadFromRow{"negative_count", {0xFF, 0xFF, 0xFF, 0xFF}, false, {}},
                    ReadFromRow{"count_above_cap", {0, 0, 0, 0x10}, false, {}}),
    [](const testing::TestParamInfo<ReadFromRow>& info) { return info.param.name; });

}  // namespace
