/*
 * Tests LookupLutRow, which maps rows of three channel bytes through a colour table of 65 points
 * per axis by trilinear interpolation. The weights come from kTrilinearWeights, and the scalar and
 * vector paths are compared. The checks start with the weight table, then the identity table, the
 * rounding of the weighted mean and the table's last cell. They go on to random tables at output
 * steps of 1, 3 and 4, then to rows that overlap or share storage. Tables, random bytes and widths
 * come from the two test-data headers.
 */
#include "pipeline/lut_apply_kernels.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <vector>

#include "analysis/tests/kernel_test_data.h"
#include "lut_test_tables.h"

namespace {

// Both paths, so each test runs its checks on either.
const KernelPath kPaths[] = {KernelPath::Scalar, KernelPath::Vector};

const char* NameOf(KernelPath path) { return path == KernelPath::Scalar ? "scalar" : "vector"; }

// Looks up one pixel into three bytes.
void LookupPixel(const std::vector<uint8_t>& table, uint8_t p0, uint8_t p1, uint8_t p2, uint8_t out[3],
                 KernelPath path) {
    const uint8_t in0[1] = {p0}, in1[1] = {p1}, in2[1] = {p2};
    const uint8_t* in[3] = {in0, in1, in2};
    // Output pointers one byte apart with step 1 put the three channels in out[0..2].
    uint8_t* outs[3] = {out, out + 1, out + 2};
    LookupLutRow(table.data(), in, outs, 1, 1, path);
}

TEST(TrilinearWeights, EveryEntrySumsTo64AndMatchesItsCorners) {
    for (int a = 0; a < 4; ++a)
        for (int b = 0; b < 4; ++b)
            for (int c = 0; c < 4; ++c) {
                // Entry a·16 + b·4 + c holds the eight corner weights for a position a, b and c
                // quarters into a cell along the three axes. For a = 1, b = 2, c = 3, corner 0
                // gets 3 × 2 × 1 = 6 and corner 7 gets 1 × 2 × 3 = 6.
                const uint8_t* w = kTrilinearWeights.w[a * 16 + b * 4 + c];
                int sum = 0;
                for (int n = 0; n < 8; ++n) sum += w[n];
                // A cell's weights total 4³ = 64.
                EXPECT_EQ(sum, 64);
                EXPECT_EQ(w[0], (4 - a) * (4 - b) * (4 - c));
                // The checked corners place a, b and c on the index bits from high to low: corner
                // 3 takes b and c, and corner 5 takes a and c.
                EXPECT_EQ(w[3], (4 - a) * b * c);
                EXPECT_EQ(w[5], a * (4 - b) * c);
                EXPECT_EQ(w[7], a * b * c);
            }
}

TEST(LookupLutRow, IdentityReproducesEveryValueOnEveryAxis) {
    // Each output byte of the identity depends on its own channel only, so
    // every value of channel 0 against every value of channel 1, with
    // channel 2 at the values around the grid ends and in between, covers
    // every value on every axis.
    const std::vector<uint8_t> identity = IdentityTable();
    const uint8_t thirds[] = {0, 1, 2, 3, 4, 5, 127, 128, 250, 251, 252, 253, 254, 255};
    std::vector<uint8_t> c0(256), c1(256), c2(256), o0(256), o1(256), o2(256);
    for (int x = 0; x < 256; ++x) c0[x] = static_cast<uint8_t>(x);
    for (KernelPath path : kPaths)
        for (int order = 0; order < 3; ++order) {
            // The counting channel moves through the three axes.
            const uint8_t* rows[3] = {c0.data(), c1.data(), c2.data()};
            // Rotates the rows so that the counting channel is the first, third and then second
            // input.
            const uint8_t* in[3] = {rows[order], rows[(order + 1) % 3], rows[(order + 2) % 3]};
            uint8_t* out[3] = {o0.data(), o1.data(), o2.data()};
            for (int v1 = 0; v1 < 256; ++v1)
                for (uint8_t v2 : thirds) {
                    std::fill(c1.begin(), c1.end(), static_cast<uint8_t>(v1));
                    std::fill(c2.begin(), c2.end(), v2);
                    // One call covers all 256 values of the counting channel for one pair v1, v2.
                    LookupLutRow(identity.data(), in, out, 1, 256, path);
                    // The identity returns each input row unchanged, so the expected outputs are
                    // the rows in their rotated order.
                    const uint8_t* expected[3] = {in[0], in[1], in[2]};
                    ASSERT_TRUE(std::equal(o0.begin(), o0.end(), expected[0]))
                        << NameOf(path) << " " << order;
                    ASSERT_TRUE(std::equal(o1.begin(), o1.end(), expected[1]))
                        << NameOf(path) << " " << order;
                    ASSERT_TRUE(std::equal(o2.begin(), o2.end(), expected[2]))
                        << NameOf(path) << " " << order;
                }
        }
}

// The weighted mean is rounded up: (sum + 63) / 64.
TEST(LookupLutRow, RoundsTheWeightedMeanUp) {
    struct Row {
        const char* name;
        uint8_t point[3];       // value of byte 0 at grid point (1, 0, 0), the rest 0
        uint8_t pixel[3];       // looked-up pixel
        uint8_t expectedByte0;  // weight x value / 64, rounded up
    };
    const Row rows[] = {
        {"weight 16 of 64 times 1 gives 1, not 0", {1}, {1, 0, 0}, 1},
        {"weight 16 times 4 gives exactly 1", {4}, {1, 0, 0}, 1},
        {"weight 16 times 5 gives 2 (1.25 up)", {5}, {1, 0, 0}, 2},
        {"weight 48 times 255 gives 192 (191.25 up)", {255}, {3, 0, 0}, 192},
        {"weight 4 (b = c = 2) times 255 gives 16 (15.9 up)", {255}, {1, 2, 2}, 16},
        {"on the grid point itself", {200}, {4, 0, 0}, 200},
    };
    for (const Row& row : rows)
        for (KernelPath path : kPaths) {
            std::vector<uint8_t> table(kLutBytes, 0);
            // Only point (1, 0, 0) holds a value. A pixel value of 1 sits a quarter into the first
            // cell, giving that point weight 1 × 4 × 4 = 16 when the other channels are 0; a value
            // of 4 sits on the point, with weight 64.
            CAE_EnhanceCore::LutAt(table.data(), 1, 0, 0)[0] = row.point[0];
            // Outputs start at 9, so a missing write shows.
            uint8_t out[3] = {9, 9, 9};
            LookupPixel(table, row.pixel[0], row.pixel[1], row.pixel[2], out, path);
            EXPECT_EQ(out[0], row.expectedByte0) << row.name << " " << NameOf(path);
            // Byte 1 of every point is 0, so byte 1 of the result must be 0.
            EXPECT_EQ(out[1], 0) << row.name;
        }
}

TEST(LookupLutRow, TopCornerStaysInsideTheTable) {
    // The last cell reads points 64 on every axis, the last bytes of the table.
    std::vector<uint8_t> table(kLutBytes, 0);
    // 255 lies three quarters into cell 63, giving corner (64, 64, 64) the weight 3 × 3 × 3 = 27,
    // while the other corners read zeros.
    uint8_t* last = CAE_EnhanceCore::LutAt(table.data(), 64, 64, 64);
    last[0] = 255;
    last[1] = 128;
    last[2] = 64;
    for (KernelPath path : kPaths) {
        uint8_t out[3];
        LookupPixel(table, 255, 255, 255, out, path);
        // Weight 27 of 64: 255 x 27 / 64 = 107.6, 128 x 27 / 64 = 54, 64 x 27 / 64 = 27.
        EXPECT_EQ(out[0], 108) << NameOf(path);
        EXPECT_EQ(out[1], 54) << NameOf(path);
        EXPECT_EQ(out[2], 27) << NameOf(path);
    }
}

TEST(LookupLutRow, VectorAndScalarAgreeOnRandomTablesAndSteps) {
    std::mt19937 rng(12);
    for (uint32_t seed : {1u, 2u}) {
        const std::vector<uint8_t> table = RandomTable(seed);
        for (int32_t width : KernelTestWidths())
            for (int32_t step : {1, 3, 4}) {
                const std::vector<uint8_t> c[3] = {RandomBytes(rng, width), RandomBytes(rng, width),
                                                   RandomBytes(rng, width)};
                const uint8_t* in[3] = {c[0].data(), c[1].data(), c[2].data()};
                std::vector<uint8_t> result[2];
                for (int p = 0; p < 2; ++p) {
                    // width · step + 2 bytes: the third output starts two bytes after the first,
                    // so its last pixel still ends inside the buffer.
                    result[p].assign(static_cast<size_t>(width) * step + 2, 0xEE);
                    uint8_t* out[3] = {result[p].data(), result[p].data() + 1, result[p].data() + 2};
                    LookupLutRow(table.data(), in, out, step, width, kPaths[p]);
                }
                ASSERT_EQ(result[0], result[1]) << "width " << width << " step " << step;
            }
    }
}

// Rows of one byte a pixel, the output rows apart, overlapping one another,
// or on input rows: the vector form writes eight pixels at once only where
// that gives the bytes of writing pixel after pixel.
TEST(LookupLutRow, VectorAndScalarAgreeForEveryPlacementOfTheRows) {
    struct Placement {
        const char* name;
        // Offsets of the input rows and the output rows in one buffer.
        size_t in[3], out[3];
    };
    const size_t w = 1100;  // room for the widest row
    const Placement placements[] = {
        {"separate rows", {0, w, 2 * w}, {3 * w, 4 * w, 5 * w}},
        {"in place", {0, w, 2 * w}, {0, w, 2 * w}},
        {"outputs on each other's inputs", {0, w, 2 * w}, {w, 2 * w, 0}},
        {"outputs one byte apart", {0, w, 2 * w}, {3 * w, 3 * w + 1, 3 * w + 2}},
    };
    const std::vector<uint8_t> table = RandomTable(9);
    std::mt19937 rng(4);
    for (const Placement& p : placements)
        for (int32_t width : KernelTestWidths()) {
            // Fresh random bytes cover the rows and the space around them, so both runs start from
            // identical buffers.
            const std::vector<uint8_t> start = RandomBytes(rng, 6 * w + 8);
            std::vector<uint8_t> result[2];
            for (int k = 0; k < 2; ++k) {
                result[k] = start;
                uint8_t* b = result[k].data();
                const uint8_t* in[3] = {b + p.in[0], b + p.in[1], b + p.in[2]};
                uint8_t* out[3] = {b + p.out[0], b + p.out[1], b + p.out[2]};
                LookupLutRow(table.data(), in, out, 1, width,
                             k == 0 ? KernelPath::Scalar : KernelPath::Vector);
            }
            ASSERT_EQ(result[0], result[1]) << p.name << ", width " << width;
        }
}

TEST(LookupLutRow, InPlaceGivesTheSameBytes) {
    std::mt19937 rng(5);
    const std::vector<uint8_t> table = RandomTable(7);
    for (KernelPath path : kPaths) {
        std::vector<uint8_t> c[3] = {RandomBytes(rng, 101), RandomBytes(rng, 101), RandomBytes(rng, 101)};
        std::vector<uint8_t> o[3] = {std::vector<uint8_t>(101), std::vector<uint8_t>(101),
                                     std::vector<uint8_t>(101)};
        const uint8_t* in[3] = {c[0].data(), c[1].data(), c[2].data()};
        uint8_t* out[3] = {o[0].data(), o[1].data(), o[2].data()};
        // First into separate rows, the reference result.
        LookupLutRow(table.data(), in, out, 1, 101, path);
        uint8_t* same[3] = {c[0].data(), c[1].data(), c[2].data()};
        // Then over the inputs themselves, which matches only if every input byte is read before
        // its position is overwritten.
        LookupLutRow(table.data(), in, same, 1, 101, path);
        for (int n = 0; n < 3; ++n) EXPECT_EQ(c[n], o[n]) << NameOf(path);
    }
}

}  // namespace
