#include "analysis/noise_reduction_kernels.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <vector>

#include "kernel_test_data.h"

namespace {

TEST(NoiseReductionBuffers, RoundsTheWidthAndKeepsTheLayout) {
    NoiseReductionBuffers b;
    ASSERT_EQ(b.SetLineWidth(1), 0);
    EXPECT_EQ(b.LineWidth(), 16);
    ASSERT_EQ(b.SetLineWidth(100), 0);
    EXPECT_EQ(b.LineWidth(), 112);
    uint8_t* first = b.RingLine(0, 0);
    ASSERT_EQ(b.SetLineWidth(110), 0);  // rounds to the same width: no reallocation
    EXPECT_EQ(b.RingLine(0, 0), first);
    const size_t w = 112;
    EXPECT_EQ(reinterpret_cast<uintptr_t>(first) % 16, 0u);
    EXPECT_EQ(b.RingLine(3, 7), first + (3 * 25 + 7) * w);
    EXPECT_EQ(b.SingleLine(0), first + 275 * w);
    EXPECT_EQ(b.SingleLine(8), first + 283 * w);
    EXPECT_EQ(b.Row(5), b.Row(0) + 5 * w);
    EXPECT_EQ(reinterpret_cast<uintptr_t>(b.Row(0)) % 16, 0u);
    // The whole block, including the spare lines, is writable.
    for (int i = 0; i < NoiseReductionBuffers::kLinePointers; ++i) b.Lines()[i][w - 1] = 1;
    b.Row(5)[w - 1] = 1;
    EXPECT_EQ(b.SetLineWidth(0), -1);
    EXPECT_EQ(b.LineWidth(), 0);
}

TEST(ColumnSums, VectorAndScalarAgree) {
    std::mt19937 rng(7);
    for (int32_t width : KernelTestWidths())
        for (int offset : KernelTestOffsets()) {
            const auto line = RandomBytes(rng, width + offset);
            std::vector<int32_t> s[2], q[2];
            for (int p = 0; p < 2; ++p) {
                s[p].assign(width + 1, 1000);
                q[p].assign(width + 1, 100000);
            }
            const KernelPath paths[2] = {KernelPath::Scalar, KernelPath::Vector};
            for (int p = 0; p < 2; ++p) {
                AddLineToColumnSums(s[p].data(), q[p].data(), line.data() + offset, width, paths[p]);
                AddLineToColumnSums(s[p].data(), q[p].data(), line.data(), width, paths[p]);
                SubtractLineFromColumnSums(s[p].data(), q[p].data(), line.data() + offset, width, paths[p]);
            }
            EXPECT_EQ(s[0], s[1]) << width << "+" << offset;
            EXPECT_EQ(q[0], q[1]) << width << "+" << offset;
            for (int32_t x = 0; x < width; ++x) {
                ASSERT_EQ(s[0][x], 1000 + line[x]);
                ASSERT_EQ(q[0][x], 100000 + line[x] * line[x]);
            }
            EXPECT_EQ(s[1][width], 1000);  // nothing written past the count
        }
}

// Column sums of `lines` rows of an image and the brute-force box variance.
struct Image {
    int32_t width;
    std::vector<std::vector<uint8_t>> rows;

    int At(int r, int c) const {
        c = c < 0 ? 0 : (c >= width ? width - 1 : c);
        return rows[r][c];
    }
};

TEST(BoxVariance, MatchesTheBoxAndBothPathsAgree) {
    std::mt19937 rng(11);
    for (int32_t radius : {0, 1, 4, 8, 12})
        for (int32_t width : KernelTestWidths()) {
            if (width < 2 * radius + 1) continue;
            Image img{width, {}};
            for (int r = 0; r < 2 * radius + 1; ++r) img.rows.push_back(RandomBytes(rng, width));
            std::vector<int32_t> s(width, 0), q(width, 0);
            for (const auto& row : img.rows) AddLineToColumnSums(s.data(), q.data(), row.data(), width);
            std::vector<int32_t> out[2] = {std::vector<int32_t>(width + 1, -7),
                                           std::vector<int32_t>(width + 1, -7)};
            ASSERT_TRUE(BoxVarianceRow(out[0].data(), s.data(), q.data(), width, radius, KernelPath::Scalar));
            ASSERT_TRUE(BoxVarianceRow(out[1].data(), s.data(), q.data(), width, radius, KernelPath::Vector));
            EXPECT_EQ(out[0], out[1]) << "r=" << radius << " w=" << width;
            EXPECT_EQ(out[0][width], -7);
            const double n = (2.0 * radius + 1) * (2.0 * radius + 1);
            for (int32_t x = 0; x < width; ++x) {
                long long sum = 0, sq = 0;
                for (int r = 0; r < 2 * radius + 1; ++r)
                    for (int c = x - radius; c <= x + radius; ++c) {
                        sum += img.At(r, c);
                        sq += img.At(r, c) * img.At(r, c);
                    }
                const int32_t expected = static_cast<int32_t>(sq / n - (sum / n) * (sum / n) + 0.5);
                ASSERT_EQ(out[0][x], expected) << "r=" << radius << " w=" << width << " x=" << x;
            }
        }
}

TEST(BoxVariance, ConstantImageIsZeroEverywhere) {
    const int32_t width = 61, radius = 8;
    std::vector<int32_t> s(width, 0), q(width, 0);
    const std::vector<uint8_t> row(width, 200);
    for (int r = 0; r < 2 * radius + 1; ++r) AddLineToColumnSums(s.data(), q.data(), row.data(), width);
    for (KernelPath path : {KernelPath::Scalar, KernelPath::Vector}) {
        std::vector<int32_t> out(width, -1);
        ASSERT_TRUE(BoxVarianceRow(out.data(), s.data(), q.data(), width, radius, path));
        for (int32_t v : out) ASSERT_EQ(v, 0);
    }
}

TEST(BoxVariance, RefusesRowsShorterThanTheWindow) {
    std::vector<int32_t> s(8, 0), q(8, 0), out(8, 5);
    EXPECT_FALSE(BoxVarianceRow(out.data(), s.data(), q.data(), 8, 4));
    EXPECT_FALSE(BoxVarianceRow(out.data(), s.data(), q.data(), 8, -1));
    EXPECT_FALSE(BoxVarianceRow(out.data(), s.data(), q.data(), 0, 0));
    for (int32_t v : out) EXPECT_EQ(v, 5);
}

}  // namespace
