/*
 * Checks ExifTagStore, which parses a TIFF-structured block into tag records and answers typed
 * getters with kExifOk, kExifAbsent or kExifWrongType. Most cases run once per byte order through
 * the parameterised fixture. The fixture builds blocks with ExifBuilder, whose Build takes the
 * IFD0 entries, the EXIF sub-directory entries, the IFD1 entries and an optional flag that makes
 * the links point to themselves. The getters convert between numeric types. Parsing must stop on
 * loops, deep chains, overlapping directories and values outside the block, and every read must
 * stay inside the block.
 */
#include "imageio/exif_tag_store.h"

#include <gtest/gtest.h>

#include <memory>

#include "imageio/tests/image_fixtures.h"

namespace {

using fixtures::Bytes;
using fixtures::ExifBuilder;

// The parameter picks the byte order: false builds little-endian blocks, true big-endian ones.
class ExifStoreTest : public ::testing::TestWithParam<bool> {
  protected:
    ExifBuilder b{GetParam()};
    ExifTagStore store;
    Bytes block;
    // Keeps its own copy in block so the bytes outlive the call, since GetExifText hands back
    // pointers into the parsed bytes.
    void Parse(const Bytes& data) {
        block = data;
        ASSERT_TRUE(store.ParseTiffBlock(block.data(), uint32_t(block.size())));
    }
};

TEST_P(ExifStoreTest, ReadsValuesInTheBlocksByteOrder) {
    // Build's three lists are IFD0, the EXIF sub-directory and IFD1; here every entry sits in
    // IFD0.
    Parse(b.Build({b.Short(37385, 0x19), b.Rat(33434, 1, 250), b.SRat(37377, -7, 1), b.Rat(33437, 5, 0),
                   b.Shorts(34855, {400, 800, 1600}), b.Short(274, 40000)},
                  {}, {}));
    int16_t s = 0;
    EXPECT_EQ(store.GetExifSShort(37385, s), kExifOk);
    // 0x19 is 25.
    EXPECT_EQ(s, 25);
    double d = 0;
    EXPECT_EQ(store.GetExifDouble(33434, d), kExifOk);
    // The RATIONAL 1/250 gives 0.004.
    EXPECT_DOUBLE_EQ(d, 0.004);
    EXPECT_EQ(store.GetExifDouble(37377, d), kExifOk);
    EXPECT_DOUBLE_EQ(d, -7.0);
    EXPECT_EQ(store.GetExifDouble(33437, d), kExifOk);
    // A zero denominator yields 0 and kExifOk rather than a failure.
    EXPECT_DOUBLE_EQ(d, 0.0) << "denominator 0";
    EXPECT_EQ(store.GetExifSShort(34855, s), kExifOk);
    EXPECT_EQ(s, 400) << "first of three values";
    EXPECT_EQ(store.GetExifSShort(274, s), kExifOk);
    // 40000 read as signed becomes 40000 - 65536 = -25536.
    EXPECT_EQ(s, int16_t(40000 - 65536)) << "SHORT above 32767 wraps";
    uint16_t u = 0;
    EXPECT_EQ(store.GetExifShort(274, u), kExifOk);
    EXPECT_EQ(u, 40000);
    uint32_t l = 0;
    EXPECT_EQ(store.GetExifLong(37385, l), kExifOk) << "SHORT through the number conversion";
    EXPECT_EQ(l, 25u);
    int32_t sl = 0;
    EXPECT_EQ(store.GetExifSLong(37377, sl), kExifOk);
    EXPECT_EQ(sl, -7);
    float f = 0;
    EXPECT_EQ(store.GetExifFloat(33434, f), kExifOk);
    EXPECT_FLOAT_EQ(f, 0.004f);
}

TEST_P(ExifStoreTest, AbsentAndUnconvertibleValues) {
    Parse(b.Build({b.Ascii(33437, "f/2.8"), b.Short(37385, 1)}, {}, {}));
    double d = 0;
    EXPECT_EQ(store.GetExifDouble(33437, d), kExifWrongType) << "ASCII is not a number";
    EXPECT_EQ(store.GetExifDouble(1, d), kExifAbsent);
    const char* text = nullptr;
    int32_t length = 0;
    EXPECT_EQ(store.GetExifText(33437, text, length), kExifOk);
    // length counts the terminating NUL: "f/2.8" has 5 characters, so length is 6.
    EXPECT_EQ(std::string(text, size_t(length - 1)), "f/2.8");
    EXPECT_EQ(store.GetExifText(37385, text, length), kExifWrongType);
    const uint8_t* raw = nullptr;
    // Raw access ignores the type; one SHORT is 2 bytes.
    EXPECT_EQ(store.GetExifRaw(37385, raw, length), kExifOk);
    EXPECT_EQ(length, 2);
}

TEST_P(ExifStoreTest, MainImageWinsOverTheThumbnail) {
    // Tag 282 is in both IFD0 and IFD1, 283 only in IFD1, and 37385 only in the EXIF
    // sub-directory.
    Parse(b.Build({b.Rat(282, 300, 1)}, {b.Short(37385, 9)}, {b.Rat(282, 72, 1), b.Rat(283, 72, 1)}));
    double d = 0;
    EXPECT_EQ(store.GetExifDouble(282, d), kExifOk);
    EXPECT_DOUBLE_EQ(d, 300.0) << "IFD0 over IFD1";
    EXPECT_EQ(store.GetExifDouble(283, d), kExifOk);
    EXPECT_DOUBLE_EQ(d, 72.0) << "only the thumbnail has it";
    int16_t s = 0;
    EXPECT_EQ(store.GetExifSShort(37385, s), kExifOk);
    EXPECT_EQ(s, 9) << "from the EXIF sub-directory";
}

TEST_P(ExifStoreTest, ValueOutsideTheBlockCutsTheDirectoryButNotTheChain) {
    Bytes data =
        b.Build({b.Short(37385, 1), b.Rat(33434, 1, 100), b.Short(37384, 4)}, {}, {b.Short(41994, 2)});
    // Point the rational's value offset beyond the block (entry 1, value field
    // at 8 + 2 + 12 + 8).
    Bytes far = b.U32(uint32_t(data.size()) - 4);
    // The 8-byte header, the 2-byte entry count, the 12-byte first entry and the 8 bytes of tag,
    // type and count reach the second entry's value field. Its new offset lies 4 bytes before the
    // end, so the 8-byte RATIONAL would run 4 bytes past the block.
    std::copy(far.begin(), far.end(), data.begin() + 8 + 2 + 12 + 8);
    Parse(data);
    int16_t s = 0;
    double d = 0;
    EXPECT_EQ(store.GetExifSShort(37385, s), kExifOk);
    EXPECT_EQ(store.GetExifDouble(33434, d), kExifAbsent);
    EXPECT_EQ(store.GetExifSShort(37384, s), kExifAbsent) << "rest of the directory skipped";
    EXPECT_EQ(store.GetExifSShort(41994, s), kExifOk) << "next directory still parsed";
}

TEST_P(ExifStoreTest, SelfReferencingLinksEnd) {
    // With the fourth argument set, IFD0 and the EXIF directory link to themselves; a record count
    // below 10 shows that parsing stopped instead of re-reading them.
    Parse(b.Build({b.Short(274, 6)}, {b.Short(37385, 1)}, {}, true));
    int16_t s = 0;
    EXPECT_EQ(store.GetExifSShort(274, s), kExifOk);
    EXPECT_EQ(s, 6);
    EXPECT_LT(store.RecordCount(), 10u);
}

TEST_P(ExifStoreTest, EveryTruncationStaysInsideTheBlock) {
    Bytes full = b.Build({b.Short(274, 1), b.Ascii(305, "some software text"), b.Rat(282, 1, 2)},
                         {b.Rat(33434, 1, 60), b.Shorts(34855, {100, 200, 300})}, {b.Short(259, 6)});
    // Covers every length from 0 to the whole block, including cuts inside the header, a directory
    // or a value.
    for (size_t n = 0; n <= full.size(); ++n) {
        // Exact-size heap copy: a read past it trips the address sanitizer.
        std::unique_ptr<uint8_t[]> copy(new uint8_t[n ? n : 1]);
        std::memcpy(copy.get(), full.data(), n);
        ExifTagStore s;
        // The result is ignored: a prefix may be rejected, but the getters must still stay within
        // its n bytes.
        s.ParseTiffBlock(copy.get(), uint32_t(n));
        double d = 0;
        const char* text = nullptr;
        int32_t length = 0;
        s.GetExifDouble(33434, d);
        s.GetExifText(305, text, length);
        if (text) {
            EXPECT_LE(text + length, reinterpret_cast<const char*>(copy.get()) + n);
        }
    }
}

INSTANTIATE_TEST_SUITE_P(ByteOrders, ExifStoreTest, ::testing::Values(false, true), [](const auto& info) {
    return std::string(info.param ? "big_endian" : "little_endian");
});

TEST(ExifStore, RejectsUnknownHeaders) {
    ExifTagStore store;
    const uint8_t bad[8] = {'X', 'X', 42, 0, 8, 0, 0, 0};
    const uint8_t wrongMagic[8] = {'I', 'I', 43, 0, 8, 0, 0, 0};
    // "XX" is no byte-order mark, 43 is not the magic 42, and 4 bytes are shorter than the 8-byte
    // header.
    EXPECT_FALSE(store.ParseTiffBlock(bad, 8));
    EXPECT_FALSE(store.ParseTiffBlock(wrongMagic, 8));
    EXPECT_FALSE(store.ParseTiffBlock(bad, 4));
}

TEST(ExifStore, DeepLinkChainsStopAtTheDepthLimit) {
    // Each directory holds one EXIF link to the next, ten deep; the last one
    // holds Flash.
    ExifBuilder b(false);
    Bytes block{'I', 'I', 42, 0, 8, 0, 0, 0};
    const int depth = 10;
    for (int i = 0; i <= depth; ++i) {
        // Each directory is 18 bytes (a 2-byte count, one 12-byte entry and a 4-byte next offset),
        // so here + 18 is the directory that follows.
        uint32_t here = uint32_t(block.size());
        auto put = [&](const Bytes& x) { block.insert(block.end(), x.begin(), x.end()); };
        put(b.U16(1));
        if (i < depth) {
            put(b.U16(34665));
            put(b.U16(4));
            put(b.U32(1));
            put(b.U32(here + 18));
        } else {
            // Flash, as a SHORT with count 1 and the value 1 inline.
            put(b.U16(37385));
            put(b.U16(3));
            put(b.U32(1));
            put(b.U32(1));
        }
        put(b.U32(0));
    }
    ExifTagStore store;
    ASSERT_TRUE(store.ParseTiffBlock(block.data(), uint32_t(block.size())));
    int16_t s = 0;
    EXPECT_EQ(store.GetExifSShort(37385, s), kExifAbsent);
    // Ten nested links go past kMaxDepth, so Flash is never reached and the chain is cut after
    // kMaxDepth + 1 records.
    EXPECT_EQ(store.RecordCount(), size_t(ExifTagStore::kMaxDepth + 1));
}

}  // namespace

