// Trace entries as displayed: the time prefix choices, the raw-data
// display, times placed against the clock base, names and texts taken from
// an entry container, and the byte buffer's growth.
#include <gtest/gtest.h>

#include <ctime>
#include <string>

#include "receiver/byte_buffer.h"
#include "receiver/trace_output.h"
#include "zcom_container.h"

namespace {

// Entries are discarded; only the formatting and settings inherited from CTraceOutput are tested.
class RecordingOutput : public CTraceOutput {
  public:
    void AddEntry(const CTraceEntry&) override {}
};

// Fixed time fields, so every row formats the same clock reading.
CTraceEntry EntryAt1423055() {
    CTraceEntry e;
    e.hour = "14";
    e.minute = "23";
    e.second = "05";
    e.hundredths = "50";
    return e;
}

struct TimeRow {
    const char* name;
    int hour, minute, second, hundredths;
    const char* expected;
};

class TraceOutputFormatTime : public testing::TestWithParam<TimeRow> {};

// The flags select hour, minute, second and hundredths in that order. Separators appear only
// between shown fields: ":" between hour, minute and second, and "." before hundredths.
TEST_P(TraceOutputFormatTime, ShowsTheChosenFields) {
    RecordingOutput out;
    const TimeRow& row = GetParam();
    out.SetTimeParts(row.hour, row.minute, row.second, row.hundredths);
    EXPECT_EQ(out.FormatTime(EntryAt1423055()), row.expected);
}

INSTANTIATE_TEST_SUITE_P(Rows, TraceOutputFormatTime,
                         testing::Values(TimeRow{"All", 1, 1, 1, 1, "14:23:05.50"},
                                         TimeRow{"None", 0, 0, 0, 0, ""},
                                         TimeRow{"MinuteSecond", 0, 1, 1, 0, "23:05"},
                                         TimeRow{"SecondHundredths", 0, 0, 1, 1, "05.50"},
                                         TimeRow{"HundredthsOnly", 0, 0, 0, 1, "50"}),
                         [](const testing::TestParamInfo<TimeRow>& info) { return info.param.name; });

// Turning both hex and ASCII off is expected to switch both back on; one off with the other on is
// kept as given.
TEST(TraceOutput, BinaryDisplayNeverBothOff) {
    RecordingOutput out;
    out.SetBinaryDisplay(0, 0);
    int hex = 0, ascii = 0;
    out.GetBinaryDisplay(hex, ascii);
    EXPECT_EQ(hex, 1);
    EXPECT_EQ(ascii, 1);
    out.SetBinaryDisplay(1, 0);
    out.GetBinaryDisplay(hex, ascii);
    EXPECT_EQ(ascii, 0);
}

// Seconds since midnight from the entry's text fields, so clock rows can compare offsets from
// noon.
std::time_t Seconds(const CTraceEntry& e) {
    return std::stol(e.hour) * 3600 + std::stol(e.minute) * 60 + std::stol(e.second);
}

struct ClockRow {
    const char* name;
    uint32_t clock;
    long offset_seconds;
    const char* hundredths;
};

class TraceEntryClock : public testing::TestWithParam<ClockRow> {};

// With clock base 50000 at the time base, the rows imply ticks of hundredths: 360000 is one hour.
// For example, 50250 is 250 ticks later, giving 12:00:02.50. A whole day of ticks is dropped, so
// one day plus 100 ticks gives 12:00:01.
TEST_P(TraceEntryClock, IsPlacedAgainstTheTimeBase) {
    // Noon of a fixed day, so the offsets never cross midnight.
    std::tm noon{};
    noon.tm_year = 126;
    noon.tm_mon = 2;
    noon.tm_mday = 7;
    noon.tm_hour = 12;
    noon.tm_isdst = -1;
    const std::time_t base = std::mktime(&noon);
    ZcomContainer c;
    c.SetUInt("Clock", GetParam().clock);
    // 50000 is the clock value that matches the time base.
    CTraceEntry e = CTraceEntry::FromContainer(c, 50000, base);
    EXPECT_EQ(Seconds(e) - 12 * 3600, GetParam().offset_seconds);
    EXPECT_EQ(e.hundredths, GetParam().hundredths);
}

INSTANTIATE_TEST_SUITE_P(Rows, TraceEntryClock,
                         testing::Values(ClockRow{"EarlierByOneAndAHalf", 49850, -1, "50"},
                                         ClockRow{"LaterByTwoAndAHalf", 50250, 2, "50"},
                                         ClockRow{"SameClock", 50000, 0, "00"},
                                         ClockRow{"OneHourLater", 50000 + 360000, 3600, "00"},
                                         ClockRow{"WholeDayDropped", 50000 + 24 * 360000 + 100, 1, "00"}),
                         [](const testing::TestParamInfo<ClockRow>& info) { return info.param.name; });

// With both bases zero, "Time" is taken as seconds and shown in local time with hundredths "00".
// The Desc fields become the entry's names.
TEST(TraceEntry, WithoutClockBaseTheTimeFieldCounts) {
    std::tm when{};
    when.tm_year = 126;
    when.tm_mon = 2;
    when.tm_mday = 7;
    when.tm_hour = 14;
    when.tm_min = 23;
    when.tm_sec = 5;
    when.tm_isdst = -1;
    ZcomContainer c;
    c.SetInt("Time", int(std::mktime(&when)));
    c.SetString("Text", "t");
    c.SetString("CategoryDesc", "State");
    c.SetString("ClassDesc", "CJob");
    c.SetString("InstanceDesc", "1");
    CTraceEntry e = CTraceEntry::FromContainer(c, 0, 0);
    EXPECT_EQ(e.hour + e.minute + e.second + e.hundredths, "14230500");
    EXPECT_EQ(e.text, "t");
    EXPECT_EQ(e.category_name, "State");
    EXPECT_EQ(e.class_name, "CJob");
    EXPECT_EQ(e.instance_name, "1");
}

// A container entry is turned into a text dump in this exact layout, indented by four spaces.
TEST(TraceEntry, ContainerBecomesItsOlderText) {
    ZcomContainer c;
    c.SetInt("Container/n", 4);
    CTraceEntry e = CTraceEntry::FromContainer(c, 0, 0);
    EXPECT_EQ(e.text, "Container root [ 1 ] =\n    Long n = 4\n");
}

// "Data" becomes raw bytes and leaves the text empty; At past the end is expected to give 0.
TEST(TraceEntry, DataBecomesRawBytes) {
    ZcomContainer c;
    const unsigned char bytes[] = {1, 2, 0xFF};
    c.AddEntry("Data", new ZcomArrayEntry<unsigned char>(3, bytes));
    CTraceEntry e = CTraceEntry::FromContainer(c, 0, 0);
    EXPECT_TRUE(e.text.empty());
    ASSERT_EQ(e.raw_data.GetLength(), 3u);
    EXPECT_EQ(e.raw_data.At(2), 0xFF);
    EXPECT_EQ(e.raw_data.At(3), 0);
}

// The default buffer grows in steps of 4 below 32 bytes, so 1 byte gives capacity 4. After 100
// more bytes the capacity stays a multiple of 4 and holds all 101. A step of 64 turns 65 bytes
// into 128, and SetLength(10) sets both the length and the capacity to 10.
TEST(ByteBuffer, GrowsByTheStepAndSetsExactLengths) {
    CByteBuffer automatic;
    uint8_t one = 7;
    automatic.Append(&one, 1);
    EXPECT_EQ(automatic.GetCapacity(), 4u);  // below 32 bytes the step is 4
    uint8_t many[100] = {};
    automatic.Append(many, 100);
    EXPECT_EQ(automatic.GetCapacity() % 4, 0u);
    EXPECT_GE(automatic.GetCapacity(), 101u);
    CByteBuffer stepped(64);
    stepped.Append(many, 65);
    EXPECT_EQ(stepped.GetCapacity(), 128u);
    stepped.SetLength(10);
    EXPECT_EQ(stepped.GetCapacity(), 10u);
    EXPECT_EQ(stepped.GetLength(), 10u);
}

}  // namespace
