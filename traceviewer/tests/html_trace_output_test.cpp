// The HTML trace files: entry blocks (colour, wrapping, raw dumps,
// escaping), the file header, switching with links both ways, and the
// history of old files (packed, deleted, other files left alone).
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <utime.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "html/html_trace_output.h"

namespace fs = std::filesystem;

namespace {

// Every entry made here carries the time 14:23:05.50, so each formatted block is expected to start
// with "14:23:05.50 ", and continuation lines are indented to that width.
CTraceEntry Entry(const std::string& text, uint32_t color = 0) {
    CTraceEntry e;
    e.text = text;
    e.color = color;
    e.hour = "14";
    e.minute = "23";
    e.second = "05";
    e.hundredths = "50";
    return e;
}

// One row of the block test; expected is compared with the whole output once the colour tag built
// from color is put in front and "</FONT>\r\n" is put after.
struct BlockCase {
    const char* name;
    std::string text;
    // Byte 1 is replaced by a zero byte in the loop below, so the dump also shows how a zero is
    // printed.
    int raw_bytes;  // bytes 0x41.. of raw data
    uint32_t color;
    std::string expected;  // between the FONT tags
};

std::string Letters(size_t n, char c = 'x') { return std::string(n, c); }

class HtmlEntryBlock : public testing::TestWithParam<BlockCase> {};

// The test checks the full block, so any extra or missing character anywhere in the wrapped text
// fails the row.
TEST_P(HtmlEntryBlock, IsWrappedColouredAndEscaped) {
    const BlockCase& row = GetParam();
    CHtmlTraceOutput output;
    CTraceEntry entry = Entry(row.text, row.color);
    // Builds the same byte pattern as DumpRows: 0x41 + i, except index 1, which is zero.
    for (int i = 0; i < row.raw_bytes; ++i) {
        const uint8_t b = uint8_t(i == 1 ? 0 : 0x41 + i);
        entry.raw_data.Append(&b, 1);
    }
    // The colour is printed with its low byte first as the red part, so 0x0080FF gives "#ff8000".
    // The buffer of 40 holds the 22-character tag and its terminator.
    char tag[40];
    std::snprintf(tag, sizeof tag, "<FONT COLOR=\"#%02x%02x%02x\">", row.color & 0xFF,
                  (row.color >> 8) & 0xFF, (row.color >> 16) & 0xFF);
    EXPECT_EQ(output.FormatEntry(entry), tag + row.expected + "</FONT>\r\n");
}

// Twelve spaces is the length of the prefix "14:23:05.50 ", so continuation lines line up under
// the first line's text.
const std::string kIndent(12, ' ');

// 20 raw bytes at 17 a line: 'A', a zero byte (shown as a space), 'C'...
std::string DumpRows() {
    // Each byte adds two hex digits and a space (3 columns) to its row's hex part and one
    // character to its ASCII part. Bytes 0 to 16 make the first row and bytes 17 to 19 the second.
    std::string hex1, ascii1, hex2, ascii2;
    static const char* digits = "0123456789ABCDEF";
    for (int i = 0; i < 20; ++i) {
        const int b = i == 1 ? 0 : 0x41 + i;
        std::string h = {digits[b >> 4], digits[b & 15], ' '};
        // A zero byte shows as a space in the ASCII column. Its hex part is still "00".
        const char a = b == 0 ? ' ' : char(b);
        (i < 17 ? hex1 : hex2) += h;
        (i < 17 ? ascii1 : ascii2) += a;
    }
    // The second row's 3 bytes fill 9 columns; padding to 51 (17 × 3) puts its ASCII column under
    // the first row's.
    hex2.resize(51, ' ');
    // There is no trailing CRLF because the test adds it after "</FONT>".
    return "14:23:05.50 " + hex1 + ascii1 + "\r\n" + kIndent + hex2 + ascii2;
}

// The widths traced: 150 letters with no space are cut at 68, giving 68 + 68 + 14. In
// CutMovesBackToASpace the space is at 60, within 20 of 68, so the cut moves back to it and the
// space opens the next line. In NoSpaceWithinTwentyCutsTheWord the space is at 40, 28 back, so the
// cut stays at 68 (40 + 1 + 27), leaving 13. Raw data ends its last row before the text begins on
// its own indented line.
INSTANTIATE_TEST_SUITE_P(
    Blocks, HtmlEntryBlock,
    testing::Values(BlockCase{"LongWordCutAtTheWidth", Letters(150), 0, 0,
                              "14:23:05.50 " + Letters(68) + "\r\n" + kIndent + Letters(68) + "\r\n" +
                                  kIndent + Letters(14)},
                    BlockCase{"CutMovesBackToASpace", Letters(60) + " " + Letters(20), 0, 0,
                              "14:23:05.50 " + Letters(60) + "\r\n" + kIndent + " " + Letters(20)},
                    BlockCase{
                        "NoSpaceWithinTwentyCutsTheWord", Letters(40) + " " + Letters(40), 0, 0,
                        "14:23:05.50 " + Letters(40) + " " + Letters(27) + "\r\n" + kIndent + Letters(13)},
                    BlockCase{"LineBreaksEndPieces", "a\r\nb", 0, 0, "14:23:05.50 a\r\n" + kIndent + "b"},
                    BlockCase{"OrangeIsRedFirst", "warm", 0, 0x0080FF, "14:23:05.50 warm"},
                    BlockCase{"MarkupIsEscaped", "<b> & \"q\" 'a'", 0, 0,
                              "14:23:05.50 &lt;b&gt; &amp; &quot;q&quot; &apos;a&apos;"},
                    BlockCase{"RawDataSeventeenBytesALine", "", 20, 0, DumpRows()},
                    BlockCase{"RawDataThenText", "after", 20, 0, DumpRows() + "\r\n" + kIndent + "after"}),
    [](const testing::TestParamInfo<BlockCase>& info) { return std::string(info.param.name); });

// With no text the names follow the time directly, joined as "[class / category]". After
// SetNameParts(1, 1, 0) only the class remains, after the text and a space.
TEST(HtmlTraceOutput, NamesJoinAfterTheText) {
    CHtmlTraceOutput output;
    CTraceEntry entry = Entry("");
    entry.class_name = "CJob";
    entry.category_name = "State";
    EXPECT_NE(output.FormatEntry(entry).find("14:23:05.50 [CJob / State]</FONT>"), std::string::npos);
    output.SetNameParts(1, 1, 0);
    entry.text = "t";
    EXPECT_NE(output.FormatEntry(entry).find("14:23:05.50 t [CJob]</FONT>"), std::string::npos);
}

// Each test gets its own temporary folder, a clock fixed at now_ and the document "Sorvane.set" in
// that folder. Output names are therefore "Sorvane_" plus a stamp taken from now_.
class HtmlFiles : public testing::Test {
  protected:
    void SetUp() override {
        // mkdtemp overwrites the XXXXXX in place, so pattern then holds the folder's actual path.
        char pattern[] = "/tmp/quillwatch_html_XXXXXX";
        ASSERT_NE(::mkdtemp(pattern), nullptr);
        dir_ = pattern;
        // 7 March 2026, 14:23:05 local time.
        std::tm local{};
        // tm_year counts from 1900 and tm_mon from 0; tm_isdst -1 lets mktime decide daylight
        // saving for that date.
        local.tm_year = 126;
        local.tm_mon = 2;
        local.tm_mday = 7;
        local.tm_hour = 14;
        local.tm_min = 23;
        local.tm_sec = 5;
        local.tm_isdst = -1;
        now_ = std::mktime(&local);
        // The clock reads now_ on every call, so a test can move time by assigning now_.
        output_.SetClock([this] { return now_; });
        output_.SetDocumentPath(dir_ + "/Sorvane.set");
    }
    void TearDown() override { fs::remove_all(dir_); }