// Directories every 8 bytes, each claiming two entries (30 bytes with its
// next pointer) and pointing on to the next: every directory overlaps the
// one before it. Only the first may be read; the block holds room for far
// fewer records than the chain would otherwise produce.
TEST(ExifStore, OverlappingDirectoriesAreReadOnce) {
    const uint32_t count = 200;
    // Leaves 8 header bytes, then 200 directories 8 apart; the 40 spare bytes let the last one's
    // 30 bytes fit, since 1600 + 30 = 1630 ≤ 1648.
    Bytes block(8 + 8 * count + 40, 0);
    // Writes big-endian, matching the kExifBigEndian passed to ParseIfd.
    auto put16 = [&](uint32_t at, uint16_t v) {
        block[at] = uint8_t(v >> 8);
        block[at + 1] = uint8_t(v);
    };
    auto put32 = [&](uint32_t at, uint32_t v) {
        put16(at, uint16_t(v >> 16));
        put16(at + 2, uint16_t(v));
    };
    for (uint32_t k = 0; k < count; ++k) {
        const uint32_t directory = 8 + 8 * k;
        put16(directory, 2);
        // The next pointer sits at 2 + 2 * 12 = 26; the last directory's is 0.
        put32(directory + 26, k + 1 < count ? directory + 8 : 0);
    }
    // First entry of the first directory: Orientation, SHORT, count 2 (its
    // low half is the next directory's entry count), values inline.
    put16(10, 274);
    put16(12, 3);
    // The value field at 18 holds the first SHORT, 6. The count at 14 reads 2 because its low half
    // at 16 is the next directory's count.
    put16(18, 6);
    ExifTagStore store;
    // ParseIfd starts at offset 8 directly, so the zeroed first 8 bytes are never checked as a
    // header.
    store.ParseIfd(8, block.data(), uint32_t(block.size()), kExifBigEndian);
    int16_t s = 0;
    EXPECT_EQ(store.GetExifSShort(274, s), kExifOk);
    EXPECT_EQ(s, 6);
    // At most the first directory's two entries are recorded.
    EXPECT_LE(store.RecordCount(), 2u);
}
