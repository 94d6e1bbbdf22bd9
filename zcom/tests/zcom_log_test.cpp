// The Zcom log: its switch, its file name rule and whole, timestamped lines
// from concurrent writers.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "zcom_log.h"

namespace {

// One row of the file-name table: name becomes the test's suffix, program is the path given to
// ZcomLogFileName and log is the name it must return.
struct NameRow {
    const char* name;
    const char* program;
    const char* log;
};

class ZcomLogFileNameTable : public testing::TestWithParam<NameRow> {};

// The rows show that only an extension in the last path part is cut before "_ZCOM.log" is added:
// "/opt/apps/Sorvane.exe" gives "/opt/apps/Sorvane_ZCOM.log", while the dot in "/opt/v1.2/sorvane"
// stays.
TEST_P(ZcomLogFileNameTable, CutsTheExtensionOfTheProgramPath) {
    EXPECT_EQ(ZcomLogFileName(GetParam().program), GetParam().log);
}

// The lambda turns each row's name into the test's name, so every name must be unique and made
// only of letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(
    Table, ZcomLogFileNameTable,
    testing::Values(NameRow{"extension", "/opt/apps/Sorvane.exe", "/opt/apps/Sorvane_ZCOM.log"},
                    NameRow{"no_extension", "/usr/bin/sorvane", "/usr/bin/sorvane_ZCOM.log"},
                    NameRow{"dot_in_folder_only", "/opt/v1.2/sorvane", "/opt/v1.2/sorvane_ZCOM.log"},
                    NameRow{"relative", "./sorvane.bin", "./sorvane_ZCOM.log"},
                    NameRow{"bare_name", "sorvane", "sorvane_ZCOM.log"}, NameRow{"empty", "", "_ZCOM.log"}),
    [](const testing::TestParamInfo<NameRow>& info) { return info.param.name; });

// A path of exactly kMaxNameLength characters still gets a log name, but one more character gives
// the empty name, and Open refuses that name, so the log stays off.
TEST(ZcomLog, NameLongerThanTheLimitLeavesTheLogOff) {
    std::string path(ZcomLogFile::kMaxNameLength, 'p');
    EXPECT_EQ(ZcomLogFileName(path), path + "_ZCOM.log");
    EXPECT_EQ(ZcomLogFileName(path + "q"), "");
    ZcomLogFile log;
    EXPECT_FALSE(log.Open(""));
    EXPECT_FALSE(log.IsOn());
}

// The switch is on only for a whole decimal number other than zero; null, empty, a word or a
// number followed by other characters all leave it off.
TEST(ZcomLog, SwitchIsANonZeroNumber) {
    EXPECT_TRUE(ZcomLogSwitchOn("1"));
    EXPECT_TRUE(ZcomLogSwitchOn("7"));
    EXPECT_FALSE(ZcomLogSwitchOn("0"));
    EXPECT_FALSE(ZcomLogSwitchOn(nullptr));
    EXPECT_FALSE(ZcomLogSwitchOn(""));
    EXPECT_FALSE(ZcomLogSwitchOn("on"));
    EXPECT_FALSE(ZcomLogSwitchOn("1x"));
}

// "MM/DD/YY HH:MM:SS " at the start of a line.
bool IsStamp(const std::string& line) {
    // Each 'd' matches any digit, and every other character must match exactly; the pattern is 18
    // characters long, counting its trailing blank.
    const char* pattern = "dd/dd/dd dd:dd:dd ";
    // A line shorter than the stamp cannot carry one, and this check keeps the loop inside the
    // string.
    if (line.size() < 18) return false;
    for (size_t i = 0; i < 18; ++i) {
        bool digit = line[i] >= '0' && line[i] <= '9';
        if (pattern[i] == 'd' ? !digit : line[i] != pattern[i]) return false;
    }
    return true;
}

class ZcomLogFileTest : public testing::Test {
  protected:
    // The process id keeps parallel test processes from sharing a file, and the first remove
    // matters because Open appends to a file left over from an earlier run.
    void SetUp() override {
        path_ = std::filesystem::temp_directory_path() /
                ("zcom_log_test_" + std::to_string(::getpid()) + "_ZCOM.log");
        std::filesystem::remove(path_);
    }
    void TearDown() override { std::filesystem::remove(path_); }

    // std::getline drops each newline, so every entry is a whole line: stamp plus text.
    std::vector<std::string> Lines() {
        std::ifstream in(path_);
        std::vector<std::string> lines;
        for (std::string line; std::getline(in, line);) lines.push_back(line);
        return lines;
    }

    std::filesystem::path path_;
};

// Writes made before Open or after Close are dropped, and reopening adds to the file instead of
// emptying it, so exactly two lines are expected, each with its text starting at column 18.
TEST_F(ZcomLogFileTest, LinesCarryDateTimeAndText) {
    ZcomLogFile log;
    log.Write("dropped %d", 0);  // off: nothing
    ASSERT_TRUE(log.Open(path_.string()));
    log.Write("Initialize %s", "127.0.0.1:9000");
    log.Close();
    log.Write("dropped %d", 1);
    ASSERT_TRUE(log.Open(path_.string()));  // appends
    log.Write("second");
    log.Close();
    std::vector<std::string> lines = Lines();
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_TRUE(IsStamp(lines[0])) << lines[0];
    EXPECT_EQ(lines[0].substr(18), "Initialize 127.0.0.1:9000");
    EXPECT_TRUE(IsStamp(lines[1])) << lines[1];
    EXPECT_EQ(lines[1].substr(18), "second");
}

// Each of four threads writes 200 lines of 300 copies of its own letter, so a mixed-up write shows
// up as a wrong length or as a letter that does not match the digit.
TEST_F(ZcomLogFileTest, ConcurrentLinesNeverInterleave) {
    ZcomLogFile log;
    ASSERT_TRUE(log.Open(path_.string()));
    constexpr int kThreads = 4, kLines = 200;
    std::vector<std::thread> writers;
    for (int t = 0; t < kThreads; ++t) {
        writers.emplace_back([&log, t] {
            std::string body(300, char('a' + t));
            for (int i = 0; i < kLines; ++i) log.Write("%d %s", t, body.c_str());
        });
    }
    for (auto& w : writers) w.join();
    log.Close();
    std::vector<std::string> lines = Lines();
    ASSERT_EQ(lines.size(), size_t(kThreads * kLines));
    for (const std::string& line : lines) {
        // "MM/DD/YY HH:MM:SS t body": 18 characters of stamp, the writer's
        // number, a blank and its 300 letters.
        ASSERT_EQ(line.size(), 18u + 2u + 300u) << line.substr(0, 80);
        EXPECT_TRUE(IsStamp(line));
        // The writer's number is a single digit at column 18, since it is below 4.
        int t = line[18] - '0';
        ASSERT_TRUE(t >= 0 && t < kThreads) << line.substr(0, 80);
        // The text starts at column 20, after the digit and one blank.
        EXPECT_EQ(line.substr(20), std::string(300, char('a' + t)));
    }
}

TEST_F(ZcomLogFileTest, OverlongLineIsCut) {
    ZcomLogFile log;
    ASSERT_TRUE(log.Open(path_.string()));
    std::string body(ZcomLogFile::kLineRoom * 2, 'z');
    log.Write("%s", body.c_str());
    log.Close();
    std::vector<std::string> lines = Lines();
    ASSERT_EQ(lines.size(), 1u);
    // Text twice as long as kLineRoom leaves only kLineRoom - 1 characters after the 18-character
    // stamp.
    EXPECT_EQ(lines[0].size(), 18 + ZcomLogFile::kLineRoom - 1);
}

}  // namespace
