/*
 * Checks the noise-reduction kernels by running each vector path against the scalar path on random
 * lines of many widths and offsets, and against brute-force or hand-worked results where the
 * scalar rule is simple. The buffer test fixes the memory layout: a line width rounded up to 16
 * bytes, rings of 25 lines followed by single lines in one block, and a separate row block. Box
 * variance needs column sums first, so those tests accumulate 2r+1 lines with AddLineToColumnSums
 * and then compare BoxVarianceRow with a direct sum over the clamped window. The other line
 * kernels run through small adapters that return every byte written, so one parameterized test
 * covers them all.
 */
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
    // A width of 1 rounds up to 16 and a width of 100 to 112, the next multiple of 16.
    EXPECT_EQ(b.LineWidth(), 16);
    ASSERT_EQ(b.SetLineWidth(100), 0);
    EXPECT_EQ(b.LineWidth(), 112);
    uint8_t* first = b.RingLine(0, 0);
    // The first pointer is kept so the check below can tell whether the block moved.
    ASSERT_EQ(b.SetLineWidth(110), 0);  // rounds to the same width: no reallocation
    EXPECT_EQ(b.RingLine(0, 0), first);
    const size_t w = 112;
    EXPECT_EQ(reinterpret_cast<uintptr_t>(first) % 16, 0u);
    EXPECT_EQ(b.RingLine(3, 7), first + (3 * 25 + 7) * w);
    EXPECT_EQ(b.SingleLine(0), first + 275 * w);
    EXPECT_EQ(b.SingleLine(8), first + 283 * w);
    // The row block is separate from the line block; rows are one rounded width apart and carry
    // their own 16-byte alignment.
    EXPECT_EQ(b.Row(5), b.Row(0) + 5 * w);
    EXPECT_EQ(reinterpret_cast<uintptr_t>(b.Row(0)) % 16, 0u);
    // The whole block, including the spare lines, is writable.
    for (int i = 0; i < NoiseReductionBuffers::kLinePointers; ++i) b.Lines()[i][w - 1] = 1;
    b.Row(5)[w - 1] = 1;
    // A zero width is refused with -1, and LineWidth then reads 0 rather than the previous 112.
    EXPECT_EQ(b.SetLineWidth(0), -1);
    EXPECT_EQ(b.LineWidth(), 0);
}

