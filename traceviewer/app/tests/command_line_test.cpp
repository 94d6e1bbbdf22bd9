// The command line: switches, their letter case, and the settings file.
#include <gtest/gtest.h>

#include "command_line.h"

namespace {

// Each row holds the arguments and the expected result. An empty string means that value was not
// given.
struct CommandLineCase {
    const char* name;
    std::vector<std::string> arguments;
    int minimize;
    std::string address, port, file;
};

class CommandLine : public testing::TestWithParam<CommandLineCase> {};

TEST_P(CommandLine, Parses) {
    const CommandLineCase& row = GetParam();
    const CQuillwatchCommandLineInfo info = CQuillwatchCommandLineInfo::Parse(row.arguments);
    EXPECT_EQ(info.minimize, row.minimize);
    EXPECT_EQ(info.address, row.address);
    EXPECT_EQ(info.port, row.port);
    EXPECT_EQ(info.file_name, row.file);
}

// The rows show several rules. "-minimize" matches in any letter case, while the "-i=" and "-p="
// prefixes match only in lower case. An address is kept without a port. The last argument names
// each test after its row.
INSTANTIATE_TEST_SUITE_P(
    Rows, CommandLine,
    testing::Values(CommandLineCase{"AsTheHotFolderProgramStartsIt",
                                    {"-minimize", "-i=127.0.0.1", "-p=9000", "/data/Sorvane.set"},
                                    1,
                                    "127.0.0.1",
                                    "9000",
                                    "/data/Sorvane.set"},
                    CommandLineCase{"MinimizeInCapitals", {"-MINIMIZE"}, 1, "", "", ""},
                    CommandLineCase{"AddressPrefixIsCaseSensitive", {"-I=host", "-P=1"}, 0, "", "", ""},
                    CommandLineCase{"AddressWithoutPort", {"-i=10.0.0.1"}, 0, "10.0.0.1", "", ""},
                    CommandLineCase{"NothingGiven", {}, 0, "", "", ""}),
    [](const testing::TestParamInfo<CommandLineCase>& info) { return std::string(info.param.name); });

}  // namespace
