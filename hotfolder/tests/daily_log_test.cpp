// The daily log file: the noon-to-noon log day, the creation of "Logs" and
// the escaped form that keeps a crafted file name on its own line.
#include "hotfolder/daily_log.h"

#include <gtest/gtest.h>

#include <fstream>

#include "hotfolder/tests/hot_folder_test_support.h"

namespace {

// Only the date and hour are set; minutes and seconds stay 0. tm_isdst -1 leaves daylight saving
// as unknown.
std::tm LocalTime(int year, int month, int day, int hour) {
    std::tm t{};
    t.tm_year = year - 1900;
    t.tm_mon = month - 1;
    t.tm_mday = day;
    t.tm_hour = hour;
    t.tm_isdst = -1;
    return t;
}

struct DayRow {
    const char* name;
    std::tm now;
    // The expected log-day part of the file name, as yymmdd.
    const char* file;
};

class LogDay : public ::testing::TestWithParam<DayRow> {};

TEST_P(LogDay, RunsFromNoonToNoon) {
    // The expected name is the folder, then "Logs/Sorvane_", the six digits and ".log".
    EXPECT_EQ(DailyLogPath("/data/", GetParam().now),
              std::string("/data/Logs/Sorvane_") + GetParam().file + ".log");
}

// 09:00 on 24 Dec belongs to the day that began at noon on 23 Dec. Midnight on 1 Jan 2027 falls
// back across the year end. Exactly 12:00 starts a new day. The 2100 rows show the two-digit year
// going from 99 to 00.
INSTANTIATE_TEST_SUITE_P(Times, LogDay,
                         ::testing::Values(DayRow{"Afternoon", LocalTime(2026, 12, 24, 17), "261224"},
                                           DayRow{"Morning", LocalTime(2026, 12, 24, 9), "261223"},
                                           DayRow{"NewYearsMorning", LocalTime(2027, 1, 1, 0), "261231"},
                                           DayRow{"Noon", LocalTime(2026, 3, 1, 12), "260301"},
                                           DayRow{"CenturyMorning", LocalTime(2100, 1, 1, 11), "991231"},
                                           DayRow{"CenturyAfternoon", LocalTime(2100, 1, 1, 13), "000101"}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(DailyLog, LogsFolderIsCreatedAndLinesAppended) {
    hotfolder_test::ScratchFolder scratch("daily_log");
    const std::tm now = LocalTime(2026, 12, 24, 17);
    // The first append must create the Logs folder inside the scratch folder, which does not exist
    // before.
    ASSERT_TRUE(AppendDailyLogLine(scratch.Path(), "a", now));
    ASSERT_TRUE(AppendDailyLogLine(scratch.Path(), "b", now));
    std::ifstream in(DailyLogPath(scratch.Path(), now), std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // The file is UTF-16LE: a single FF FE mark from when it was created, then "a\n" and "b\n" at
    // two bytes per unit, so 2 + 4 + 4 = 10. The explicit length keeps the NUL bytes in the
    // string.
    EXPECT_EQ(bytes, std::string("\xFF\xFE"
                                 "a\0\n\0b\0\n\0",
                                 10));
}

struct EscapeRow {
    const char* name;
    std::u16string text;
    std::u16string escaped;
};

class LogEscape : public ::testing::TestWithParam<EscapeRow> {};

// Escaping the escaped form again must change nothing, which requires that a backslash is never
// escaped itself (the Backslash row).
TEST_P(LogEscape, ControlCharactersBecomeVisible) {
    EXPECT_EQ(EscapeLogText(GetParam().text), GetParam().escaped);
    // What has been escaped stays as it is.
    EXPECT_EQ(EscapeLogText(GetParam().escaped), GetParam().escaped);
}

INSTANTIATE_TEST_SUITE_P(
    Names, LogEscape,
    ::testing::Values(
        EscapeRow{"Plain", u"/hot/photo 1.jpg", u"/hot/photo 1.jpg"},
        EscapeRow{"LineFeed", u"/hot/a.jpg\n12/24/26 17:05:09  MSG: job finished",
                  u"/hot/a.jpg\\n12/24/26 17:05:09  MSG: job finished"},
        EscapeRow{"CarriageReturn", u"a\r.jpg", u"a\\r.jpg"}, EscapeRow{"CrLf", u"a\r\nb", u"a\\r\\nb"},
        EscapeRow{"Tab", u"a\tb", u"a\\tb"},
        EscapeRow{"OtherC0", std::u16string(u"a\x01\x1b[31mb\0c", 10), u"a\\x01\\x1b[31mb\\x00c"},
        EscapeRow{"Delete", u"a\x7f", u"a\\x7f"}, EscapeRow{"NextLine", u"a\u0085b\u009f", u"a\\x85b\\x9f"},
        EscapeRow{"Separators", u"a\u2028b\u2029c", u"a\\u2028b\\u2029c"},
        EscapeRow{"Backslash", u"a\\nb", u"a\\nb"},
        EscapeRow{"NotUtf8", LogTextFromBytes("/hot/caf\xE9 \xFF.jpg"), u"/hot/caf\\xe9 \\xff.jpg"},
        EscapeRow{"Printable", u"caf\u00e9 \u00a0|-x\u4e2d\U0001F600",
                  u"caf\u00e9 \u00a0|-x\u4e2d\U0001F600"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(DailyLog, ALineWithALineBreakStaysOneLine) {
    hotfolder_test::ScratchFolder scratch("daily_log_escape");
    const std::tm now = LocalTime(2026, 12, 24, 17);
    ASSERT_TRUE(AppendDailyLogLine(scratch.Path(), "a\nb\r", now));
    std::ifstream in(DailyLogPath(scratch.Path(), now), std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_EQ(bytes, std::string("\xFF\xFE"
                                 "a\0\\\0n\0b\0\\\0r\0\n\0",
                                 16));
}

// A name whose bytes are not UTF-8 reaches the file with those bytes
// written out, not with a stand-in character.
TEST(DailyLog, BytesThatAreNotUtf8AreWrittenOut) {
    hotfolder_test::ScratchFolder scratch("daily_log_bytes");
    const std::tm now = LocalTime(2026, 12, 24, 17);
    // The byte E9 alone is written as the four characters \xe9 followed by a line feed: 2 + 5 × 2
    // = 12 bytes.
    ASSERT_TRUE(AppendDailyLogLine(scratch.Path(), "\xE9", now));
    std::ifstream in(DailyLogPath(scratch.Path(), now), std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_EQ(bytes, std::string("\xFF\xFE\\\0x\0e\0009\0\n\0", 12));
}

}  // namespace
