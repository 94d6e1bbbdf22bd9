// Where a main window's frame goes on a 1280 x 800 screen whose available
// area leaves a 32-pixel panel at the top: the designed size when it fits,
// else what fits, never below the minimum, and a restored frame moved back
// onto the screen.
#include "platform/window/window_placement.h"

#include <gtest/gtest.h>

#include <ostream>

namespace {

const QRect kAvailable(0, 32, 1280, 768);

struct FirstRow {
    const char* name;
    QSize designed;
    QSize minimum;
    QRect expected;
};

std::ostream& operator<<(std::ostream& os, const FirstRow& row) { return os << row.name; }

class FirstFrameTest : public ::testing::TestWithParam<FirstRow> {};

TEST_P(FirstFrameTest, OpensWithinTheAvailableArea) {
    const FirstRow& row = GetParam();
    EXPECT_EQ(platform::FirstFrameInArea(row.designed, row.minimum, kAvailable), row.expected);
}

INSTANTIATE_TEST_SUITE_P(
    Screen1280x800, FirstFrameTest,
    ::testing::Values(
        // The viewer's designed 1563 x 1220: the whole area.
        FirstRow{"LargerThanTheScreen", QSize(1563, 1220), QSize(851, 600), QRect(0, 32, 1280, 768)},
        // Sorvane's 1310-pixel width: narrowed, its height kept and centred.
        FirstRow{"WiderThanTheScreen", QSize(1310, 600), QSize(700, 400), QRect(0, 116, 1280, 600)},
        // A small window keeps its designed size, centred.
        FirstRow{"Fits", QSize(800, 500), QSize(200, 100), QRect(240, 166, 800, 500)},
        // A minimum larger than the area wins; the top-left stays on screen.
        FirstRow{"MinimumLargerThanTheScreen", QSize(1563, 1220), QSize(1400, 900), QRect(0, 32, 1400, 900)}),
    [](const ::testing::TestParamInfo<FirstRow>& info) { return info.param.name; });

struct FitRow {
    const char* name;
    QRect frame;
    QSize minimum;
    QRect expected;
};

std::ostream& operator<<(std::ostream& os, const FitRow& row) { return os << row.name; }

class FitFrameTest : public ::testing::TestWithParam<FitRow> {};

TEST_P(FitFrameTest, IsMovedAndShrunkIntoTheAvailableArea) {
    const FitRow& row = GetParam();
    EXPECT_EQ(platform::FitFrameIntoArea(row.frame, row.minimum, kAvailable), row.expected);
}

INSTANTIATE_TEST_SUITE_P(
    Screen1280x800, FitFrameTest,
    ::testing::Values(
        // A saved frame inside the area is kept as it was.
        FitRow{"InsideIsKept", QRect(100, 80, 900, 600), QSize(400, 300), QRect(100, 80, 900, 600)},
        // Saved on a larger screen: shrunk to the area and moved onto it.
        FitRow{"FromALargerScreen", QRect(600, 300, 1900, 1150), QSize(851, 600), QRect(0, 32, 1280, 768)},
        // Saved on a second screen that is gone: moved back, size kept.
        FitRow{"BeyondTheRightEdge", QRect(1900, 100, 800, 500), QSize(400, 300), QRect(480, 100, 800, 500)},
        // Above the panel: the title bar comes down into the area.
        FitRow{"AboveTheTop", QRect(50, -40, 800, 500), QSize(400, 300), QRect(50, 32, 800, 500)},
        // Hanging off the bottom: moved up, not shrunk.
        FitRow{"BelowTheBottom", QRect(50, 600, 800, 500), QSize(400, 300), QRect(50, 300, 800, 500)},
        // Larger than the area even at its minimum: its top-left is kept
        // at the area's.
        FitRow{"MinimumLargerThanTheScreen", QRect(200, 200, 1500, 1000), QSize(1400, 900),
               QRect(0, 32, 1400, 900)}),
    [](const ::testing::TestParamInfo<FitRow>& info) { return info.param.name; });

}  // namespace
