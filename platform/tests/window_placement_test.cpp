// Where a main window's frame goes on a 1280 x 800 screen whose available
// area leaves a 32-pixel panel at the top: the designed size when it fits,
// else what fits, never below the minimum, and a restored frame moved back
// onto the screen, the frame a window manager draws included.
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

// A shown window whose frame the window manager has drawn: the frame, not
// only the client area, goes inside the available area.
struct FramedRow {
    const char* name;
    QRect client;
    QMargins frame;
    QSize minimum;
    QRect expected;
};

std::ostream& operator<<(std::ostream& os, const FramedRow& row) { return os << row.name; }

class FramedClientTest : public ::testing::TestWithParam<FramedRow> {};

TEST_P(FramedClientTest, FitsWithItsFrame) {
    const FramedRow& row = GetParam();
    const QRect client = platform::FitClientIntoArea(row.client, row.frame, row.minimum, kAvailable);
    EXPECT_EQ(client, row.expected);
    if (row.minimum.width() + row.frame.left() + row.frame.right() <= kAvailable.width() &&
        row.minimum.height() + row.frame.top() + row.frame.bottom() <= kAvailable.height()) {
        EXPECT_TRUE(kAvailable.contains(client.marginsAdded(row.frame)));
    }
}

INSTANTIATE_TEST_SUITE_P(Screen1280x800, FramedClientTest,
                         ::testing::Values(
                             // A window inside with its frame stays where it is.
                             FramedRow{"InsideIsKept", QRect(100, 80, 900, 600), QMargins(1, 28, 1, 1),
                                       QSize(400, 300), QRect(100, 80, 900, 600)},
                             // Sorvane's first start as wide as the screen: the 1-pixel borders
                             // made its frame 1282 pixels wide; narrowed by them, moved in.
                             FramedRow{"AsWideAsTheScreen", QRect(0, 60, 1280, 700), QMargins(1, 28, 1, 1),
                                       QSize(700, 400), QRect(1, 60, 1278, 700)},
                             // The viewer's first start filling the area, its title bar taller
                             // than the margin kept for it: the frame hung 5 pixels below.
                             FramedRow{"TallerTitleBar", QRect(0, 56, 1280, 744), QMargins(1, 28, 1, 1),
                                       QSize(851, 600), QRect(1, 60, 1278, 739)},
                             // No frame reported: as a frame of its own.
                             FramedRow{"Frameless", QRect(0, 32, 1280, 768), QMargins(), QSize(851, 600),
                                       QRect(0, 32, 1280, 768)},
                             // A minimum wider than the area with its frame: the frame's
                             // top-left corner stays at the area's.
                             FramedRow{"MinimumWiderThanTheArea", QRect(0, 60, 1280, 600),
                                       QMargins(4, 28, 4, 4), QSize(1300, 400), QRect(4, 60, 1300, 600)}),
                         [](const ::testing::TestParamInfo<FramedRow>& info) { return info.param.name; });

}  // namespace
