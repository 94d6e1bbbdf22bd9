// Remote file commands: off by default; when on, names stay plain file
// names with an allowed suffix inside the dedicated subfolder, "%dt" is
// stamped, files are kept under the producer's name and capped in size.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "receiver/remote_file_table.h"
#include "zcom_container.h"

namespace {

namespace fs = std::filesystem;

// Each test has a temporary folder holding the settings file path "a.set". Remote files land in
// its "RemoteFiles" subfolder, as Read shows. The policy is switched on with an 8-byte cap per
// file.
class RemoteFileTableTest : public testing::Test {
  protected:
    void SetUp() override {
        char pattern[] = "/tmp/quillwatch_remote_XXXXXX";
        ASSERT_NE(::mkdtemp(pattern), nullptr);
        dir_ = pattern;
        settings_ = (dir_ / "a.set").string();
        CRemoteFilePolicy policy;
        policy.enabled = true;
        policy.max_file_bytes = 8;
        // The policy is set before any command runs, so every test sees commands enabled.
        table_.SetPolicy(policy);
    }
    void TearDown() override {
        // CloseAll runs before the folder is removed so no remote file is still open in it.
        table_.CloseAll();
        fs::remove_all(dir_);
    }

    // Builds one command container: "File" holds the command, and "FileName" and "Data" are added
    // only when given. Data is the string's bytes without its terminating zero. The return value
    // is the problems the table reported.
    std::vector<std::string> Run(const char* what, const char* name, const char* data = nullptr) {
        ZcomContainer c;
        c.SetString("File", what);
        if (name != nullptr) c.SetString("FileName", name);
        if (data != nullptr) {
            c.AddEntry("Data",
                       new ZcomArrayEntry<unsigned char>(uint32_t(std::char_traits<char>::length(data)),
                                                         reinterpret_cast<const unsigned char*>(data)));
        }
        std::vector<std::string> problems;
        table_.Run(c, settings_, now_, problems);
        return problems;
    }
    std::string Read(const std::string& file) {
        std::ifstream in(dir_ / "RemoteFiles" / file, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }

    fs::path dir_;
    std::string settings_;
    std::time_t now_ = 0;
    CRemoteFileTable table_;
};

// A fresh table has commands off and ignores them silently: no problem is reported, no file is
// opened and the subfolder is not made.
TEST_F(RemoteFileTableTest, OffByDefault) {
    CRemoteFileTable fresh;
    EXPECT_FALSE(fresh.GetPolicy().enabled);
    std::vector<std::string> problems;
    ZcomContainer c;
    c.SetString("File", "FileOpen");
    c.SetString("FileName", "x.log");
    fresh.Run(c, settings_, now_, problems);
    EXPECT_TRUE(problems.empty());
    EXPECT_EQ(fresh.OpenCount(), 0u);
    EXPECT_FALSE(fs::exists(dir_ / "RemoteFiles"));
}

// "%dt" becomes "_DDMM_HHMMSS" from now_: 7 March 14:23:05 gives "run_0703_142305.log". A second
// open of the same name is not counted twice. Closing needs the name as sent, so the plain
// "run.log" is reported as not open.
TEST_F(RemoteFileTableTest, TimeStampedNameIsKeptUnderTheProducersName) {
    std::tm when{};
    when.tm_year = 126;
    when.tm_mon = 2;
    when.tm_mday = 7;
    when.tm_hour = 14;
    when.tm_min = 23;
    when.tm_sec = 5;
    when.tm_isdst = -1;
    now_ = std::mktime(&when);
    EXPECT_TRUE(Run("FileOpen", "run%dt.log").empty());
    EXPECT_TRUE(Run("FileOpen", "run%dt.log").empty());  // opened once
    EXPECT_EQ(table_.OpenCount(), 1u);
    EXPECT_TRUE(Run("FileWrite", "run%dt.log", "abc").empty());
    EXPECT_EQ(Read("run_0703_142305.log"), "abc");
    EXPECT_EQ(Run("FileClose", "run.log"),
              std::vector<std::string>{"Remote file to close isn't open: run.log"});
    EXPECT_TRUE(Run("FileClose", "run%dt.log").empty());
    EXPECT_EQ(table_.OpenCount(), 0u);
}

// A write opens the file itself. With the 8-byte cap, 5 + 4 = 9 is refused whole and writes
// nothing, while 5 + 3 = 8 fills the file exactly.
TEST_F(RemoteFileTableTest, WriteOpensAndAppendsWithinTheCap) {
    EXPECT_TRUE(Run("FileWrite", "w.txt", "12345").empty());
    EXPECT_EQ(table_.OpenCount(), 1u);
    EXPECT_EQ(Run("FileWrite", "w.txt", "6789"), std::vector<std::string>{"Remote file write failed: w.txt"});
    EXPECT_TRUE(Run("FileWrite", "w.txt", "678").empty());
    EXPECT_EQ(Read("w.txt"), "12345678");
    table_.CloseAll();
    EXPECT_EQ(table_.OpenCount(), 0u);
}

struct RefusedRow {
    const char* name;
    const char* file;
};

class RemoteFileRefused : public RemoteFileTableTest, public testing::WithParamInterface<RefusedRow> {};

// Each refused name gives exactly one problem naming it, and no file is left open.
TEST_P(RemoteFileRefused, ReportsAndCreatesNothing) {
    std::vector<std::string> problems = Run("FileOpen", GetParam().file);
    ASSERT_EQ(problems.size(), 1u);
    EXPECT_EQ(problems[0], std::string("Remote file open failed: ") + GetParam().file);
    EXPECT_EQ(table_.OpenCount(), 0u);
}

// Rows cover a parent step, a subfolder, backslashes, an absolute path, a suffix outside the
// allowed set, a name that is only a suffix, and an empty name.
INSTANTIATE_TEST_SUITE_P(Rows, RemoteFileRefused,
                         testing::Values(RefusedRow{"ParentFolder", "../x.log"},
                                         RefusedRow{"Folder", "sub/x.log"},
                                         RefusedRow{"Backslash", "C:\\cfg\\x.log"},
                                         RefusedRow{"Absolute", "/etc/x.log"},
                                         RefusedRow{"SuffixNotAllowed", "x.sh"},
                                         RefusedRow{"HiddenName", ".log"}, RefusedRow{"Empty", ""}),
                         [](const testing::TestParamInfo<RefusedRow>& info) { return info.param.name; });

// A command without "FileName", and an unknown command such as "FileRename", are both ignored
// without a problem.
TEST_F(RemoteFileTableTest, CommandWithoutNameIsIgnored) {
    EXPECT_TRUE(Run("FileOpen", nullptr).empty());
    EXPECT_TRUE(Run("FileRename", "x.log").empty());
    EXPECT_EQ(table_.OpenCount(), 0u);
}

}  // namespace
