/*
 * Checks the 56-byte stored form of CJobStatistics: processed and errors as 4-byte integers at
 * offsets 4 and 8, totalSeconds and processingSpeed as doubles at 16 and 40, bytes 0–3 and 12–15
 * zero, and the last eight bytes all 0xFF; FromBytes must then give back all six fields.
 */
#include "hotfolder/job_statistics.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

TEST(JobStatisticsBytes, StoredFormHasTheFixedLayout) {
    CJobStatistics s;
    s.processed = 7;
    s.errors = 2;
    s.totalSeconds = 3.5;
    s.secondsPerImage = 0.5;
    s.averageImageSize = 12.25;
    s.processingSpeed = 24.5;
    const std::array<uint8_t, 56> bytes = s.ToBytes();
    int32_t number = 0;
    double value = 0;
    // memcpy reads the bytes in the host's byte order, the same order in which this machine's
    // ToBytes stored them.
    std::memcpy(&number, &bytes[4], 4);
    EXPECT_EQ(number, 7);
    std::memcpy(&number, &bytes[8], 4);
    EXPECT_EQ(number, 2);
    std::memcpy(&value, &bytes[16], 8);
    EXPECT_EQ(value, 3.5);
    std::memcpy(&value, &bytes[40], 8);
    EXPECT_EQ(value, 24.5);
    for (size_t i : {0u, 1u, 2u, 3u, 12u, 13u, 14u, 15u}) EXPECT_EQ(bytes[i], 0) << i;
    for (size_t i = 48; i < 56; ++i) EXPECT_EQ(bytes[i], 0xFF) << i;

    // Bytes 24 to 39 are checked only through this round trip, which covers secondsPerImage and
    // averageImageSize.
    const CJobStatistics back = CJobStatistics::FromBytes(bytes);
    EXPECT_EQ(back.processed, 7);
    EXPECT_EQ(back.errors, 2);
    EXPECT_EQ(back.totalSeconds, 3.5);
    EXPECT_EQ(back.secondsPerImage, 0.5);
    EXPECT_EQ(back.averageImageSize, 12.25);
    EXPECT_EQ(back.processingSpeed, 24.5);
}

}  // namespace
