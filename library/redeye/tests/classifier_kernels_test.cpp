// The line kernels of the pixel classifier: the 256-bit forms give the
// bytes of the portable forms on random and edge lines of many widths, the
// portable forms give the plain definitions, and the vector quotient is the
// division table's for every sum and radius.
#include "redeye/classifier_kernels.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "redeye/pixel_classifier.h"

namespace {

// The classifier's division table for window size n.
std::vector<uint8_t> DivisionTable(int32_t r) {
    // The rounded quotient k / n for every k below 256 n. For r 1 (n 3): k 4 gives 1.83, which
    // becomes 1, and k 5 gives 2.17, which becomes 2.
    const int32_t n = 2 * r + 1;
    std::vector<uint8_t> q(static_cast<size_t>(n) * 256);
    for (int32_t k = 0; k < n * 256; ++k)
        q[static_cast<size_t>(k)] =
            static_cast<uint8_t>(static_cast<float>(k) * (1.0f / static_cast<float>(n)) + 0.5f);
    return q;
}

enum class Fill { Random, Zero, Full, Alternating, Ramp };

// Each fill is deterministic for a seed. Ramp wraps at 256, since i x 7 is cast to a byte.
std::vector<uint8_t> Bytes(size_t count, Fill fill, uint32_t seed) {
    std::mt19937 rng(seed);
    std::vector<uint8_t> v(count);
    for (size_t i = 0; i < count; ++i) {
        switch (fill) {
            case Fill::Random:
                v[i] = static_cast<uint8_t>(rng());
                break;
            case Fill::Zero:
                v[i] = 0;
                break;
            case Fill::Full:
                v[i] = 255;
                break;
            case Fill::Alternating:
                v[i] = (i & 1) != 0 ? 255 : 0;
                break;
            case Fill::Ramp:
                v[i] = static_cast<uint8_t>(i * 7);
                break;
        }
    }
    return v;
}

struct LineCase {
    const char* name;
    int32_t width;
    int32_t radius;
    Fill fill;
};

std::string CaseName(const ::testing::TestParamInfo<LineCase>& info) { return info.param.name; }

// Widths around the 16- and 32-pixel blocks, lines narrower than the window
// and the largest radius; every fill at least once.
const LineCase kLines[] = {
    {"W1R1Random", 1, 1, Fill::Random},         {"W3R64Full", 3, 64, Fill::Full},
    {"W15R2Random", 15, 2, Fill::Random},       {"W16R1Alternating", 16, 1, Fill::Alternating},
    {"W17R8Random", 17, 8, Fill::Random},       {"W31R3Ramp", 31, 3, Fill::Ramp},
    {"W32R5Random", 32, 5, Fill::Random},       {"W33R16Zero", 33, 16, Fill::Zero},
    {"W100R64Random", 100, 64, Fill::Random},   {"W129R64Alternating", 129, 64, Fill::Alternating},
    {"W257R30Random", 257, 30, Fill::Random},   {"W1000R64Full", 1000, 64, Fill::Full},
    {"W4001R64Random", 4001, 64, Fill::Random},
};

class ClassifierKernelTest : public ::testing::TestWithParam<LineCase> {
  protected:
    void SetUp() override {
        // The Wide form can only run with AVX2. Without it there is nothing to compare, so the
        // test skips.
        if (!CpuHasAvx2()) GTEST_SKIP() << "the processor has no AVX2: only the portable forms run";
    }
};

TEST_P(ClassifierKernelTest, ColumnSumsAgree) {
    const LineCase& c = GetParam();
    // Four bytes per pixel of the line.
    const size_t n = static_cast<size_t>(c.width) * 4;
    const std::vector<uint8_t> add = Bytes(n, c.fill, 1), remove = Bytes(n, Fill::Random, 2);
    std::vector<uint16_t> start(n);
    std::mt19937 rng(3);
    // Starting sums stay below a full window, 255 (2r + 1).
    for (uint16_t& s : start) s = static_cast<uint16_t>(rng() % (255u * (2u * c.radius + 1)));
    // The step runs once with a leaving line and once with nullptr, for which nothing is
    // subtracted. The scalar form is checked against the 16-bit sum each time.
    for (const uint8_t* rem : {remove.data(), static_cast<const uint8_t*>(nullptr)}) {
        std::vector<uint16_t> portable = start, wide = start;
        ColumnSumsStep(add.data(), rem, portable.data(), static_cast<int32_t>(n), KernelPath::Scalar);
        ColumnSumsStep(add.data(), rem, wide.data(), static_cast<int32_t>(n), KernelPath::Wide);
        for (size_t i = 0; i < n; ++i)
            ASSERT_EQ(portable[i], static_cast<uint16_t>(start[i] + add[i] - (rem != nullptr ? rem[i] : 0)))
                << i;
        EXPECT_EQ(wide, portable);
    }
}

TEST_P(ClassifierKernelTest, ColumnMeansAgree) {
    const LineCase& c = GetParam();
    const std::vector<uint8_t> q = DivisionTable(c.radius);
    const size_t n = static_cast<size_t>(c.width) * 3;
    const std::vector<uint8_t> bytes = Bytes(n, c.fill, 4);
    std::vector<uint16_t> sums(n);
    for (size_t i = 0; i < n; ++i)
        sums[i] = static_cast<uint16_t>(bytes[i] * (2 * c.radius + 1) - (bytes[i] != 0 ? i % 3 : 0));
    std::vector<uint8_t> portable(n), wide(n);
    ColumnMeans(sums.data(), q.data(), c.radius, portable.data(), static_cast<int32_t>(n),
                KernelPath::Scalar);
    ColumnMeans(sums.data(), q.data(), c.radius, wide.data(), static_cast<int32_t>(n), KernelPath::Wide);
    EXPECT_EQ(wide, portable);
}

// Sums that stay within a window's range after the step, as in a pass.
TEST_P(ClassifierKernelTest, FusedColumnStepAgrees) {
    const LineCase& c = GetParam();
    const std::vector<uint8_t> q = DivisionTable(c.radius);
    const size_t n = static_cast<size_t>(c.width) * 3;
    const std::vector<uint8_t> add = Bytes(n, c.fill, 7), remove = Bytes(n, Fill::Random, 8);
    std::vector<uint16_t> start(n);
    std::mt19937 rng(9);
    // The leaving line is in the window; with the entering one the sum stays
    // at most 255 (2r + 1).
    for (size_t i = 0; i < n; ++i)
        start[i] =
            static_cast<uint16_t>(remove[i] + rng() % (255u * 2u * static_cast<uint32_t>(c.radius) + 1u));
    std::vector<uint16_t> sumsP = start, sumsW = start;
    std::vector<uint8_t> portable(n), wide(n);
    ColumnStep(add.data(), remove.data(), sumsP.data(), q.data(), c.radius, portable.data(),
               static_cast<int32_t>(n), KernelPath::Scalar);
    ColumnStep(add.data(), remove.data(), sumsW.data(), q.data(), c.radius, wide.data(),
               static_cast<int32_t>(n), KernelPath::Wide);
    EXPECT_EQ(sumsW, sumsP);
    EXPECT_EQ(wide, portable);
}

TEST_P(ClassifierKernelTest, SplitChannelsAgree) {
    const LineCase& c = GetParam();
    struct Layout {
        int32_t step, offset;
    };
    for (const Layout l : {Layout{3, 0}, Layout{4, 0}, Layout{4, 1}}) {
        const std::vector<uint8_t> line = Bytes(static_cast<size_t>(c.width) * l.step, c.fill, 5);
        // The Wide output is prefilled with 0x5A, so any byte it fails to write differs from the
        // zero-initialised portable output.
        std::vector<uint8_t> portable(3 * static_cast<size_t>(c.width)), wide(portable.size(), 0x5A);
        // Each channel is written to its own run of width bytes, one run after another.
        uint8_t* const p[3] = {portable.data(), portable.data() + c.width, portable.data() + 2 * c.width};
        uint8_t* const v[3] = {wide.data(), wide.data() + c.width, wide.data() + 2 * c.width};
        SplitChannels(line.data(), l.step, l.offset, c.width, p, KernelPath::Scalar);
        SplitChannels(line.data(), l.step, l.offset, c.width, v, KernelPath::Wide);
        for (int32_t x = 0; x < c.width; ++x)
            for (int32_t k = 0; k < 3; ++k)
                ASSERT_EQ(p[k][x], line[static_cast<size_t>(x) * l.step + l.offset + k]) << x;
        EXPECT_EQ(wide, portable) << "step " << l.step << " offset " << l.offset;
    }
}

TEST_P(ClassifierKernelTest, RowMeansAgreeWithTheClampedWindow) {
    const LineCase& c = GetParam();
    const std::vector<uint8_t> q = DivisionTable(c.radius);
    const std::vector<uint8_t> in = Bytes(static_cast<size_t>(c.width), c.fill, 6);
    // The scratch buffer is sized by the kernel's own RowMeansScratchBytes.
    std::vector<uint8_t> scratch(static_cast<size_t>(RowMeansScratchBytes(c.radius, c.width)));
    std::vector<uint8_t> portable(in.size()), wide(in.size());
    RowMeans(in.data(), q.data(), scratch.data(), c.radius, c.width, portable.data(), KernelPath::Scalar);
    RowMeans(in.data(), q.data(), scratch.data(), c.radius, c.width, wide.data(), KernelPath::Wide);
    for (int32_t x = 0; x < c.width; ++x) {
        uint32_t sum = 0;
        // Positions outside the line repeat its end bytes. For width 1 and radius 64, the sum is
        // 129 in[0], which divides back to in[0].
        for (int32_t i = -c.radius; i <= c.radius; ++i)
            sum += in[static_cast<size_t>(std::clamp(x + i, 0, c.width - 1))];
        ASSERT_EQ(portable[static_cast<size_t>(x)], q[sum]) << x;
    }
    EXPECT_EQ(wide, portable);
}

// Random colours near a random mean line (so that detail values reach both
// clamps), random class tables and sum limits that cut through the sums.
TEST_P(ClassifierKernelTest, LinePassesAgree) {
    const LineCase& c = GetParam();
    std::mt19937 rng(static_cast<uint32_t>(c.width * 131 + c.radius));
    std::vector<uint8_t> rows[6];
    for (int k = 0; k < 6; ++k)
        rows[k] = Bytes(static_cast<size_t>(c.width), k < 3 ? c.fill : Fill::Random, 10u + k);
    const uint8_t* const raw[3] = {rows[0].data(), rows[1].data(), rows[2].data()};
    const uint8_t* const mean[3] = {rows[3].data(), rows[4].data(), rows[5].data()};
    std::vector<uint32_t> t1(256 * 8), t2(256 * 8);
    for (uint32_t& w : t1) w = static_cast<uint32_t>(rng());
    // Or-ing two draws sets more bits, so the second class table is denser than the first.
    for (uint32_t& w : t2) w = static_cast<uint32_t>(rng()) | static_cast<uint32_t>(rng());
    const ClassifierClass class1{t1.data(), 100, 600}, class2{t2.data(), 90, 620};
    // One word per 32 pixels, rounded up, plus one extra, so bits past the width exist. Width 33
    // gives 3 words, leaving 63 bits beyond the line.
    const size_t words = static_cast<size_t>((c.width + 31) / 32) + 1;

    std::vector<uint32_t> segP(words), segW(words);
    // Every third word starts with its low and high bits set, so both forms begin from the same
    // nonzero state.
    for (size_t i = 0; i < words; ++i) segP[i] = segW[i] = (i % 3 == 0) ? 0x80000001u : 0u;
    ClassifierStats sp, sw;
    ClassifyLinePass1(raw, mean, c.width, class1, class2, segP.data(), sp, KernelPath::Scalar);
    ClassifyLinePass1(raw, mean, c.width, class1, class2, segW.data(), sw, KernelPath::Wide);
    EXPECT_EQ(segW, segP);
    EXPECT_EQ(sw.count, sp.count);
    for (int k = 0; k < 3; ++k) EXPECT_EQ(sw.sum[k], sp.sum[k]);

    // Pass 2 on a plane with empty words, full words and set padding bits.
    std::vector<uint32_t> planeP(words), planeW(words);
    // Words with i % 4 == 1 are empty; every other word is random with bit 0 forced on.
    for (size_t i = 0; i < words; ++i)
        planeP[i] = planeW[i] = i % 4 == 1 ? 0u : static_cast<uint32_t>(rng()) | 1u;
    const std::vector<uint32_t> before = planeP;
    ClassifyLinePass2(raw, mean, c.width, class2, planeP.data(), KernelPath::Scalar);
    ClassifyLinePass2(raw, mean, c.width, class2, planeW.data(), KernelPath::Wide);
    EXPECT_EQ(planeW, planeP);
    // Pass 2 may only clear bits: each result is the old bit and-ed with the class test. Bits
    // beyond the width must not change.
    for (int32_t x = 0; x < static_cast<int32_t>(words) * 32; ++x) {
        const bool was = (before[static_cast<size_t>(x >> 5)] >> (x & 31)) & 1u;
        const bool is = (planeP[static_cast<size_t>(x >> 5)] >> (x & 31)) & 1u;
        if (x >= c.width) {
            ASSERT_EQ(is, was) << "bit beyond the width changed at " << x;
        } else {
            // The detail value is raw minus mean plus 128, clamped to 0 to 255. Raw 10 with mean
            // 200 gives -62, which clamps to 0.
            const auto d = [&](int k) { return std::clamp(raw[k][x] - mean[k][x] + 128, 0, 255); };
            ASSERT_EQ(is, was && InColourClass(t2.data(), 90, 620, d(0), d(1), d(2))) << x;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(RedEye, ClassifierKernelTest, ::testing::ValuesIn(kLines), CaseName);

// The 256-bit quotient (a multiply-high and a shift) is the table's for
// every sum a window can have and every radius.
TEST(ClassifierKernels, VectorQuotientIsTheTablesForEverySumAndRadius) {
    if (!CpuHasAvx2()) GTEST_SKIP() << "the processor has no AVX2";
    for (int32_t r = 1; r <= kMaxClassifierRadius; ++r) {
        const std::vector<uint8_t> q = DivisionTable(r);
        // Covers every sum from 0 to a full window. For r 64 that is 255 x 129 + 1 = 32896 sums.
        const int32_t count = 255 * (2 * r + 1) + 1;
        std::vector<uint16_t> sums(static_cast<size_t>(count));
        for (int32_t s = 0; s < count; ++s) sums[static_cast<size_t>(s)] = static_cast<uint16_t>(s);
        std::vector<uint8_t> wide(sums.size());
        ColumnMeans(sums.data(), q.data(), r, wide.data(), count, KernelPath::Wide);
        for (int32_t s = 0; s < count; ++s)
            ASSERT_EQ(wide[static_cast<size_t>(s)], q[static_cast<size_t>(s)]) << "r " << r << " s " << s;
    }
}

}  // namespace
