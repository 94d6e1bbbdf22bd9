// The synthetic class-1 copies: the warm cast moves colours toward orange
// and grows with its strength; the noise keeps the mean and adds spread.
#include "synthetic.h"

#include <gtest/gtest.h>

#include <string>

namespace {

struct CastRow {
    const char* name;
    double strength;
    bool identity;
};

void PrintTo(const CastRow& row, std::ostream* os) { *os << row.name; }

class WarmCastTest : public ::testing::TestWithParam<CastRow> {};

TEST_P(WarmCastTest, RedUpBlueDownGrowingWithStrength) {
    const cv::Mat grey(8, 8, CV_8UC3, cv::Scalar(128, 128, 128));
    const cv::Vec3b p = WarmCast(grey, GetParam().strength).at<cv::Vec3b>(3, 3);  // B, G, R
    const cv::Vec3b weaker = WarmCast(grey, GetParam().strength / 2).at<cv::Vec3b>(3, 3);
    if (GetParam().identity) {
        EXPECT_EQ(p, cv::Vec3b(128, 128, 128));
        return;
    }
    EXPECT_GT(p[2], 128);
    EXPECT_LT(p[1], 128);
    EXPECT_LT(p[0], p[1]);
    EXPECT_LT(p[0], weaker[0]);
    EXPECT_GE(p[2], weaker[2]);
}

INSTANTIATE_TEST_SUITE_P(Rows, WarmCastTest,
                         ::testing::Values(CastRow{"None", 0.0, true}, CastRow{"Weak", 0.3, false},
                                           CastRow{"Full", 1.0, false}),
                         [](const ::testing::TestParamInfo<CastRow>& info) {
                             return std::string(info.param.name);
                         });

TEST(SensorNoise, KeepsTheMeanAndAddsSpread) {
    const cv::Mat grey(64, 64, CV_8UC3, cv::Scalar(100, 100, 100));
    std::mt19937 rng(3);
    const cv::Mat noisy = SensorNoise(grey, 8.0, rng);
    cv::Scalar mean, sd;
    cv::meanStdDev(noisy, mean, sd);
    // sigma 8 x sqrt(0.25 + 0.75 x 100 / 255) = 5.9 per channel.
    for (int c = 0; c < 3; ++c) {
        EXPECT_NEAR(mean[c], 100.0, 0.5);
        EXPECT_NEAR(sd[c], 5.9, 0.3);
    }
}

}  // namespace
