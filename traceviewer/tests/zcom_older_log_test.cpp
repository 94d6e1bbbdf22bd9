// The older level's log file name (cut at the first '.' or space) and its
// switch.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <string>

#include "zcom_log.h"
#include "zcom_older/zcom_older_log.h"

namespace {

// Each row gives the gtest name suffix, the command line passed to ZcomLogFileName and the file
// name it must return.
struct NameRow {
    const char* name;
    const char* command_line;
    const char* file;
};

class ZcomOlderLogName : public testing::TestWithParam<NameRow> {};

TEST_P(ZcomOlderLogName, CutsAtTheFirstDotOrSpace) {
    EXPECT_EQ(zcom_older::ZcomLogFileName(GetParam().command_line), GetParam().file);
}

// In "Quoted" the first space comes right after the closing quote, so the quote stays in the name;
// in "SpaceFirst" the space before "-a.b" comes first, so that dot is never reached; in
// "WithOption" the dot of ".bin" ends the name.
INSTANTIATE_TEST_SUITE_P(
    Rows, ZcomOlderLogName,
    testing::Values(NameRow{"WithOption", "/opt/tools/viewer.bin -minimize", "/opt/tools/viewer_ZCOM.log"},
                    NameRow{"Quoted", "\"/opt/tools/viewer\" x", "/opt/tools/viewer\"_ZCOM.log"},
                    NameRow{"SpaceFirst", "/opt/tools/viewer -a.b", "/opt/tools/viewer_ZCOM.log"},
                    NameRow{"PlainName", "viewer", "viewer_ZCOM.log"}),
    [](const testing::TestParamInfo<NameRow>& info) { return info.param.name; });

// The switch "0" must return false and leave the log off; with "1" the log is made in the
// temporary folder beside the program path.
TEST(ZcomOlderLog, OpensOnlyWhenSwitchedOn) {
    char dir[] = "/tmp/quillwatch_log_XXXXXX";
    ASSERT_NE(::mkdtemp(dir), nullptr);
    const std::string program = std::string(dir) + "/viewer.bin -x";
    ZcomLogFile off;
    EXPECT_FALSE(zcom_older::ZcomOpenLog(off, program, "0"));
    EXPECT_FALSE(off.IsOn());
    {
        ZcomLogFile on;
        ASSERT_TRUE(zcom_older::ZcomOpenLog(on, program, "1"));
        on.Write("Initialize %s", "127.0.0.1:4711");
    }
    const std::string file = std::string(dir) + "/viewer_ZCOM.log";
    std::ifstream in(file);
    std::string line;
    std::getline(in, line);
    // The written text is searched for after a leading part of the line, not compared from its
    // start.
    EXPECT_NE(line.find(" Initialize 127.0.0.1:4711"), std::string::npos);
    std::remove(file.c_str());
    ::rmdir(dir);
}

}  // namespace
