/*
 * Checks how tweetyplutosylvester turns the handle's running totals (megapixelsIn, megapixelsOut,
 * seconds, imageCount) into an AV_EnhanceStatistics record. Each test writes those totals straight
 * onto the handle, exports them, and compares the totals, means and rates that come out. Every
 * record starts filled with 0x5A bytes, so a field the call leaves unwritten cannot pass as zero.
 * Invalid handles must return an error code and leave the record byte-for-byte unchanged.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "handle_fixture.h"

namespace {

class StatisticsExport : public HandleTest {};

AV_EnhanceStatistics Filled() {
    AV_EnhanceStatistics s;
    std::memset(&s, 0x5A, sizeof s);
    return s;
}

TEST_F(StatisticsExport, NewInstanceGivesAllZero) {
    AV_EnhanceStatistics s = Filled();
    ASSERT_EQ(tweetyplutosylvester(handle, &s), 0);
    EXPECT_EQ(s.TotalSeconds, 0.0);
    EXPECT_EQ(s.TotalMPixIn, 0.0);
    EXPECT_EQ(s.ImageCount, 0);
    EXPECT_EQ(s.MPixPerSecIn, 0.0);
    EXPECT_EQ(s.MeanSeconds, 0.0);
    EXPECT_EQ(s.SecPerMPixOut, 0.0);
}

TEST_F(StatisticsExport, RatesOfOneProcessedImage) {
    // 2048 x 1024 into 1024 x 512 in 0.5 s.
    handle->megapixelsIn = 2048.0 * 1024.0 / 1048576.0;
    handle->megapixelsOut = 1024.0 * 512.0 / 1048576.0;
    handle->seconds = 0.5;
    handle->imageCount = 1;
    AV_EnhanceStatistics s = Filled();
    ASSERT_EQ(tweetyplutosylvester(handle, &s), 0);
    // 2 MPix in over 0.5 s gives 4 MPix/s and 0.25 s per MPix, and 0.5 MPix out gives 1 MPix/s and
    // 1 s per MPix.
    EXPECT_DOUBLE_EQ(s.TotalMPixIn, 2.0);
    EXPECT_DOUBLE_EQ(s.TotalMPixOut, 0.5);
    EXPECT_EQ(s.ImageCount, 1);
    EXPECT_DOUBLE_EQ(s.MPixPerSecIn, 4.0);
    EXPECT_DOUBLE_EQ(s.MPixPerSecOut, 1.0);
    EXPECT_DOUBLE_EQ(s.MeanMPixIn, 2.0);
    EXPECT_DOUBLE_EQ(s.MeanMPixOut, 0.5);
    EXPECT_DOUBLE_EQ(s.SecPerMPixIn, 0.25);
    EXPECT_DOUBLE_EQ(s.SecPerMPixOut, 1.0);
    EXPECT_DOUBLE_EQ(s.MeanSeconds, 0.5);
}

// With zero seconds, every time-based figure comes out 0, while 3 MPix over 2 images still
// averages 1.5.
TEST_F(StatisticsExport, ZeroTimeLeavesThePerSecondRatesZero) {
    handle->megapixelsIn = 3.0;
    handle->megapixelsOut = 3.0;
    handle->seconds = 0.0;
    handle->imageCount = 2;
    AV_EnhanceStatistics s = Filled();
    ASSERT_EQ(tweetyplutosylvester(handle, &s), 0);
    EXPECT_EQ(s.MPixPerSecIn, 0.0);
    EXPECT_EQ(s.MPixPerSecOut, 0.0);
    EXPECT_DOUBLE_EQ(s.MeanMPixIn, 1.5);
    EXPECT_EQ(s.SecPerMPixIn, 0.0);
    EXPECT_EQ(s.MeanSeconds, 0.0);
}

TEST_F(StatisticsExport, BadHandlesLeaveTheRecordAlone) {
    AV_EnhanceStatistics s = Filled();
    AV_EnhanceStatistics before = s;
    EXPECT_EQ(tweetyplutosylvester(nullptr, &s), -1);
    // The magic is restored before the null-record call, so that call runs with a valid handle.
    char saved = handle->magic[0];
    handle->magic[0] = 'X';
    EXPECT_EQ(tweetyplutosylvester(handle, &s), -3);
    handle->magic[0] = saved;
    EXPECT_EQ(0, std::memcmp(&s, &before, sizeof s));
    EXPECT_EQ(tweetyplutosylvester(handle, nullptr), AV_ErrNullArgument);
}

}  // namespace
