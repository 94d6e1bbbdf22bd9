#include "analysis/resampling_kernels.h"

#include <gtest/gtest.h>

#include <random>
#include <vector>

#include "kernel_test_data.h"

namespace {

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
                for (int t = 0; t < taps; ++t) rows.push_back(data[t].data() + (t * offset) % (offset + 1));
                std::vector<int16_t> w(taps);
                // Alternate between resampling-like weights and the full int16 range.
                for (auto& x : w)
                    x = static_cast<int16_t>(offset % 2 ? rng() : static_cast<int>(rng() % 129) - 32);
                std::vector<uint8_t> out[2] = {std::vector<uint8_t>(width + 1, 0xEE),
                                               std::vector<uint8_t>(width + 1, 0xEE)};
                FilterRowsV(rows.data(), taps, w.data(), out[0].data(), width, KernelPath::Scalar);
                FilterRowsV(rows.data(), taps, w.data(), out[1].data(), width, KernelPath::Vector);
                ASSERT_EQ(out[0], out[1]) << "taps=" << taps << " w=" << width << " off=" << offset;
                EXPECT_EQ(out[0][width], 0xEE);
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
    ResampleLineTaps(1, src.data(), out.data(), 1, w, p);
    ResampleLineTaps(2, src.data(), out.data(), 0, w, p);
    EXPECT_EQ(out, std::vector<uint8_t>(4, 7));
}

}  // namespace
