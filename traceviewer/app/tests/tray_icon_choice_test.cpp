// The tray icon numbers by port and connection.
#include <gtest/gtest.h>

#include "tray_icon_choice.h"

namespace {

// One row: the port text and the icon numbers TrayIconId must return when connected and when
// disconnected.
struct TrayCase {
    const char* name;
    const char* port;
    int connected, disconnected;
};

class TrayIcon : public testing::TestWithParam<TrayCase> {};

// The rows cover the last-digit table, the "22" ending that takes precedence over digit 2 (10022
// gives 166/165, not 145/155), and the empty port, which gives 164 in both states.
TEST_P(TrayIcon, FollowsThePortsLastDigits) {
    EXPECT_EQ(TrayIconId(GetParam().port, false), GetParam().connected);
    EXPECT_EQ(TrayIconId(GetParam().port, true), GetParam().disconnected);
}

INSTANTIATE_TEST_SUITE_P(
    Rows, TrayIcon,
    testing::Values(TrayCase{"Port9000", "9000", 152, 156}, TrayCase{"Port10022", "10022", 166, 165},
                    TrayCase{"Port9002", "9002", 145, 155}, TrayCase{"Port9001", "9001", 143, 144},
                    TrayCase{"Port8089", "8089", 151, 163}, TrayCase{"Empty", "", 164, 164}),
    [](const testing::TestParamInfo<TrayCase>& info) { return std::string(info.param.name); });

}  // namespace
