// The parameter hand-over rebuilds an engine object's tables only when a
// strength it depends on has moved.
#include <gtest/gtest.h>

#include "analysis/noise_reduction.h"
#include "analysis/sharpening.h"
#include "api/enhance_handle.h"
#include "pipeline/ga_correction.h"
#include "zarada_64.h"

namespace {

struct Builds {
    int sharpeningTables, sharpeningMasks, patternTables, noiseMasks, grainTables;
    bool operator==(const Builds& o) const {
        return sharpeningTables == o.sharpeningTables && sharpeningMasks == o.sharpeningMasks &&
               patternTables == o.patternTables && noiseMasks == o.noiseMasks && grainTables == o.grainTables;
    }
};

Builds Count(const AV_EnhanceHandle* h) {
    return {h->sharpening->tableBuilds, h->sharpening->maskBuilds, h->noiseReduction->tableBuilds,
            h->noiseReduction->maskBuilds, h->ga->tableBuilds};
}

TEST(TableRebuild, TheSameParameterRecordTwiceRebuildsNothing) {
    AV_EnhanceHandle* h = trackdonaldtick(AV_RGB, AV_PixelInt);
    ASSERT_NE(h, nullptr);
    AV_EnhancePars pars;
    ASSERT_EQ(donalddilbertgustav(h, &pars), 0);
    pars.gastrength = 0.3;
    ASSERT_EQ(gundelclarabelladaisy(h, &pars), 0);
    const Builds first = Count(h);
    ASSERT_EQ(gundelclarabelladaisy(h, &pars), 0);
    EXPECT_TRUE(Count(h) == first);

    // A moved sharpening strength rebuilds the sharpening tables only.
    pars.shplocalstrength = 0.9;
    ASSERT_EQ(gundelclarabelladaisy(h, &pars), 0);
    Builds expected = first;
    expected.sharpeningTables += 1;
    EXPECT_TRUE(Count(h) == expected);
    EXPECT_FLOAT_EQ(h->sharpening->effectiveStrength, 0.9f);

    // A moved grain strength rebuilds the grain tables only.
    pars.gastrength = 0.6;
    ASSERT_EQ(gundelclarabelladaisy(h, &pars), 0);
    expected.grainTables += 1;
    EXPECT_TRUE(Count(h) == expected);
    trickdonaldtrick(h);
}

}  // namespace
