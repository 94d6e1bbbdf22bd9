/*
 * Checks that the D65 white point call returns 1 and fills chromaticity x, y with Y = 1.
 */
#include "analysis/white_point.h"

#include <gtest/gtest.h>

namespace {

TEST(WhitePoint, D65) {
    double xyY[3] = {};
    EXPECT_EQ(GetD65WhitePoint(xyY), 1);
    EXPECT_DOUBLE_EQ(xyY[0], 0.31271405688264753);
    EXPECT_DOUBLE_EQ(xyY[1], 0.3291190991371872);
    EXPECT_EQ(xyY[2], 1.0);
}

}  // namespace
