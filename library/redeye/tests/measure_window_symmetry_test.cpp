/*
 * Tests MeasureWindowSymmetry on the colour window in winColour of a CAE_RedEyeRemoval, which
 * WindowObject builds from a painting function. The call writes its measures into rer->work:
 * point, profile and dark asymmetries, profile deviations, ranges and means, flag bits, isLarge,
 * relSize and weight. Cases cover a uniform window under both pass values, an all-bright window, a
 * one-sided window, the elongation rules that scale weight, and an allocation failure that must
 * throw CAE_RERMemoryException.
 */
#include "redeye/measure_window_symmetry.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "red_eye_test_support.h"
#include "redeye/red_eye_allocation.h"
#include "redeye/red_eye_exceptions.h"
#include "redeye/red_eye_removal.h"

namespace {

// An object whose colour window is side x side pixels painted by `colour`,
// for an image whose shorter side is `minSide`.
std::unique_ptr<CAE_RedEyeRemoval> WindowObject(int32_t side, int32_t minSide,
                                                const std::function<Rgb(int32_t, int32_t)>& colour) {
    // Stores 3 bytes per pixel with no line padding, in a block from AllocateRedEyeBlock marked
    // with ownsData. work.weight starts at 1.0, so the weights expected in the elongation cases
    // are relative to 1.0.
    auto rer = std::make_unique<CAE_RedEyeRemoval>();
    EXPECT_EQ(rer->Init(AV_RGB, AV_PixelInt), 0);
    rer->minSide = minSide;
    AE_Image& win = rer->winColour;
    win.width = win.height = static_cast<uint64_t>(side);
    win.bytesPerLine = 3 * win.width;
    win.data = static_cast<uint8_t*>(AllocateRedEyeBlock(3 * static_cast<size_t>(side) * side));
    win.ownsData = 1;
    for (int32_t y = 0; y < side; ++y)
        for (int32_t x = 0; x < side; ++x) {
            const Rgb c = colour(y, x);
            uint8_t* p = win.data + y * win.bytesPerLine + 3 * x;
            p[0] = c.b, p[1] = c.g, p[2] = c.r;
        }
    rer->work.weight = 1.0;
    return rer;
}

class UniformWindowTest : public ::testing::TestWithParam<int32_t> {};

// A uniform window has no spread: both deviations and both ranges fall below
// their limits in either pass.
TEST_P(UniformWindowTest, SetsTheFourSpreadBits) {
    auto rer = WindowObject(21, 400, [](int32_t, int32_t) { return Rgb{150, 90, 80}; });
    // The parameter goes straight into work.pass; the instantiation names 0 SecondPass and 1
    // FirstPass.
    rer->work.pass = static_cast<uint8_t>(GetParam());
    MeasureWindowSymmetry(*rer);
    const AE_RedEyeCandidate& w = rer->work;
    EXPECT_EQ(w.pointAsymmetry, 0.0f);
    EXPECT_EQ(w.profileAsymmetry, 0.0f);
    EXPECT_EQ(w.pointAsymmetryDark, 0.0f);
    EXPECT_EQ(w.profileAsymmetryDark, 0.0f);
    EXPECT_EQ(w.profileDevA, 0.0f);
    EXPECT_EQ(w.profileDevB, 0.0f);
    EXPECT_EQ(w.profileMinA, w.profileMaxA);
    // Redness (300 - 90 - 80 + 128) / 2 = 129, brightness 320 / 4 = 80.
    EXPECT_EQ(w.profileMeanA, 129.0f);
    EXPECT_EQ(w.profileMeanB, 80.0f);
    const uint32_t spread =
        kSymmetryFlatRedness | kSymmetryFlatBrightness | kSymmetryNarrowRedness | kSymmetryNarrowBrightness;
    EXPECT_EQ(w.flags & spread, spread);
    EXPECT_EQ(w.flags & (kSymmetryPointAsymmetric | kSymmetryDiagonalAsymmetric), 0u);
    EXPECT_EQ(w.isLarge, 0);
    // relSize is the window side as a percentage of minSide: 21 x 100 / 400 = 5.25.
    EXPECT_FLOAT_EQ(w.relSize, 21 * 100.0f / 400);
}

INSTANTIATE_TEST_SUITE_P(RedEye, UniformWindowTest, ::testing::Values(0, 1),
                         [](const ::testing::TestParamInfo<int32_t>& info) {
                             return info.param == 0 ? std::string("SecondPass") : std::string("FirstPass");
                         });

// Every pixel brighter than the bright-mask level: no dark pixel, so both
// dark asymmetries are 0 / (0 + 1).
TEST(MeasureWindowSymmetry, AllBrightWindowHasNoDarkAsymmetry) {
    auto rer = WindowObject(15, 400, [](int32_t y, int32_t x) {
        return Rgb{static_cast<uint8_t>(200 + x), static_cast<uint8_t>(230 + y), 250};
    });
    MeasureWindowSymmetry(*rer);
    EXPECT_EQ(rer->work.pointAsymmetryDark, 0.0f);
    EXPECT_EQ(rer->work.profileAsymmetryDark, 0.0f);
    // The gradients along x and y keep the overall point asymmetry above 0. So the zero dark
    // measures come from having no dark pixels, not from a flat window.
    EXPECT_GT(rer->work.pointAsymmetry, 0.0f);
}

// A gradient from left to right: point symmetrisation flattens it, so the
// point asymmetry is |A - S| over |S - mean| with S flat: large.
TEST(MeasureWindowSymmetry, OneSidedWindowIsPointAsymmetric) {
    // Point reflection maps column x to 20 - x, so each red column from 0 to 9 lands on a dark
    // grey column from 11 to 20, and the centre column 10 is grey.
    auto rer = WindowObject(21, 400, [](int32_t, int32_t x) {
        return x < 10 ? Rgb{230, 40, 40} : Rgb{60, 60, 60};
    });
    MeasureWindowSymmetry(*rer);
    EXPECT_GT(rer->work.pointAsymmetry, 1.7f);
    EXPECT_NE(rer->work.flags & kSymmetryPointAsymmetric, 0u);
}

struct ElongationCase {
    const char* name;
    int32_t size;
    float elongation;
    double weight;
    bool rejected;  // with strength 0.6: bit 0x8 when e < 0.4
};

class ElongationWeightTest : public ::testing::TestWithParam<ElongationCase> {};

TEST_P(ElongationWeightTest, ScalesTheWeight) {
    const ElongationCase& c = GetParam();
    auto rer = WindowObject(21, 400, [](int32_t y, int32_t x) {
        return (y - 10) * (y - 10) + (x - 10) * (x - 10) < 20 ? Rgb{220, 40, 40} : Rgb{60, 40, 30};
    });
    rer->strength = 0.6f;
    // Size and elongation are set directly; they are not measured from the painted disc.
    rer->work.size = c.size;
    rer->work.elongation = c.elongation;
    MeasureWindowSymmetry(*rer);
    EXPECT_NEAR(rer->work.weight, c.weight, 1e-6);
    EXPECT_EQ((rer->work.flags & kSymmetryElongated) != 0, c.rejected);
}

INSTANTIATE_TEST_SUITE_P(RedEye, ElongationWeightTest,
                         ::testing::Values(ElongationCase{"Size49IsNotJudged", 49, 5.0f, 1.0, false},
                                           ElongationCase{"Size75NearTheUpperLimit", 75, 2.8f, 0.55, false},
                                           ElongationCase{"Size75BeyondTheUpperLimit", 75, 3.2f, 0.1, true},
                                           ElongationCase{"Size120Round", 120, 1.3f, 1.0, false},
                                           ElongationCase{"Size120AlmostCircle", 120, 1.11f, 0.28, true},
                                           ElongationCase{"Size120BelowOnePointOne", 120, 1.0f, 0.1, true}),
                         [](const ::testing::TestParamInfo<ElongationCase>& info) {
                             return std::string(info.param.name);
                         });

TEST(MeasureWindowSymmetry, MissingWorkBufferThrowsAndKeepsNothing) {
    auto rer = WindowObject(9, 400, [](int32_t, int32_t) { return Rgb{150, 90, 80}; });
    ScopedRedEyeAllocationFailure fail(2);  // the planes take the first two
    try {
        MeasureWindowSymmetry(*rer);
        FAIL() << "no exception";
    } catch (const CAE_RERMemoryException& e) {
        // 81 is the pixel count of the 9 x 9 window and is the dimension of the unsigned int
        // buffer whose allocation is made to fail.
        EXPECT_STREQ(e.Message(),
                     "CAE_RERMemoryException: out of memory allocating unsigned int buffer of dimension 81");
    }
}

}  // namespace
