// The daily log file: the noon-to-noon log day and the creation of "Logs".
#include "hotfolder/daily_log.h"

#include <gtest/gtest.h>

#include <fstream>

#include "hotfolder/tests/hot_folder_test_support.h"

namespace {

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
    const char* file;
};

class LogDay : public ::testing::TestWithParam<DayRow> {};

TEST_P(LogDay, RunsFromNoonToNoon) {
    EXPECT_EQ(DailyLogPath("/data/", GetParam().now),
              std::string("/data/Logs/Sorvane_") + GetParam().file + ".log");
}

INSTANTIATE_TEST_SUITE_P(Times, LogDay,
                         ::testing::Values(DayRow{"Afternoon", LocalTime(2026, 12, 24, 17), "261224"},
                                           DayRow{"Morning", LocalTime(2026, 12, 24, 9), "261223"},
                                           DayRow{"NewYearsMorning", LocalTime(2027, 1, 1, 0), "261231"},
                                           DayRow{"Noon", LocalTime(2026, 3, 1, 12), "260301"}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(DailyLog, LogsFolderIsCreatedAndLinesAppended) {
    hotfolder_test::ScratchFolder scratch("daily_log");
    const std::tm now = LocalTime(2026, 12, 24, 17);
    ASSERT_TRUE(AppendDailyLogLine(scratch.Path(), "a", now));
    ASSERT_TRUE(AppendDailyLogLine(scratch.Path(), "b", now));
    std::ifstream in(DailyLogPath(scratch.Path(), now), std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_EQ(bytes, std::string("\xFF\xFE"
                                 "a\0\n\0b\0\n\0",
                                 10));
}

}  // namespace
