/*
 * Tests the mask steps of the correction. ClipBitMask keeps only a rectangle of a bit mask, and
 * ScaleBitMask resamples a mask to another size. DecideCorrectionMask turns a grown region in a
 * Lab window into the final correction mask or an error code. The Lab windows hold a reddish disc
 * on a neutral surround. The cases vary the disc's a value, the window size and the grown region
 * to reach each return code.
 */
#include "redeye/correction_mask.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "red_eye_test_support.h"

namespace {

struct ClipRow {
    const char* name;
    // Row and column bounds are inclusive, as the check in the test shows.
    int32_t r0, r1, c0, c1;
    int64_t expected;  // pixels left of a full 70 x 10 mask
};

class ClipBitMaskTable : public testing::TestWithParam<ClipRow> {};

TEST_P(ClipBitMaskTable, KeepsTheRectangleOnly) {
    const ClipRow& row = GetParam();
    AE_BitPlane m;
    // DrawPlane takes width, then height: 70 columns by 10 rows.
    DrawPlane(m, 70, 10, [](int32_t, int32_t) { return true; });
    ClipBitMask(m, row.r0, row.r1, row.c0, row.c1);
    EXPECT_EQ(CountPixels(m), row.expected);
    for (int32_t y = 0; y < 10; ++y)
        for (int32_t x = 0; x < 70; ++x)
            if (m.Get(y, x)) {
                EXPECT_TRUE(y >= row.r0 && y <= row.r1 && x >= row.c0 && x <= row.c1) << y << "," << x;
            }
}

// Inner keeps 3 rows by 11 columns, 33 pixels. WordBorder keeps columns 31 and 32 on all 10 rows,
// 20 pixels. A reversed row range or a negative start clears everything.
INSTANTIATE_TEST_SUITE_P(
    Rectangles, ClipBitMaskTable,
    testing::Values(ClipRow{"Inner", 2, 4, 30, 40, 3 * 11}, ClipRow{"WordBorder", 0, 9, 31, 32, 20},
                    ClipRow{"Whole", 0, 9, 0, 69, 700}, ClipRow{"EmptyRows", 5, 4, 0, 69, 0},
                    ClipRow{"NegativeStart", -1, 4, 0, 69, 0}),
    [](const testing::TestParamInfo<ClipRow>& info) { return std::string(info.param.name); });

TEST(ScaleBitMask, EqualSizesCopyAndEmptySourceLeavesTheDestination) {
    AE_BitPlane src, dst;
    // The diagonal has 12 pixels, all kept when the sizes match.
    DrawPlane(src, 12, 12, [](int32_t y, int32_t x) { return y == x; });
    DrawPlane(dst, 12, 12, [](int32_t, int32_t) { return false; });
    ScaleBitMask(dst, src);
    EXPECT_EQ(CountPixels(dst), 12);

    AE_BitPlane empty, big;
    DrawPlane(empty, 5, 5, [](int32_t, int32_t) { return false; });
    // Row 0 of the 10 x 10 plane, 10 pixels, must survive scaling from the empty source.
    DrawPlane(big, 10, 10, [](int32_t y, int32_t) { return y == 0; });
    ScaleBitMask(big, empty);
    EXPECT_EQ(CountPixels(big), 10);
}

TEST(ScaleBitMask, DoublingABlockDoublesItsSides) {
    AE_BitPlane src, dst;
    // A 4 x 4 block at rows and columns 3 to 6 should become an 8 x 8 block at 6 to 13.
    DrawPlane(src, 10, 10, [](int32_t y, int32_t x) { return y >= 3 && y <= 6 && x >= 3 && x <= 6; });
    DrawPlane(dst, 20, 20, [](int32_t, int32_t) { return true; });
    ScaleBitMask(dst, src);
    // Destination row t samples source row (t + 0.5) / 2 - 0.5: rows 6 and
    // 13 blend 0.75 of the block, rows 5 and 14 only 0.25.
    for (int32_t y = 0; y < 20; ++y)
        for (int32_t x = 0; x < 20; ++x)
            EXPECT_EQ(dst.Get(y, x), y >= 6 && y <= 13 && x >= 6 && x <= 13) << y << "," << x;
}

// A Lab window: a reddish disc (a = 170) on a neutral surround (a = 128).
struct LabWindow {
    int32_t size;
    std::vector<uint8_t> lab;
    // grown is the region handed to DecideCorrectionMask; out receives its result and starts
    // empty.
    AE_BitPlane grown, out;
    LabWindow(int32_t n, int32_t radius, int32_t discA, int32_t grownRadius)
        : size(n), lab(size_t(n) * n * 3) {
        for (int32_t y = 0; y < n; ++y)
            for (int32_t x = 0; x < n; ++x) {
                const int32_t d2 = (y - n / 2) * (y - n / 2) + (x - n / 2) * (x - n / 2);
                uint8_t* p = &lab[(size_t(y) * n + x) * 3];
                p[0] = 100;
                p[1] = static_cast<uint8_t>(d2 <= radius * radius ? discA : 128);
                p[2] = 130;
            }
        DrawPlane(grown, n, n, [=](int32_t y, int32_t x) {
            return (y - n / 2) * (y - n / 2) + (x - n / 2) * (x - n / 2) <= grownRadius * grownRadius;
        });
        DrawPlane(out, n, n, [](int32_t, int32_t) { return false; });
    }
    // Lines are 3 * size bytes, three Lab channels per pixel.
    int Decide(float score) {
        return DecideCorrectionMask(lab.data(), size, size, 3 * size, grown, out, score);
    }
};

// The grown disc of radius 3 must spread to the whole disc of radius 6, every pixel with d2 <= 36,
// and no further.
TEST(DecideCorrectionMask, ExtendsTheGrownRegionOverThePupilColour) {
    LabWindow w(21, 6, 170, 3);
    ASSERT_EQ(w.Decide(0.0f), 0);
    for (int32_t y = 0; y < 21; ++y)
        for (int32_t x = 0; x < 21; ++x) {
            const int32_t d2 = (y - 10) * (y - 10) + (x - 10) * (x - 10);
            EXPECT_EQ(w.out.Get(y, x), d2 <= 36) << y << "," << x;
        }
}

// An a of 134 is only 6 above the surround. It is refused with -2 at score 0.1 but accepted at
// 0.5. The wider window with a difference of 12 gives -3, and an empty grown region gives -1 even
// at score 0.9.
TEST(DecideCorrectionMask, RefusesWeakDifferencesUnlessTheScoreIsHigh) {
    LabWindow weak(21, 6, 134, 6);
    EXPECT_EQ(weak.Decide(0.1f), -2);
    EXPECT_EQ(weak.Decide(0.5f), 0);
    LabWindow wide(45, 10, 140, 10);  // dm 12 in a window wider than 40
    EXPECT_EQ(wide.Decide(0.1f), -3);
    LabWindow none(21, 6, 170, 0);
    DrawPlane(none.grown, 21, 21, [](int32_t, int32_t) { return false; });
    EXPECT_EQ(none.Decide(0.9f), -1);
}

}  // namespace