TEST(ColumnSums, VectorAndScalarAgree) {
    std::mt19937 rng(7);
    for (const NamedKernelPath& vector : VectorKernelPaths())
        for (int32_t width : KernelTestWidths())
            for (int offset : KernelTestOffsets()) {
                // The line has offset extra bytes so that a shifted copy can be added and then
                // subtracted again, which leaves only the unshifted line in the sums.
                const auto line = RandomBytes(rng, width + offset);
                std::vector<int32_t> s[2], q[2];
                for (int p = 0; p < 2; ++p) {
                    // Starting values other than zero show that the kernels add to the sums rather
                    // than overwrite them; entry width is a guard that must keep its start value.
                    s[p].assign(width + 1, 1000);
                    q[p].assign(width + 1, 100000);
                }
                const KernelPath paths[2] = {KernelPath::Scalar, vector.path};
                for (int p = 0; p < 2; ++p) {
                    AddLineToColumnSums(s[p].data(), q[p].data(), line.data() + offset, width, paths[p]);
                    AddLineToColumnSums(s[p].data(), q[p].data(), line.data(), width, paths[p]);
                    SubtractLineFromColumnSums(s[p].data(), q[p].data(), line.data() + offset, width,
                                               paths[p]);
                }
                EXPECT_EQ(s[0], s[1]) << vector.name << " " << width << "+" << offset;
                EXPECT_EQ(q[0], q[1]) << vector.name << " " << width << "+" << offset;
                for (int32_t x = 0; x < width; ++x) {
                    // Add, add, subtract leaves one copy of the line: line[x] = 200 gives s = 1200
                    // and q = 140000.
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

    // Clamps the column to 0..width-1, so the window repeats the edge pixel; rows need no clamp
    // because exactly 2r+1 rows are built.
    int At(int r, int c) const {
        c = c < 0 ? 0 : (c >= width ? width - 1 : c);
        return rows[r][c];
    }
};

TEST(BoxVariance, MatchesTheBoxAndBothPathsAgree) {
    std::mt19937 rng(11);
    for (int32_t radius : {0, 1, 4, 8, 12})
        for (int32_t width : KernelTestWidths()) {
            // BoxVarianceRow refuses a window wider than the row (see
            // RefusesRowsShorterThanTheWindow), so those widths are skipped.
            if (width < 2 * radius + 1) continue;
            Image img{width, {}};
            for (int r = 0; r < 2 * radius + 1; ++r) img.rows.push_back(RandomBytes(rng, width));
            std::vector<int32_t> s(width, 0), q(width, 0);
            for (const auto& row : img.rows) AddLineToColumnSums(s.data(), q.data(), row.data(), width);
            // Each output gets one extra entry set to -7 to catch writes past width.
            std::vector<int32_t> out[2] = {std::vector<int32_t>(width + 1, -7),
                                           std::vector<int32_t>(width + 1, -7)};
            ASSERT_TRUE(BoxVarianceRow(out[0].data(), s.data(), q.data(), width, radius, KernelPath::Scalar));
            for (const NamedKernelPath& vector : VectorKernelPaths()) {
                ASSERT_TRUE(BoxVarianceRow(out[1].data(), s.data(), q.data(), width, radius, vector.path));
                EXPECT_EQ(out[0], out[1]) << vector.name << " r=" << radius << " w=" << width;
            }
            EXPECT_EQ(out[0][width], -7);
            // n is the window area: radius 4 gives 9 * 9 = 81 pixels.
            const double n = (2.0 * radius + 1) * (2.0 * radius + 1);
            for (int32_t x = 0; x < width; ++x) {
                long long sum = 0, sq = 0;
                for (int r = 0; r < 2 * radius + 1; ++r)
                    for (int c = x - radius; c <= x + radius; ++c) {
                        sum += img.At(r, c);
                        sq += img.At(r, c) * img.At(r, c);
                    }
                // Population variance E[v²] − E[v]², rounded half up; with radius 0, n = 1, so
                // every expected value is 0.
                const int32_t expected = static_cast<int32_t>(sq / n - (sum / n) * (sum / n) + 0.5);
                ASSERT_EQ(out[0][x], expected) << "r=" << radius << " w=" << width << " x=" << x;
            }
        }
}

TEST(BoxVariance, ConstantImageIsZeroEverywhere) {
    const int32_t width = 61, radius = 8;
    std::vector<int32_t> s(width, 0), q(width, 0);
    const std::vector<uint8_t> row(width, 200);
    // Seventeen identical rows of 200 make every window constant.
    for (int r = 0; r < 2 * radius + 1; ++r) AddLineToColumnSums(s.data(), q.data(), row.data(), width);
    for (KernelPath path : {KernelPath::Scalar, KernelPath::Vector, KernelPath::Wide}) {
        std::vector<int32_t> out(width, -1);
        ASSERT_TRUE(BoxVarianceRow(out.data(), s.data(), q.data(), width, radius, path));
        for (int32_t v : out) ASSERT_EQ(v, 0);
    }
}

TEST(BoxVariance, RefusesRowsShorterThanTheWindow) {
    std::vector<int32_t> s(8, 0), q(8, 0), out(8, 5);
    // Radius 4 needs a window 9 wide, one more than the row's 8.
    EXPECT_FALSE(BoxVarianceRow(out.data(), s.data(), q.data(), 8, 4));
    EXPECT_FALSE(BoxVarianceRow(out.data(), s.data(), q.data(), 8, -1));
    EXPECT_FALSE(BoxVarianceRow(out.data(), s.data(), q.data(), 0, 0));
    // A refused call writes nothing into out.
    for (int32_t v : out) EXPECT_EQ(v, 5);
}

}  // namespace

namespace {

// One line kernel run on random lines at a given path; returns every byte
// it wrote.
using LineKernelRun = std::vector<uint8_t> (*)(const std::vector<std::vector<uint8_t>>& in, int32_t width,
                                               KernelPath path);

// inputs is the number of random lines of width bytes handed to run.
struct LineKernelCase {
    const char* name;
    int inputs;
    LineKernelRun run;
};

std::vector<uint8_t> RunRgbToYcc(const std::vector<std::vector<uint8_t>>& in, int32_t w, KernelPath path) {
    // Three output planes of w bytes lie back to back, followed by one trailing byte that is part
    // of the compared output.
    std::vector<uint8_t> out(3 * static_cast<size_t>(w) + 1);
    RgbToYccLine(in[0].data(), in[1].data(), in[2].data(), out.data(), out.data() + w, out.data() + 2 * w, w,
                 path);
    return out;
}

std::vector<uint8_t> RunYccToRgb(const std::vector<std::vector<uint8_t>>& in, int32_t w, KernelPath path) {
    std::vector<uint8_t> out(3 * static_cast<size_t>(w) + 1);
    YccToRgbLine(out.data(), out.data() + w, out.data() + 2 * w, in[0].data(), in[1].data(), in[2].data(), w,
                 path);
    return out;
}

template <void (*Kernel)(uint8_t*, int32_t, uint8_t*, KernelPath)>
std::vector<uint8_t> RunHorizontal(const std::vector<std::vector<uint8_t>>& in, int32_t w, KernelPath path) {
    // The kernel smooths a copy of the first w input bytes in place, using w + 32 bytes of
    // scratch.
    std::vector<uint8_t> line(in[0].begin(), in[0].begin() + w);
    std::vector<uint8_t> scratch(static_cast<size_t>(w) + 32);
    Kernel(line.data(), w, scratch.data(), path);
    return line;
}

template <int Taps, void (*Kernel)(const uint8_t* const*, uint8_t*, int32_t, KernelPath)>
std::vector<uint8_t> RunVertical(const std::vector<std::vector<uint8_t>>& in, int32_t w, KernelPath path) {
    // Gives the kernel one input line per tap as an array of row pointers.
    const uint8_t* lines[Taps];
    for (int i = 0; i < Taps; ++i) lines[i] = in[i].data();
    std::vector<uint8_t> out(static_cast<size_t>(w));
    Kernel(lines, out.data(), w, path);
    return out;
}

std::vector<uint8_t> RunEdgeColumn(const std::vector<std::vector<uint8_t>>& in, int32_t w, KernelPath path) {
    std::vector<uint8_t> out(static_cast<size_t>(w));
    EdgeAwareSmoothColumn(in[0].data(), in[1].data(), in[2].data(), out.data(), w, path);
    return out;
}

template <int Near>
std::vector<uint8_t> RunEdgeRow(const std::vector<std::vector<uint8_t>>& in, int32_t w, KernelPath path) {
    // Near is passed as the kernel's int argument: RunEdgeRow<1> is the near case and
    // RunEdgeRow<0> the far case.
    std::vector<uint8_t> line(in[0].begin(), in[0].begin() + w);
    std::vector<uint8_t> scratch(static_cast<size_t>(w));
    EdgeAwareSmoothRow(line.data(), w, Near, scratch.data(), path);
    return line;
}

// Random tables give every sum from 0 to 510, saturated both ways.
template <int Monochrome>
std::vector<uint8_t> RunAddGrain(const std::vector<std::vector<uint8_t>>& in, int32_t w, KernelPath path) {
    std::mt19937 rng(4);
    // Three tables of 128 × 128 random bytes, one per output line.
    const std::vector<uint8_t> tables = RandomBytes(rng, 3 * 128 * 128);
    std::vector<uint8_t> out;
    // Grain is applied for three row indices, and the three lines from each row are appended to
    // one result.
    for (int64_t row : {0, 77, 128 + 5}) {
        // Each row starts from fresh copies of the inputs, so grain from one row never builds on
        // another.
        std::vector<uint8_t> l0(in[0].begin(), in[0].end()), l1(in[1].begin(), in[1].end()),
            l2(in[2].begin(), in[2].end());
        AddGrainLines(tables.data(), l0.data(), l1.data(), l2.data(), w, row, Monochrome, path);
        for (const auto* l : {&l0, &l1, &l2}) out.insert(out.end(), l->begin(), l->end());
    }
    return out;
}

class NoiseLineKernels : public ::testing::TestWithParam<LineKernelCase> {};

TEST_P(NoiseLineKernels, EveryVectorFormGivesTheScalarBytes) {
    const LineKernelCase& c = GetParam();
    std::mt19937 rng(11);
    for (int32_t width : KernelTestWidths()) {
        std::vector<std::vector<uint8_t>> in;
        for (int i = 0; i < c.inputs; ++i) in.push_back(RandomBytes(rng, static_cast<size_t>(width)));
        // Saturated lines reach the largest intermediate sums.
        if (width == 64)
            for (auto& line : in) std::fill(line.begin(), line.end(), 255);
        // The scalar output of the same inputs is the reference each vector path must match byte
        // for byte.
        const std::vector<uint8_t> reference = c.run(in, width, KernelPath::Scalar);
        for (const NamedKernelPath& vector : VectorKernelPaths())
            EXPECT_EQ(c.run(in, width, vector.path), reference) << vector.name << " width " << width;
    }
}

INSTANTIATE_TEST_SUITE_P(
    Kernels, NoiseLineKernels,
    ::testing::Values(LineKernelCase{"RgbToYcc", 3, RunRgbToYcc}, LineKernelCase{"YccToRgb", 3, RunYccToRgb},
                      LineKernelCase{"HorizontalSmooth25", 1, RunHorizontal<HorizontalSmooth25>},
                      LineKernelCase{"HorizontalSmooth9", 1, RunHorizontal<HorizontalSmooth9>},
                      LineKernelCase{"VerticalSmooth25", 25, RunVertical<25, VerticalSmooth25>},
                      LineKernelCase{"VerticalSmooth9", 9, RunVertical<9, VerticalSmooth9>},
                      LineKernelCase{"EdgeAwareColumn", 3, RunEdgeColumn},
                      LineKernelCase{"EdgeAwareRowNear", 1, RunEdgeRow<1>},
                      LineKernelCase{"EdgeAwareRowFar", 1, RunEdgeRow<0>},
                      LineKernelCase{"AddGrain", 3, RunAddGrain<0>},
                      LineKernelCase{"AddGrainMonochrome", 3, RunAddGrain<1>}),
    [](const ::testing::TestParamInfo<LineKernelCase>& info) { return info.param.name; });

TEST(NoiseLineKernels, ScalarRulesOnKnownPixels) {
    // Edge-aware: the nearer neighbour weighs most, a flat line stays flat.
    uint8_t out = 0;
    const uint8_t c = 100, p = 104, q = 200;
    EdgeAwareSmoothColumn(&c, &p, &q, &out, 1, KernelPath::Scalar);
    // t = avg(104, 200) & ~1 = 152, t = avg(104, 152) & ~1 = 128, avg(100, 128) = 114.
    EXPECT_EQ(out, 114);
    // Grey maps to Y = grey, Cb = Cr = 128 and back.
    const uint8_t g = 90;
    uint8_t y = 0, cb = 0, cr = 0, b2 = 0, g2 = 0, r2 = 0;
    RgbToYccLine(&g, &g, &g, &y, &cb, &cr, 1, KernelPath::Scalar);
    EXPECT_EQ(y, 90);
    EXPECT_EQ(cb, 128);
    EXPECT_EQ(cr, 128);
    // No path argument is given, so this call uses the kernel's default path.
    YccToRgbLine(&b2, &g2, &r2, &y, &cb, &cr, 1);
    EXPECT_EQ(b2, 90);
    EXPECT_EQ(g2, 90);
    EXPECT_EQ(r2, 90);
    // A flat line is a fixed point of both low-passes.
    std::vector<uint8_t> line(40, 77), scratch(80);
    HorizontalSmooth25(line.data(), 40, scratch.data(), KernelPath::Scalar);
    HorizontalSmooth9(line.data(), 40, scratch.data(), KernelPath::Scalar);
    EXPECT_EQ(line, std::vector<uint8_t>(40, 77));
}

}  // namespace
