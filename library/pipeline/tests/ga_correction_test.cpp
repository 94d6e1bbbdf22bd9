#include "pipeline/ga_correction.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <vector>

#include "analysis/grain_tables.h"

namespace {

TEST(GaCorrection, GrainTablesFollowTheStrength) {
    for (int redFirst : {0, 1}) {
        auto ga = std::make_unique<CAE_GaCorrection>(redFirst, 0);
        ASSERT_NE(ga->GrainTable(0), nullptr);
        EXPECT_EQ(reinterpret_cast<uintptr_t>(ga->GrainTable(0)) % 16, 0u);
        std::vector<uint8_t> expected(kGrainTableBytes);
        BuildGrainTables(expected.data(), redFirst, 2.5, 2.5);
        EXPECT_EQ(std::memcmp(ga->GrainTable(0), expected.data(), kGrainTableBytes), 0);

        ga->SetStrengths(0.8);
        EXPECT_EQ(ga->lumaAmplitude, 8.0);
        BuildGrainTables(expected.data(), redFirst, 8.0, 8.0);
        EXPECT_EQ(std::memcmp(ga->GrainTable(0), expected.data(), kGrainTableBytes), 0);

        ga->SetStrengths(0.0);
        for (int k = 0; k < 3; ++k)
            for (int i = 0; i < 128 * 128; ++i) ASSERT_EQ(ga->GrainTable(k)[i], 128);
    }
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