    static std::string Read(const std::string& path) {
        std::ifstream in(path, std::ios::binary);
        std::ostringstream s;
        s << in.rdbuf();
        return s.str();
    }
    // Writes a small HTML file and sets its access and modification times to days_old whole days
    // plus one minute before now_. The extra minute keeps the age just past the day count rather
    // than exactly on it.
    void Touch(const std::string& name, int days_old) {
        const std::string path = dir_ + "/" + name;
        std::ofstream(path) << "<HTML>old</HTML>";
        const utimbuf times{now_ - days_old * 86400 - 60, now_ - days_old * 86400 - 60};
        ASSERT_EQ(::utime(path.c_str(), &times), 0);
    }

    std::string dir_;
    std::time_t now_ = 0;
    CHtmlTraceOutput output_;
};

// The first name uses day, month, hour and minute from the clock: 7 March 14:23 gives
// "_0703_1423". A first file must have no link back, and its opening and closing notes appear as
// entries before the closing tags.
TEST_F(HtmlFiles, OpenWritesTheHeader) {
    ASSERT_TRUE(output_.Open());
    EXPECT_EQ(output_.GetCurrentName(), dir_ + "/Sorvane_0703_1423.html");
    output_.Close();
    const std::string text = Read(dir_ + "/Sorvane_0703_1423.html");
    const std::string header =
        "<!DOCTYPE HTML PUBLIC \"-//W3C//DTD HTML 3.2//EN\">\r\n<HTML>\r\n<HEAD>"
        "<META HTTP-EQUIV=\"CONTENT-TYPE\" CONTENT=\"text/html; charset=utf-8\">\r\n"
        "<TITLE>QVT Trace</TITLE>\r\n<META NAME=\"GENERATOR\" CONTENT=\"Quillwatch (Win32)\">\r\n"
        "<META NAME=\"AUTHOR\" CONTENT=\"Zirida\">\r\n<STYLE>\r\nSPAN {\r\nfont-family: Terminal;\r\n"
        "color: #808080;\r\nfont-size: 10pt;\r\n}\r\n</STYLE>\r\n</HEAD>\r\n<BODY BGCOLOR=\"#c0c0c0\">\r\n"
        "</SPAN><SPAN>\r\n<PRE><FONT COLOR=\"#808080\">";
    EXPECT_EQ(text.substr(0, header.size()), header);
    EXPECT_EQ(text.find("previous trace file"), std::string::npos);
    EXPECT_NE(text.find("Trace output file open</FONT>"), std::string::npos);
    EXPECT_NE(text.find("Trace output file closed</FONT>\r\n</PRE></BODY>\r\n</HTML>\r\n"),
              std::string::npos);
}

TEST_F(HtmlFiles, SizeLimitSwitchesWithLinksBothWays) {
    // A 1000-byte limit is passed within a few entries of about 70 characters, so the loop stops
    // as soon as the name changes, well before 20 entries.
    output_.SetMaxFileSize(1000);
    ASSERT_TRUE(output_.Open());
    const std::string first = dir_ + "/Sorvane_0703_1423.html";
    for (int i = 0; i < 20 && output_.GetCurrentName() == first; ++i)
        output_.AddEntry(Entry("entry " + std::to_string(i) + " " + Letters(60)));
    // A successor opened in the same minute adds the seconds to its stamp (142305) so its name
    // differs from the first file's.
    const std::string second = dir_ + "/Sorvane_0703_142305.html";
    EXPECT_EQ(output_.GetCurrentName(), second);
    // Within the same second a third file takes a counter.
    ASSERT_TRUE(output_.Switch());
    EXPECT_EQ(output_.GetCurrentName(), dir_ + "/Sorvane_0703_142305_2.html");
    output_.Close();
    // The old file ends with the anchor and a link forward. The new one starts with a link back to
    // that anchor, so a reader can move between files in both directions.
    const std::string old_text = Read(first);
    EXPECT_NE(old_text.find("<a name=\"LinkToNextTraceFile\"></a><a href=\"Sorvane_0703_142305.html\">"
                            "Click here to load next trace file Sorvane_0703_142305.html.</a>\r\n</PRE>"),
              std::string::npos);
    const std::string new_text = Read(second);
    EXPECT_NE(new_text.find("<PRE> <a href=\"Sorvane_0703_1423.html#LinkToNextTraceFile\">Click here to load "
                            "previous trace file Sorvane_0703_1423.html.</a>\r\n"),
              std::string::npos);
    EXPECT_NE(new_text.find("Open as successor trace output file."), std::string::npos);
}

// History of 7 days with packing after 2: the 3-day file is zipped, the 9-day html and zip are
// deleted, and the 1-day file stays. The other document's file stays even at 30 days.
TEST_F(HtmlFiles, HistoryIsPackedAndDeletedForThisDocumentOnly) {
    output_.SetHistoryDays(7);
    output_.SetCompressAfterDays(2);
    output_.SetCompressHistory(1);
    Touch("Sorvane_0103_1000.html", 3);  // packed
    Touch("Sorvane_0102_1000.html", 9);  // deleted
    Touch("Sorvane_0101_1000.zip", 9);   // deleted
    Touch("Sorvane_0603_1000.html", 1);  // kept
    Touch("Other_0101_1000.html", 30);   // another program's file
    ASSERT_TRUE(output_.Open());
    output_.Close();
    EXPECT_FALSE(fs::exists(dir_ + "/Sorvane_0103_1000.html"));
    EXPECT_FALSE(fs::exists(dir_ + "/Sorvane_0102_1000.html"));
    EXPECT_FALSE(fs::exists(dir_ + "/Sorvane_0101_1000.zip"));
    EXPECT_TRUE(fs::exists(dir_ + "/Sorvane_0603_1000.html"));
    EXPECT_TRUE(fs::exists(dir_ + "/Other_0101_1000.html"));
    const std::string zip = dir_ + "/Sorvane_0103_1000.zip";
    ASSERT_TRUE(fs::exists(zip));
    struct stat info {};
    ASSERT_EQ(::stat(zip.c_str(), &info), 0);
    // The archive is expected to keep the packed file's modification time, not the moment of
    // packing.
    EXPECT_EQ(info.st_mtime, now_ - 3 * 86400 - 60);
    // The skip comes after the file checks, so those expectations still count on machines without
    // unzip.
    if (::access("/usr/bin/unzip", X_OK) != 0) GTEST_SKIP() << "unzip not installed";
    // -tq tests the archive's integrity quietly. The next command uses -Z1 to list entry names one
    // per line, and grep -x demands one exact line.
    const std::string test = "/usr/bin/unzip -tq '" + zip + "' > /dev/null";
    EXPECT_EQ(std::system(test.c_str()), 0);
    const std::string list = "/usr/bin/unzip -Z1 '" + zip + "' | grep -qx Sorvane_0103_1000.html";
    EXPECT_EQ(std::system(list.c_str()), 0);
}

// Old files beside the document: only names this output makes are its
// history; the user's own files that share the document's name stay.
struct HistoryName {
    const char* name;
    const char* file;
    // True when the name has the output's own pattern and so counts as its history.
    bool own;
};

class HtmlHistoryName : public HtmlFiles, public testing::WithParamInterface<HistoryName> {};

// At 20 days against a 7-day history, own names must be deleted and every other name must stay.
TEST_P(HtmlHistoryName, OnlyOwnNamesAreDeleted) {
    output_.SetHistoryDays(7);
    Touch(GetParam().file, 20);
    ASSERT_TRUE(output_.Open());
    output_.Close();
    EXPECT_EQ(fs::exists(dir_ + "/" + GetParam().file), !GetParam().own);
}

TEST_P(HtmlHistoryName, OnlyOwnNamesArePacked) {
    // A 30-day history keeps the 20-day files from deletion, so only packing after 2 days acts on
    // them.
    output_.SetHistoryDays(30);
    output_.SetCompressAfterDays(2);
    output_.SetCompressHistory(1);
    const std::string file = GetParam().file;
    // Packing only applies to HTML files, so zip rows have nothing to check here.
    if (file.size() < 5 || file.compare(file.size() - 5, 5, ".html") != 0) GTEST_SKIP() << "not an HTML name";
    Touch(file, 20);
    ASSERT_TRUE(output_.Open());
    output_.Close();
    EXPECT_EQ(fs::exists(dir_ + "/" + file), !GetParam().own);
    EXPECT_EQ(fs::exists(dir_ + "/" + file.substr(0, file.size() - 5) + ".zip"), GetParam().own);
}

// An own name is the stem, "_DDMM_HHMM" or "_DDMM_HHMMSS", then optionally "_" and at least one
// digit. Words after the stamp, three or five time digits, an empty counter, or a longer stem that
// merely begins with "Sorvane" are not own names.
INSTANTIATE_TEST_SUITE_P(Rows, HtmlHistoryName,
                         testing::Values(HistoryName{"Minutes", "Sorvane_0102_1000.html", true},
                                         HistoryName{"Seconds", "Sorvane_0102_100007.html", true},
                                         HistoryName{"Counter", "Sorvane_0102_100007_12.html", true},
                                         HistoryName{"Packed", "Sorvane_0102_1000.zip", true},
                                         HistoryName{"PackedWithSeconds", "Sorvane_0102_100007.zip", true},
                                         HistoryName{"UsersNotes", "Sorvane_notes.html", false},
                                         HistoryName{"UsersArchive", "Sorvane_archive.zip", false},
                                         HistoryName{"StampWithWords", "Sorvane_0102_1000_old.html", false},
                                         HistoryName{"ShortStamp", "Sorvane_0102_100.html", false},
                                         HistoryName{"OddSeconds", "Sorvane_0102_10000.html", false},
                                         HistoryName{"EmptyCounter", "Sorvane_0102_1000_.html", false},
                                         HistoryName{"OtherDocument", "Sorvaner_0102_1000.html", false}),
                         [](const testing::TestParamInfo<HistoryName>& info) { return info.param.name; });

// After a switch, opening again must start a different file rather than reopen and truncate the
// successor, so "kept" survives in it.
TEST_F(HtmlFiles, ReopenAfterSwitchLinksBackWithoutEmptyingTheFile) {
    ASSERT_TRUE(output_.Open());
    ASSERT_TRUE(output_.Switch());
    const std::string second = output_.GetCurrentName();
    output_.AddEntry(Entry("kept"));
    output_.Close();
    ASSERT_TRUE(output_.Open());
    EXPECT_NE(output_.GetCurrentName(), second);
    output_.Close();
    EXPECT_NE(Read(second).find("kept"), std::string::npos);
}

// ---- files that cannot be written, and the folder limit ----

// Trace files opened on a full device while `full` holds: every write to
// them fails with "No space left on device".
class HtmlFullDisk : public HtmlFiles {
  protected:
    void SetUp() override {
        HtmlFiles::SetUp();
        // The monotonic clock drives the retry pause independently of the wall clock used for
        // names.
        output_.SetMonotonicClock([this] { return now_ms_; });
        output_.SetFileOpener(
            [this](const std::string& path) { return std::fopen(full_ ? "/dev/full" : path.c_str(), "wb"); });
        output_.SetProblemHandler([this](const std::string& text, bool failed) {
            told_.push_back({text, failed});
        });
    }
    // Entries delivered while the pause after a failure runs and once it
    // is over.
    void DeliverAcrossAPause(const std::string& text) {
        // Three entries arrive while the pause runs; moving now_ms_ on by kRetryMs lets the fourth
        // reach the retry.
        for (int i = 0; i < 3; ++i) output_.AddEntry(Entry(text));
        now_ms_ += CHtmlTraceOutput::kRetryMs;
        output_.AddEntry(Entry(text));
    }

