// The enhancer's arguments as the hot folder and a user pass them.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "command_line.h"

namespace {

// One case: the arguments as given, then the version flag, the three run paths and the error the
// parse must yield.
struct ArgsRow {
    const char* name;
    std::vector<std::string> args;
    bool version;
    std::string list, destination, parFile;
    std::string error;  // a part of the expected usage error; empty: none
};

class CommandLineTest : public ::testing::TestWithParam<ArgsRow> {};

TEST_P(CommandLineTest, Parses) {
    const ArgsRow& r = GetParam();
    const CommandLine line = ParseCommandLine(r.args);
    // A row without an expected error checks every parsed field, so a field the row leaves empty
    // must also come back empty.
    if (r.error.empty()) {
        EXPECT_EQ(line.error, "");
        EXPECT_EQ(line.version, r.version);
        EXPECT_EQ(line.run.listPath, r.list);
        EXPECT_EQ(line.run.destination, r.destination);
        EXPECT_EQ(line.run.parFile, r.parFile);
    } else {
        // Only a part of the message is matched, so the usage text around it may change; the full
        // message is printed on failure.
        EXPECT_NE(line.error.find(r.error), std::string::npos) << line.error;
    }
}

// The hot-folder rows show that -b's value becomes the destination and -p's the parameter file,
// while -s, -i and the empty argument after the destination are accepted.
const ArgsRow kArgsRows[] = {
    {"HotFolderForm",
     {"-l", "/d/images_1.lst", "-s", "-i", "-b", "/out dir", ""},
     false,
     "/d/images_1.lst",
     "/out dir",
     "",
     ""},
    {"HotFolderFormWithParameters",
     {"-l", "/d/l.lst", "-s", "-i", "-b", "/o", "", "-p", "/p/z.ini"},
     false,
     "/d/l.lst",
     "/o",
     "/p/z.ini",
     ""},
    {"ListOnly", {"-l", "l.lst"}, false, "l.lst", "", "", ""},
    {"Version", {"-v"}, true, "", "", "", ""},
    {"NoArguments", {}, false, "", "", "", "no image list"},
    {"ListWithoutValue", {"-l"}, false, "", "", "", "-l needs a value"},
    {"EmptyValue", {"-l", "", "x"}, false, "", "", "", "-l needs a value"},
    {"UnknownOption", {"-l", "l.lst", "-x"}, false, "", "", "", "unknown argument \"-x\""},
    {"StrayPath", {"l.lst"}, false, "", "", "", "unknown argument"},
};

// Each row's name becomes its test name, so names must be unique and hold only letters, digits or
// underscores.
INSTANTIATE_TEST_SUITE_P(Rows, CommandLineTest, ::testing::ValuesIn(kArgsRows),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
