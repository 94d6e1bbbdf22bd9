/*
 * Checks the sharpening kernels: a row blur done in place, a vertical blur over row pointers, and
 * a three-line luma mix. Each vector path listed by VectorKernelPaths must return the scalar
 * path's bytes on random data for several widths and start offsets. Two small cases pin down edge
 * repetition and the luma weights.
 */
#include "analysis/sharpening_kernels.h"

#include <gtest/gtest.h>

#include <random>
#include <vector>

#include "analysis/sharpening_tables.h"
#include "analysis/tests/kernel_test_data.h"

namespace {

struct BlurRowCase {
    const char* name;
    int32_t taps;
    double sigma;
};

// Each case picks a tap count and a sigma for BuildSmoothingKernel. Seeding the generator with the
// tap count keeps every case reproducible.
class SharpeningKernels : public ::testing::TestWithParam<BlurRowCase> {};

// The vector forms give the bytes of the scalar references for every width
// and line offset.
TEST_P(SharpeningKernels, VectorMatchesScalar) {
    const BlurRowCase& p = GetParam();
    int16_t taps[kSmoothingTaps];
    BuildSmoothingKernel(taps, p.sigma, p.taps);
    std::mt19937 rng(p.taps);
    for (int32_t w : KernelTestWidths()) {
        for (int off : KernelTestOffsets()) {
            std::vector<uint8_t> line = RandomBytes(rng, size_t(w + off));
            std::vector<std::vector<uint8_t>> rows;
            std::vector<const uint8_t*> pointers;
            for (int t = 0; t < p.taps; ++t) rows.push_back(RandomBytes(rng, size_t(w + off)));
            for (auto& r : rows) pointers.push_back(r.data() + off);
            // BlurRow gets width + taps + 16 bytes of scratch space next to the line it rewrites
            // in place.
            std::vector<uint8_t> scratch(size_t(w + p.taps + 16));
            std::vector<uint8_t> scalar = line, columns(static_cast<size_t>(w)), luma(static_cast<size_t>(w));
            BlurRow(scalar.data() + off, scratch.data(), taps, p.taps, w, KernelPath::Scalar);
            BlurColumns(pointers.data(), columns.data(), taps, p.taps, w, KernelPath::Scalar);
            LumaLine(pointers[0], pointers[1], pointers[2], luma.data(), w, KernelPath::Scalar);
            for (const NamedKernelPath& form : VectorKernelPaths()) {
                // The line is copied afresh for each vector path because BlurRow overwrites its
                // input. b is then reused for the column and luma outputs.
                std::vector<uint8_t> vector = line, b(static_cast<size_t>(w));
                BlurRow(vector.data() + off, scratch.data(), taps, p.taps, w, form.path);
                ASSERT_EQ(scalar, vector) << form.name << " row w=" << w << " off=" << off;
                BlurColumns(pointers.data(), b.data(), taps, p.taps, w, form.path);
                ASSERT_EQ(columns, b) << form.name << " columns w=" << w << " off=" << off;
                LumaLine(pointers[0], pointers[1], pointers[2], b.data(), w, form.path);
                ASSERT_EQ(luma, b) << form.name << " luma w=" << w << " off=" << off;
            }
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Taps, SharpeningKernels,
                         ::testing::Values(BlurRowCase{"Five", 5, 0.75}, BlurRowCase{"Nine", 9, 1.309},
                                           BlurRowCase{"TwentyFive", 25, 1.995}),
                         [](const auto& info) { return std::string(info.param.name); });

// Index 1 sees 0, 0, 0, 0, 200, with the missing left pixel repeating 0, so (6·200 + 128) >> 8 =
// 5. Index 2 gives (58·200 + 6·200 + 128) >> 8 = 50. Index 5 sees only 200s, its own copies
// included.
TEST(SharpeningKernels, BlurRowRepeatsTheEndPixels) {
    // 6 58 128 58 6 over a step: the edge pixels see copies of themselves.
    int16_t taps[kSmoothingTaps];
    BuildSmoothingKernel(taps, 0.8, 5);
    ASSERT_EQ(taps[0], 6);
    ASSERT_EQ(taps[1], 58);
    ASSERT_EQ(taps[2], 128);
    std::vector<uint8_t> line = {0, 0, 0, 200, 200, 200};
    std::vector<uint8_t> scratch(16);
    BlurRow(line.data(), scratch.data(), taps, 5, 6, KernelPath::Scalar);
    EXPECT_EQ(line, (std::vector<uint8_t>{0, 5, 50, 150, 195, 200}));
}

TEST(SharpeningKernels, LumaWeights) {
    const uint8_t b[1] = {255}, g[1] = {0}, r[1] = {0};
    uint8_t out[1];
    // The arguments run blue, green, red. Full blue gives 29 and full red 77, in 8-bit fixed point
    // with 128 added before the shift.
    LumaLine(b, g, r, out, 1);
    EXPECT_EQ(out[0], (29 * 255 + 128) >> 8);
    LumaLine(r, r, b, out, 1);
    EXPECT_EQ(out[0], (77 * 255 + 128) >> 8);
}

}  // namespace
