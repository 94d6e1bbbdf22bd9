/*
 * Checks the red-eye support helpers: chain codes for digital lines, searches over span records,
 * aligned row tables and copying between engine images. Each test calls the free functions
 * directly on small hand-built inputs and checks exact outputs. The expected values therefore pin
 * down the direction codes, the span matching rules, the row padding and which image pairs may be
 * copied.
 */
#include "analysis/red_eye_support.h"

#include <gtest/gtest.h>

#include <vector>

#include "pipeline/engine_image.h"

namespace {

// Codes are 0 for +x, 1 for +y, 2 for −x and 3 for −y. The leading 9 must survive, which shows the
// function appends after existing entries. A zero-length line such as 5,5 to 5,5 adds nothing, and
// 0,0 to 4,2 interleaves four x steps with two y steps.
TEST(LineChainCode, StepsOfDigitalLines) {
    struct Row {
        int x0, y0, x1, y1;
        std::vector<uint8_t> codes;
    };
    const Row rows[] = {
        {0, 0, 3, 0, {0, 0, 0}}, {0, 0, 0, -2, {3, 3}},    {0, 0, 2, 2, {0, 1, 0, 1}},
        {5, 5, 5, 5, {}},        {0, 0, -2, 1, {2, 2, 1}}, {0, 0, 4, 2, {0, 0, 1, 0, 0, 1}},
    };
    for (const Row& row : rows) {
        std::vector<uint8_t> codes = {9};
        AppendLineChainCode(row.x0, row.y0, row.x1, row.y1, codes);
        std::vector<uint8_t> expected = {9};
        expected.insert(expected.end(), row.codes.begin(), row.codes.end());
        EXPECT_EQ(codes, expected) << row.x0 << "," << row.y0 << " -> " << row.x1 << "," << row.y1;
    }
}

// Sweeps every end point in a 19 by 19 square around the origin. Decoding the codes must land on
// the end point, and the code count must equal |dx| + |dy|. So each code moves along exactly one
// axis, and 0,0 to 2,2 takes four codes, not two.
TEST(LineChainCode, EndsAtTheEndPoint) {
    for (int x1 = -9; x1 <= 9; ++x1)
        for (int y1 = -9; y1 <= 9; ++y1) {
            std::vector<uint8_t> codes;
            AppendLineChainCode(0, 0, x1, y1, codes);
            int x = 0, y = 0;
            for (uint8_t c : codes) {
                x += c == 0 ? 1 : (c == 2 ? -1 : 0);
                y += c == 1 ? 1 : (c == 3 ? -1 : 0);
            }
            ASSERT_EQ(x, x1);
            ASSERT_EQ(y, y1);
            ASSERT_EQ(static_cast<int>(codes.size()), std::abs(x1) + std::abs(y1));
        }
}

// Record layout the span searches read: a key to match, a bound that is compared with the key, and
// a taken flag that excludes the record when it is nonzero.
struct Span {
    int32_t key;
    int32_t bound;
    uint8_t taken;
};

// In these rows, forward matches are untaken records with the key and a bound above it, and
// backward matches have a bound below it, the last one winning. With key 5, forward skips index 0
// (taken) and index 1 (bound 3) and stops at 2. Backward ignores index 2 (bound 8) and returns 4.
TEST(FindSpan, SkipsTakenRecordsAndHonoursTheBound) {
    const std::vector<Span> spans = {
        {5, 9, 1},             // taken
        {5, 3, 0},             // bound below the key: backward only
        {5, 8, 0},             // forward match
        {6, 9, 0}, {5, 2, 0},  // last backward match
    };
    EXPECT_EQ(FindSpan(spans, 5, true), 2);
    EXPECT_EQ(FindSpan(spans, 5, false), 4);
    EXPECT_EQ(FindSpan(spans, 7, true), -1);
    EXPECT_EQ(FindSpan(spans, 6, false), -1);
    // The From forms take a start index, the key, the record array and its length. Forward from 3
    // sees only index 3 (key 6) and index 4 (bound below), so it finds nothing. Backward from 3
    // walks down past index 2 to index 1.
    EXPECT_EQ(FindSpanForwardFrom(3, 5, spans.data(), 5), -1);
    EXPECT_EQ(FindSpanBackwardFrom(3, 5, spans.data(), 5), 1);
    EXPECT_EQ(FindSpanBackwardFrom(99, 5, spans.data(), 5), 4);  // clamped to the array
    EXPECT_EQ(FindSpan(std::vector<Span>{}, 5, true), -1);
    EXPECT_EQ(FindSpan(std::vector<Span>{}, 5, false), -1);
}

TEST(RowTable, AlignedRowsOfAPaddedStride) {
    // Width 17 is padded to a 32-byte stride, and the first row is 16-byte aligned, so rows[i]
    // sits 32·i bytes after rows[0]. Writing rows[3][31] touches the last padding byte, which must
    // belong to the block.
    uint8_t* rows[4] = {};
    ASSERT_EQ(AllocateRowTable(rows, 4, 17), 0);
    EXPECT_EQ(reinterpret_cast<uintptr_t>(rows[0]) % 16, 0u);
    for (int i = 1; i < 4; ++i) EXPECT_EQ(rows[i], rows[0] + 32 * i);
    rows[3][31] = 1;
    // Freeing resets every pointer to null, and the second free on that all-null table must not
    // fail.
    FreeRowTable(rows, 4);
    for (uint8_t* r : rows) EXPECT_EQ(r, nullptr);
    FreeRowTable(rows, 4);  // freeing an empty table is harmless
    // A zero width is refused with -1. The sentinel pointer lets the test see that the entry was
    // not overwritten.
    uint8_t* untouched[1] = {reinterpret_cast<uint8_t*>(&rows)};
    EXPECT_EQ(AllocateRowTable(untouched, 1, 0), -1);
    EXPECT_EQ(untouched[0], reinterpret_cast<uint8_t*>(&rows));
}

// An engine image over caller-owned pixels of the given stride.
struct Borrowed {
    std::vector<uint8_t> pixels;
    AE_Image image;
    // Line- and plane-interleaved images keep three single-channel lines per row and so need 3·h
    // lines of stride bytes, while pixel-interleaved images need h. Every byte starts as fill, so
    // bytes the copy leaves alone can be checked afterwards.
    Borrowed(uint64_t w, uint64_t h, uint64_t stride, int32_t order, int32_t interleave, uint8_t fill) {
        const uint64_t lines = interleave == AV_PixelInt ? h : 3 * h;
        pixels.assign(lines * stride, fill);
        image.width = w;
        image.height = h;
        image.bytesPerLine = stride;
        image.colorOrder = order;
        image.interleave = interleave;
        image.data = pixels.data();
    }
};

TEST(CopyImageInto, CopiesTheCommonPartOfEachLine) {
    Borrowed src(4, 2, 8, AV_RGB, AV_LineInt, 0);
    for (size_t i = 0; i < src.pixels.size(); ++i) src.pixels[i] = static_cast<uint8_t>(i + 1);
    Borrowed dst(4, 2, 6, AV_RGB, AV_LineInt, 0xEE);
    // The strides differ (8 and 6), so each of the six lines receives the first six bytes of its
    // source line, the shorter stride, and the source's extra bytes are dropped.
    ASSERT_EQ(CopyImageInto(src.image, dst.image), 0);
    for (int line = 0; line < 6; ++line)  // three lines per row for line interleave
        for (int x = 0; x < 6; ++x) ASSERT_EQ(dst.pixels[line * 6 + x], src.pixels[line * 8 + x]);

    // With equal strides the whole buffer, padding included, must come out equal.
    Borrowed same(4, 2, 8, AV_RGB, AV_LineInt, 0);
    ASSERT_EQ(CopyImageInto(src.image, same.image), 0);
    EXPECT_EQ(same.pixels, src.pixels);
}

TEST(CopyImageInto, RefusesMismatchesGreyAndItself) {
    Borrowed src(4, 2, 12, AV_RGB, AV_PixelInt, 1);
    struct Row {
        const char* name;
        uint64_t w, h;
        int32_t order, interleave;
    };
    const Row rows[] = {
        {"width", 5, 2, AV_RGB, AV_PixelInt},
        {"height", 4, 3, AV_RGB, AV_PixelInt},
        {"order", 4, 2, AV_BGR, AV_PixelInt},
        {"interleave", 4, 2, AV_RGB, AV_PlaneInt},
    };
    // Each row changes one property of the destination. The copy must fail with -1 and leave every
    // destination byte at its fill value 9.
    for (const Row& row : rows) {
        Borrowed dst(row.w, row.h, 12, row.order, row.interleave, 9);
        EXPECT_EQ(CopyImageInto(src.image, dst.image), -1) << row.name;
        EXPECT_EQ(dst.pixels, std::vector<uint8_t>(dst.pixels.size(), 9)) << row.name;
    }
    // Grey images are refused even when they match each other, and so is copying an image onto
    // itself.
    Borrowed grey(4, 2, 4, AV_Gray, AV_PixelInt, 1), grey2(4, 2, 4, AV_Gray, AV_PixelInt, 2);
    EXPECT_EQ(CopyImageInto(grey.image, grey2.image), -1);
    EXPECT_EQ(CopyImageInto(src.image, src.image), -1);
}

TEST(CopyImageInto, CopiesAlphaWhenBothHaveIt) {
    Borrowed src(3, 2, 9, AV_RGB, AV_PixelInt, 1), dst(3, 2, 9, AV_RGB, AV_PixelInt, 0);
    // Both images get separate alpha planes of w·h = 6 bytes, and the copy must bring the source's
    // 200s across.
    std::vector<uint8_t> a(6, 200), b(6, 0);
    src.image.alphaData = a.data();
    dst.image.alphaData = b.data();
    ASSERT_EQ(CopyImageInto(src.image, dst.image), 0);
    EXPECT_EQ(b, a);
}

}  // namespace
