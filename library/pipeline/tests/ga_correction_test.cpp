#include "pipeline/ga_correction.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <memory>
#include <vector>

#include "analysis/grain_tables.h"
#include "analysis/noise_tile.h"

namespace {

TEST(GaCorrection, GrainTablesFollowTheStrength) {
    for (int redFirst : {0, 1}) {
        auto ga = std::make_unique<CAE_GaCorrection>(redFirst, 0);
        ASSERT_NE(ga->GrainTable(0), nullptr);
        EXPECT_EQ(reinterpret_cast<uintptr_t>(ga->GrainTable(0)) % 16, 0u);
        std::vector<uint8_t> expected(kGrainTableBytes);
        BuildGrainTables(expected.data(), redFirst, 2.5, 2.5, GrainScaling::ProductFirst);
        EXPECT_EQ(std::memcmp(ga->GrainTable(0), expected.data(), kGrainTableBytes), 0);

        ga->SetStrengths(0.8);
        EXPECT_EQ(ga->lumaAmplitude, 8.0);
        BuildGrainTables(expected.data(), redFirst, 8.0, 8.0, GrainScaling::ProductFirst);
        EXPECT_EQ(std::memcmp(ga->GrainTable(0), expected.data(), kGrainTableBytes), 0);

        ga->SetStrengths(0.0);
        for (int k = 0; k < 3; ++k)
            for (int i = 0; i < 128 * 128; ++i) ASSERT_EQ(ga->GrainTable(k)[i], 128);
    }
}

// Grain entries straight from the rule, multiplying the tile deviation by
// the amplitude before dividing by 25: at 0.725 this differs from scaling
// the amplitude first in a few entries.
TEST(GaCorrection, GrainEntriesMultiplyBeforeDividing) {
    auto ga = std::make_unique<CAE_GaCorrection>(1, 0);
    ga->SetStrengths(0.725);
    const double a = 10.0 * 0.725;
    auto pixel = [](double y, double u, double v) {
        auto byte = [](double value) { return std::clamp(int(value + 0.5) + 128, 0, 255); };
        return std::array<int, 3>{byte(y + 1.402 * v), byte(y - 0.344136 * u - 0.714136 * v),
                                  byte(y + 1.772 * u)};
    };
    int scaledFirstDiffers = 0;
    for (int b = 0; b < kNoiseTileBytes; ++b) {
        const int dy = kNoiseTile[b] - 128;
        const int du = kNoiseTile[(b + 5461) % kNoiseTileBytes] - 128;
        const int dv = kNoiseTile[(b + 10922) % kNoiseTileBytes] - 128;
        const auto expected = pixel(dy * a / 25, du * a / 25, dv * a / 25);
        for (int k = 0; k < 3; ++k) ASSERT_EQ(ga->GrainTable(k)[b], expected[size_t(k)]) << b << " " << k;
        const double s = a / 25;
        scaledFirstDiffers += pixel(dy * s, du * s, dv * s) != expected;
    }
    // The strength is one where the two orders round apart.
    EXPECT_GT(scaledFirstDiffers, 0);
}

TEST(GaCorrection, SameStrengthRebuildsNothing) {
    auto ga = std::make_unique<CAE_GaCorrection>(1, 0);
    ga->SetStrengths(0.3);
    const int builds = ga->tableBuilds;
    ga->SetStrengths(0.3);
    ga->SetStrengths(0.30005);
    EXPECT_EQ(ga->tableBuilds, builds);
    ga->SetStrengths(0.4);
    EXPECT_EQ(ga->tableBuilds, builds + 1);
}

}  // namespace