    // Starts full, so the first Open already fails.
    bool full_ = true;
    int64_t now_ms_ = 1000;
    std::vector<std::pair<std::string, bool>> told_;
};

// Two rounds of failing retries give one report only, marked as a failure and naming the file and
// the system's error text. Once there is room again, a second report that is not a failure names
// the new file, which holds no entries from the failing time.
TEST_F(HtmlFullDisk, WriteFailureIsToldOnceWithItsCauseAndWritingGoesOnInANewFile) {
    if (::access("/dev/full", W_OK) != 0) GTEST_SKIP() << "no /dev/full";
    EXPECT_FALSE(output_.Open());
    EXPECT_TRUE(output_.Failing());
    DeliverAcrossAPause("lost");
    DeliverAcrossAPause("lost");
    ASSERT_EQ(told_.size(), 1u);
    EXPECT_TRUE(told_[0].second);
    EXPECT_NE(told_[0].first.find("Sorvane_0703_1423.html"), std::string::npos) << told_[0].first;
    EXPECT_NE(told_[0].first.find("No space left on device"), std::string::npos) << told_[0].first;
    // Room again: after the pause a new file takes the entries.
    full_ = false;
    DeliverAcrossAPause("kept");
    ASSERT_EQ(told_.size(), 2u);
    EXPECT_FALSE(told_[1].second);
    EXPECT_FALSE(output_.Failing());
    ASSERT_TRUE(output_.IsOpen());
    const std::string written = output_.GetCurrentName();
    EXPECT_NE(told_[1].first.find(written), std::string::npos) << told_[1].first;
    output_.Close();
    EXPECT_NE(Read(written).find("kept"), std::string::npos);
    EXPECT_EQ(Read(written).find("lost"), std::string::npos);
}

// A file that takes `room` bytes and then fails every write with "No space
// left on device", as one does that fills its disk.
std::FILE* FileWithRoom(const std::string& path, size_t room) {
    // Holds the real file and how many bytes may still be written before writes fail.
    struct Cookie {
        std::FILE* file;
        size_t room;
    };
    cookie_io_functions_t io{};
    // A chunk larger than the remaining room is refused whole with ENOSPC, and nothing of it is
    // written. A chunk that fits uses up room and goes to the real file.
    io.write = [](void* c, const char* data, size_t n) -> ssize_t {
        auto* cookie = static_cast<Cookie*>(c);
        if (n > cookie->room) {
            errno = ENOSPC;
            return -1;
        }
        cookie->room -= n;
        return ssize_t(std::fwrite(data, 1, n, cookie->file));
    };
    // Runs when the cookie stream is closed: it closes the real file and frees the cookie.
    io.close = [](void* c) {
        auto* cookie = static_cast<Cookie*>(c);
        std::fclose(cookie->file);
        delete cookie;
        return 0;
    };
    std::FILE* real = std::fopen(path.c_str(), "wb");
    if (real == nullptr) return nullptr;
    // From here the stream owns the cookie and the real file; fopencookie is a glibc call.
    return ::fopencookie(new Cookie{real, room}, "w", io);
}

TEST_F(HtmlFiles, FileThatFillsItsDiskIsToldOnce) {
    std::vector<std::string> told;
    // 4000 bytes of room lets the header and early entries through before 200 entries overflow it.
    output_.SetFileOpener([](const std::string& path) { return FileWithRoom(path, 4000); });
    output_.SetProblemHandler([&](const std::string& text, bool) { told.push_back(text); });
    ASSERT_TRUE(output_.Open());
    const std::string written = output_.GetCurrentName();
    for (int i = 0; i < 200; ++i) output_.AddEntry(Entry("entry " + std::to_string(i)));
    ASSERT_EQ(told.size(), 1u);
    // Exactly one report is expected, with this exact text, and what was written before the
    // failure stays readable.
    EXPECT_EQ(told[0], "Trace file not written: No space left on device: " + written);
    EXPECT_NE(Read(written).find("entry 1"), std::string::npos);
}

TEST_F(HtmlFiles, OldestTraceFilesGoFirstPastTheFolderLimit) {
    // Three files of 1 GiB (sparse), an hour apart, against the default
    // limit of 2 GiB: the two oldest go, the newest and the user's file stay.
    const uint64_t limit = output_.GetFolderLimit();
    // The file sizes below are half the limit, so the test relies on the default being in force.
    ASSERT_EQ(limit, CHtmlTraceOutput::kDefaultFolderLimit);
    const char* names[] = {"Sorvane_0703_1100.html", "Sorvane_0703_1200.zip", "Sorvane_0703_1300.html",
                           "Sorvane_notes.html"};
    for (int i = 0; i < 4; ++i) {
        const std::string path = dir_ + "/" + names[i];
        std::ofstream(path) << "<HTML>";
        // resize_file makes each file 1 GiB without writing its data.
        fs::resize_file(path, limit / 2);
        // names[i] is 3 - i hours old, so the list runs from oldest to newest.
        const std::time_t written = now_ - (3 - i) * 3600;
        const utimbuf times{written, written};
        ASSERT_EQ(::utime(path.c_str(), &times), 0);
    }
    ASSERT_TRUE(output_.Open());
    output_.Close();
    EXPECT_FALSE(fs::exists(dir_ + "/" + names[0]));
    EXPECT_FALSE(fs::exists(dir_ + "/" + names[1]));
    EXPECT_TRUE(fs::exists(dir_ + "/" + names[2]));
    EXPECT_TRUE(fs::exists(dir_ + "/" + names[3]));
}

// The profile's FolderLimitMB: whole megabytes from 1 to 1,048,576; the
// default where nothing usable is given; the largest limit for more (asking
// for more never gives less) and for a negative number, the nearest there
// is to "no limit".
struct FolderLimitRow {
    const char* name;
    // The setting as it appears in the profile, passed unparsed.
    const char* text;
    uint64_t megabytes;
};

class FolderLimitSetting : public ::testing::TestWithParam<FolderLimitRow> {};

TEST_P(FolderLimitSetting, IsClampedToItsRange) {
    // Megabytes are turned into bytes by shifting left by 20.
    EXPECT_EQ(CHtmlTraceOutput::FolderLimitFromSetting(GetParam().text), GetParam().megabytes << 20);
}

// The default limit expressed in megabytes, so rows can use it directly.
constexpr uint64_t kDefaultMB = CHtmlTraceOutput::kDefaultFolderLimit >> 20;
constexpr uint64_t kLargestMB = CHtmlTraceOutput::kLargestFolderLimitMB;

// Empty, blank, zero, non-numeric, fractional, unit-suffixed and lone-sign texts give the default.
// Surrounding spaces and a leading plus are accepted. Values above the largest, even past 64 bits,
// and every negative value give the largest.
INSTANTIATE_TEST_SUITE_P(
    Values, FolderLimitSetting,
    ::testing::Values(
        FolderLimitRow{"Absent", "", kDefaultMB}, FolderLimitRow{"Blank", "  ", kDefaultMB},
        FolderLimitRow{"Zero", "0", kDefaultMB}, FolderLimitRow{"One", "1", 1},
        FolderLimitRow{"Some", " 500 ", 500}, FolderLimitRow{"Plus", "+700", 700},
        FolderLimitRow{"Default", "2048", kDefaultMB}, FolderLimitRow{"Largest", "1048576", kLargestMB},
        FolderLimitRow{"JustAboveLargest", "1048577", kLargestMB},
        FolderLimitRow{"PastThirtyTwoBits", "99999999999", kLargestMB},
        FolderLimitRow{"PastSixtyFourBits", "99999999999999999999999", kLargestMB},
        FolderLimitRow{"MinusOne", "-1", kLargestMB},
        FolderLimitRow{"VeryNegative", "-99999999999", kLargestMB},
        FolderLimitRow{"NotANumber", "lots", kDefaultMB}, FolderLimitRow{"Fraction", "2.5", kDefaultMB},
        FolderLimitRow{"Unit", "500MB", kDefaultMB}, FolderLimitRow{"SignAlone", "-", kDefaultMB}),
    [](const ::testing::TestParamInfo<FolderLimitRow>& info) { return info.param.name; });

// The base name is the path with the dot and everything after it removed, even when the dot lies
// in a folder name. A path with nothing before the dot gives "Unknown".
TEST(HtmlTraceOutputPath, BaseNameFromTheDocumentPath) {
    CHtmlTraceOutput output;
    output.SetDocumentPath("/a/b.c/Trace");
    EXPECT_EQ(output.GetBaseName(), "/a/b");
    output.SetDocumentPath(".set");
    EXPECT_EQ(output.GetBaseName(), "Unknown");
    output.SetDocumentPath("/x/Sorvane.set");
    EXPECT_EQ(output.GetBaseName(), "/x/Sorvane");
}

}  // namespace
