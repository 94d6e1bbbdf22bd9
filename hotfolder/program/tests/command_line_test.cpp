/*
 * Table tests of ParseSorvaneCommandLine: each row gives the arguments and the expected autostart
 * switch, whether a port was named and the port. The rows show that the autostart flag matches in
 * any letter case after "-" or "/", that only a lowercase "-p=" names a port, and that words
 * without a flag sign are ignored.
 */
#include "hotfolder/program/command_line.h"

#include <gtest/gtest.h>

namespace {

// One case: its test name, the arguments, and the three parsed results expected for them.
struct CommandLineRow {
    const char* name;
    QStringList arguments;
    bool autostart;
    bool portGiven;
    uint32_t port;
};

class CommandLine : public ::testing::TestWithParam<CommandLineRow> {};

TEST_P(CommandLine, Parses) {
    const CommandLineRow& row = GetParam();
    const SorvaneCommandLine parsed = ParseSorvaneCommandLine(row.arguments);
    EXPECT_EQ(parsed.autostart, row.autostart);
    EXPECT_EQ(parsed.portGiven, row.portGiven);
    EXPECT_EQ(parsed.port, row.port);
}

// A port text that is not a number, or 70000, still counts as given but leaves the port at 0; the
// row's name becomes the test's name.
INSTANTIATE_TEST_SUITE_P(
    Rows, CommandLine,
    ::testing::Values(CommandLineRow{"Nothing", {}, false, false, 0},
                      CommandLineRow{"UpperCaseAutostart", {"-AUTOSTART"}, true, false, 0},
                      CommandLineRow{"SlashAutostart", {"/autostart"}, true, false, 0},
                      CommandLineRow{"Port", {"-p=9001"}, false, true, 9001},
                      CommandLineRow{"UpperCasePIsNoPort", {"-P=9001"}, false, false, 0},
                      CommandLineRow{"PortNotANumber", {"-p=abc"}, false, true, 0},
                      CommandLineRow{"PortTooLarge", {"-p=70000"}, false, true, 0},
                      CommandLineRow{"NotAFlag", {"autostart", "p=5"}, false, false, 0},
                      CommandLineRow{"Both", {"-p=9100", "-autostart"}, true, true, 9100}),
    [](const ::testing::TestParamInfo<CommandLineRow>& info) { return info.param.name; });

}  // namespace
