/*
 * Checks the resampling kernels and their weight tables. The kernel tests run the scalar and
 * vector paths on random or hand-picked lines and compare both with a direct fixed-point sum, with
 * a guard byte after each output to catch overruns. The weight tests first ask ResampleTaps for a
 * tap count, then size the weight and index arrays as taps × destination and fill them with
 * FillResampleWeights. The two calls must therefore get the same source, destination, kernel and
 * parameter.
 */
#include "analysis/resampling_kernels.h"

#include <gtest/gtest.h>

#include <random>
#include <vector>

#include "kernel_test_data.h"

namespace {

// Reference rounding for weights in 1/64 units: add 32, shift right by 6 and clamp to 0..255. A
// sum of 96 (32·1 + 32·2) gives 128 >> 6 = 2, and 64·255 + 64·255 = 32640 gives 510, which is
// clamped to 255. Any negative sum gives 0.
int Expected(int32_t sum) {
    const int v = (sum + 32) >> 6;
    return v <= 0 ? 0 : (v >= 255 ? 255 : v);
}

TEST(BlendLines, FixedPointRounding) {
    struct Row {
        const char* name;
        int16_t wa, wb;
        uint8_t a, b;
        uint8_t expected;
    };
    const Row rows[] = {
        {"copies the first line", 64, 0, 77, 200, 77}, {"halves", 32, 32, 1, 2, 2},
        {"negative lobe", -64, 64, 255, 0, 0},         {"saturates", 64, 64, 255, 255, 255},
        {"sum 16288 gives 255", 64, 0, 255, 0, 255},
    };
    // Every row runs on both paths over 40 bytes, and every output byte must match, so the paths
    // cannot differ in rounding or clamping.
    for (const Row& row : rows)
        for (KernelPath path : {KernelPath::Scalar, KernelPath::Vector}) {
            const std::vector<uint8_t> a(40, row.a), b(40, row.b);
            std::vector<uint8_t> out(40, 9);
            const int16_t w[2] = {row.wa, row.wb};
            BlendLines(a.data(), b.data(), out.data(), 40, w, path);
            for (uint8_t v : out) ASSERT_EQ(v, row.expected) << row.name;
        }
}

TEST(FilterRowsV, VectorAndScalarAgreeForEveryTapCount) {
    std::mt19937 rng(3);
    for (int taps = kMinResampleTaps; taps <= kMaxResampleTaps; ++taps)
        for (int32_t width : KernelTestWidths())
            for (int offset : KernelTestOffsets()) {
                std::vector<std::vector<uint8_t>> data;
                std::vector<const uint8_t*> rows;
                for (int t = 0; t < taps; ++t) data.push_back(RandomBytes(rng, width + offset));
                // Row t starts (t·offset) mod (offset + 1) bytes into its buffer, so the rows have
                // different alignments. That shift is at most offset, so width bytes from it stay
                // inside the width + offset buffer.
                for (int t = 0; t < taps; ++t) rows.push_back(data[t].data() + (t * offset) % (offset + 1));
                std::vector<int16_t> w(taps);
                // Alternate between resampling-like weights and the full int16 range.
                for (auto& x : w)
                    x = static_cast<int16_t>(offset % 2 ? rng() : static_cast<int>(rng() % 129) - 32);
                // The one extra byte holds 0xEE as a guard, so neither path may write past width.
                std::vector<uint8_t> out[2] = {std::vector<uint8_t>(width + 1, 0xEE),
                                               std::vector<uint8_t>(width + 1, 0xEE)};
                FilterRowsV(rows.data(), taps, w.data(), out[0].data(), width, KernelPath::Scalar);
                FilterRowsV(rows.data(), taps, w.data(), out[1].data(), width, KernelPath::Vector);
                ASSERT_EQ(out[0], out[1]) << "taps=" << taps << " w=" << width << " off=" << offset;
                EXPECT_EQ(out[0][width], 0xEE);
                // The scalar result must also equal the direct weighted sum, rounded by Expected.
                for (int32_t x = 0; x < width; ++x) {
                    int32_t sum = 0;
                    for (int t = 0; t < taps; ++t) sum += w[t] * rows[t][x];
                    ASSERT_EQ(out[0][x], Expected(sum));
                }
            }
}

TEST(FilterRowsV, OutOfRangeTapCountsAndEmptyLinesWriteNothing) {
    const std::vector<uint8_t> line(32, 100);
    const uint8_t* rows[12];
    for (auto& r : rows) r = line.data();
    const int16_t w[12] = {64};
    // Tap counts 0, 1 and 12 lie outside the accepted range, and a zero width has nothing to do.
    // In each case the output must keep its 7s. These calls rely on the default path argument.
    for (int taps : {0, 1, 12}) {
        std::vector<uint8_t> out(32, 7);
        FilterRowsV(rows, taps, w, out.data(), 32);
        EXPECT_EQ(out, std::vector<uint8_t>(32, 7)) << taps;
    }
    std::vector<uint8_t> out(4, 7);
    FilterRowsV(rows, 2, w, out.data(), 0);
    EXPECT_EQ(out, std::vector<uint8_t>(4, 7));
}

TEST(ResampleLineTaps, EveryTapCountFollowsTheFormula) {
    std::mt19937 rng(5);
    const int32_t srcWidth = 50, count = 37;
    const auto src = RandomBytes(rng, srcWidth);
    for (int taps = kMinResampleTaps; taps <= kMaxResampleTaps; ++taps) {
        std::vector<int16_t> w(count * taps);
        std::vector<int32_t> p(count * taps);
        for (auto& x : w) x = static_cast<int16_t>(static_cast<int>(rng() % 161) - 48);
        for (auto& x : p) x = static_cast<int32_t>(rng() % srcWidth);
        std::vector<uint8_t> out(count + 1, 0xEE);
        // Output i reads taps weights and taps source indices starting at i·taps, gathers the
        // source bytes at those indices and rounds the weighted sum the same way as FilterRowsV.
        ResampleLineTaps(taps, src.data(), out.data(), count, w.data(), p.data());
        for (int32_t i = 0; i < count; ++i) {
            int32_t sum = 0;
            for (int t = 0; t < taps; ++t) sum += w[i * taps + t] * src[p[i * taps + t]];
            ASSERT_EQ(out[i], Expected(sum)) << "taps=" << taps << " i=" << i;
        }
        EXPECT_EQ(out[count], 0xEE);
    }
    std::vector<uint8_t> out(4, 7);
    const int16_t w[2] = {64, 0};
    const int32_t p[2] = {0, 0};
    // One tap and a zero count must both leave the output untouched.
    ResampleLineTaps(1, src.data(), out.data(), 1, w, p);
    ResampleLineTaps(2, src.data(), out.data(), 0, w, p);
    EXPECT_EQ(out, std::vector<uint8_t>(4, 7));
}

// ---------------------------------------------------------------------------
// Weight tables.

struct TapsRow {
    const char* name;
    int32_t source, destination, kernel;
    double parameter;
    int32_t taps;
};

// The name field becomes the test name suffix through the lambda in the instantiation, so each
// name must be a valid identifier.
class ResampleTapsTest : public ::testing::TestWithParam<TapsRow> {};

TEST_P(ResampleTapsTest, TapsOfTheKernel) {
    const TapsRow& r = GetParam();
    EXPECT_EQ(ResampleTaps(r.source, r.destination, r.kernel, r.parameter), r.taps);
}

// Linear, quadratic and cubic always use 2, 3 and 4 taps. A negative cubic parameter, an empty
// axis or an unknown kernel number give 0. Windowed sine widens with the reduction: at 100 to 50,
// d = 0.5 and 4 / d + 1 = 9.
INSTANTIATE_TEST_SUITE_P(Weights, ResampleTapsTest,
                         ::testing::Values(TapsRow{"Linear", 10, 20, kKernelLinear, 0.0, 2},
                                           TapsRow{"Quadratic", 10, 7, kKernelQuadratic, 0.0, 3},
                                           TapsRow{"Cubic", 10, 30, kKernelCubic, 0.5, 4},
                                           TapsRow{"CubicNegativeParameter", 10, 30, kKernelCubic, -1.0, 0},
                                           TapsRow{"SineHalf", 100, 50, kKernelWindowedSine, 0.0, 9},
                                           // 4 / d + 1 reaches 12 at d = 4/11: the cap binds.
                                           TapsRow{"SineCapped", 110, 40, kKernelWindowedSine, 0.0, 11},
                                           TapsRow{"SineOnAnAxisThatKeeps", 10, 10, kKernelWindowedSine, 0.0,
                                                   0},
                                           TapsRow{"EmptyDestination", 10, 0, kKernelLinear, 0.0, 0},
                                           TapsRow{"EmptySource", 0, 10, kKernelCubic, 0.5, 0},
                                           TapsRow{"UnknownKernel", 10, 20, 7, 0.0, 0}),
                         [](const ::testing::TestParamInfo<TapsRow>& info) { return info.param.name; });

// One expected output: the weights and the clamped source indices that one destination index
// should receive.
struct WeightRow {
    const char* name;
    int32_t source, destination, kernel;
    double parameter;
    int32_t index;  // destination index checked
    std::vector<int16_t> weights;
    std::vector<int32_t> indices;
};

class ResampleWeightsTest : public ::testing::TestWithParam<WeightRow> {};

TEST_P(ResampleWeightsTest, WeightsAndIndicesOfOneOutput) {
    const WeightRow& r = GetParam();
    const int32_t taps = ResampleTaps(r.source, r.destination, r.kernel, r.parameter);
    ASSERT_EQ(taps, int32_t(r.weights.size()));
    std::vector<int16_t> w(size_t(taps * r.destination));
    std::vector<int32_t> p(w.size());
    FillResampleWeights(r.source, r.destination, r.kernel, r.parameter, taps, w.data(), p.data());
    // Weights and indices are stored output after output, taps entries each, so output i occupies
    // [i·taps, (i+1)·taps).
    EXPECT_EQ(std::vector<int16_t>(w.begin() + r.index * taps, w.begin() + (r.index + 1) * taps), r.weights);
    EXPECT_EQ(std::vector<int32_t>(p.begin() + r.index * taps, p.begin() + (r.index + 1) * taps), r.indices);
}

// The rows follow u = (i + 0.5)·source/destination − 0.5. For LinearDoubleSecond, u = 0.25, n = 0
// and f = 0.25, which gives 48 and 16. For CubicHalfAtTheEnd, u = 6.5, so the taps n − 1..n + 2
// run 5..8, and 8 is clamped to 7. Quadratic taps are n − 1..n + 1, so u = 0.25 gives −1, 0, 1,
// which clamps to 0, 0, 1.
INSTANTIATE_TEST_SUITE_P(
    Weights, ResampleWeightsTest,
    ::testing::Values(
        // u = -0.25: n = -1, f = 0.75; index -1 repeats the edge.
        WeightRow{"LinearDoubleFirst", 4, 8, kKernelLinear, 0.0, 0, {16, 48}, {0, 0}},
        WeightRow{"LinearDoubleSecond", 4, 8, kKernelLinear, 0.0, 1, {48, 16}, {0, 1}},
        // An unchanged axis is reproduced exactly.
        WeightRow{"CubicUnchanged", 5, 5, kKernelCubic, 0.5, 2, {0, 64, 0, 0}, {1, 2, 3, 4}},
        // Half size: f = 0.5, Catmull-Rom -1/16, 9/16, 9/16, -1/16.
        WeightRow{"CubicHalf", 8, 4, kKernelCubic, 0.5, 1, {-4, 36, 36, -4}, {1, 2, 3, 4}},
        WeightRow{"CubicHalfAtTheEnd", 8, 4, kKernelCubic, 0.5, 3, {-4, 36, 36, -4}, {5, 6, 7, 7}},
        WeightRow{"QuadraticNear", 3, 2, kKernelQuadratic, 0.0, 0, {-4, 56, 12}, {0, 0, 1}},
        // f = 0.75 above one half: the centre moves on, f = -0.25.
        WeightRow{"QuadraticShifted", 3, 2, kKernelQuadratic, 0.0, 1, {12, 56, -4}, {1, 2, 2}}),
    [](const ::testing::TestParamInfo<WeightRow>& info) { return info.param.name; });

// A sum of exactly 64 keeps flat areas unchanged, since (64·v + 32) >> 6 = v. Indices must stay
// inside the source at both edges, for enlargements such as 13 to 40 and reductions alike.
// Combinations with 0 taps are skipped.
TEST(ResampleWeights, EveryRowSumsTo64) {
    const int32_t kernels[] = {kKernelCubic, kKernelQuadratic, kKernelLinear, kKernelWindowedSine};
    const int32_t sizes[][2] = {{7, 3}, {100, 37}, {13, 40}, {640, 64}, {9, 8}, {5, 61}};
    for (int32_t kernel : kernels) {
        for (const auto& size : sizes) {
            const int32_t taps = ResampleTaps(size[0], size[1], kernel, 0.65);
            if (taps == 0) continue;
            std::vector<int16_t> w(size_t(taps * size[1]));
            std::vector<int32_t> p(w.size());
            FillResampleWeights(size[0], size[1], kernel, 0.65, taps, w.data(), p.data());
            for (int32_t i = 0; i < size[1]; ++i) {
                int sum = 0;
                for (int32_t k = 0; k < taps; ++k) {
                    sum += w[size_t(i * taps + k)];
                    ASSERT_GE(p[size_t(i * taps + k)], 0);
                    ASSERT_LT(p[size_t(i * taps + k)], size[0]);
                }
                ASSERT_EQ(sum, 64) << "kernel " << kernel << " " << size[0] << "->" << size[1] << " i=" << i;
            }
        }
    }
}

// At 100 to 10, d = 0.1 and 4 / d + 1 = 41, which is cut to 11 taps. Every weight of every output
// must be strictly positive.
TEST(ResampleWeights, SineReductionToATenthHasElevenPositiveTaps) {
    const int32_t taps = ResampleTaps(100, 10, kKernelWindowedSine, 0.0);
    ASSERT_EQ(taps, 11);
    std::vector<int16_t> w(size_t(taps * 10));
    std::vector<int32_t> p(w.size());
    FillResampleWeights(100, 10, kKernelWindowedSine, 0.0, taps, w.data(), p.data());
    for (int16_t v : w) EXPECT_GT(v, 0);
}

}  // namespace
