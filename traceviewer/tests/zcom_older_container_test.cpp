// The older level's containers: ids and locations, the text form with its
// indent of 4 and reversed read-back order, unknown type names, and the
// binary guard against codes this level does not know.
#include <gtest/gtest.h>

#include <sstream>
#include <string>

#include "zcom_container.h"
#include "zcom_id.h"
#include "zcom_memory_stream.h"
#include "zcom_older/zcom_older_container.h"
#include "zcom_older/zcom_older_id.h"

namespace {

// Each row gives a test name, the text to parse and the id expected, where 0 means the text is
// refused.
struct IdRow {
    const char* name;
    const char* text;
    uint32_t id;
};

class ZcomOlderParseId : public testing::TestWithParam<IdRow> {};

// An id is accepted only with exactly four dash-separated numbers, each from 0 to 255; null text
// and words give 0.
TEST_P(ZcomOlderParseId, GivesTheIdOrZero) {
    EXPECT_EQ(zcom_older::ZcomParseId(GetParam().text), GetParam().id);
}

INSTANTIATE_TEST_SUITE_P(Rows, ZcomOlderParseId,
                         testing::Values(IdRow{"TraceProducer", "56-206-38-19", ZcomMakeId(56, 206, 38, 19)},
                                         IdRow{"NumberAbove255", "56-206-38-256", 0},
                                         IdRow{"ThreeNumbers", "56-206-38", 0}, IdRow{"Null", nullptr, 0},
                                         IdRow{"Words", "a-b-c-d", 0}),
                         [](const testing::TestParamInfo<IdRow>& info) { return info.param.name; });

struct LocationRow {
    const char* name;
    const char* text;
    bool accepted;
};

class ZcomOlderLocation : public testing::TestWithParam<LocationRow> {};

// A location must be host:port with a port from 1 to 65535 and no trailing text; library and
// Windows paths are refused.
TEST_P(ZcomOlderLocation, OnlyHostAndPort) {
    std::string host;
    uint16_t port = 0;
    EXPECT_EQ(zcom_older::ZcomParseLocation(GetParam().text, host, port), GetParam().accepted);
}

INSTANTIATE_TEST_SUITE_P(Rows, ZcomOlderLocation,
                         testing::Values(LocationRow{"Loopback", "127.0.0.1:9000", true},
                                         LocationRow{"HostName", "localhost:1", true},
                                         LocationRow{"PortZero", "localhost:0", false},
                                         LocationRow{"PortTooLarge", "localhost:65536", false},
                                         LocationRow{"NoPort", "localhost", false},
                                         LocationRow{"LibraryPath", "/usr/lib/x.so:1", false},
                                         LocationRow{"WindowsPath", "C:\\x.dll", false},
                                         LocationRow{"TrailingText", "host:80x", false}),
                         [](const testing::TestParamInfo<LocationRow>& info) { return info.param.name; });

std::string Text(const ZcomContainer& c) {
    std::ostringstream out;
    zcom_older::WriteText(out, c);
    return out.str();
}

TEST(ZcomOlderText, IndentsByFourPerLevel) {
    ZcomContainer root;
    root.SetUInt("Clock", 5);
    root.SetString("Item/Name", "a b");
    // Each level is indented by four spaces, and a container line shows its child count in
    // brackets; Item comes before Clock even though it was set later, so each new child goes
    // first.
    EXPECT_EQ(Text(root),
              "Container root [ 2 ] =\n"
              "    Container Item [ 1 ] =\n"
              "        String Name = a b\n"
              "    UnsignedLong Clock = 5\n");
}

TEST(ZcomOlderText, ReadBackReversesTheChildren) {
    ZcomContainer root;
    root.SetInt("C", 3);
    root.SetInt("B", 2);
    root.SetInt("A", 1);  // listed A, B, C
    std::istringstream in(Text(root));
    ZcomContainer back;
    zcom_older::ReadText(in, back);
    ASSERT_EQ(back.GetCount(), 3u);
    // ReadText puts each child it reads first, so the list comes back as C, B, A; lookups by name
    // still work.
    EXPECT_STREQ(back.GetFirstChild()->GetName(), "C");
    EXPECT_STREQ(back.GetFirstChild()->GetNext()->GetNext()->GetName(), "A");
    int value = 0;
    EXPECT_TRUE(back.GetInt("B", value));
    EXPECT_EQ(value, 2);
    // Written again, the order flips back.
    std::istringstream again(Text(back));
    ZcomContainer twice;
    zcom_older::ReadText(again, twice);
    EXPECT_EQ(Text(twice), Text(root));
}

TEST(ZcomOlderText, UnknownTypeNamesAreSkippedWordByWord) {
    // The comment line is ignored, and neither the unknown container type nor the unknown Widget
    // entry creates anything.
    std::istringstream in("# comment\nAnything x [ 2 ] =\n    Widget w = 1\n");
    ZcomContainer c;
    zcom_older::ReadText(in, c);
    EXPECT_EQ(c.GetCount(), 0u);
}

TEST(ZcomOlderText, NewerTypeNamesAreNotKnown) {
    std::istringstream in("Container x [ 2 ] =\n    WString w\n    Long n = 4\n");
    ZcomContainer c;
    zcom_older::ReadText(in, c);
    // "WString" and "w" take the two places; nothing is created.
    EXPECT_EQ(c.GetCount(), 0u);
}

TEST(ZcomOlderText, NameOfOneSpaceIsEscapedWithRoot) {
    ZcomContainer c;
    c.SetInt(" ", 1);
    // A name that is just one space is escaped and suffixed with "root" in the text form.
    EXPECT_NE(Text(c).find("Long #032root = 1\n"), std::string::npos);
}

TEST(ZcomOlderBinary, ContainerOfOlderTypesTravelsUnchanged) {
    ZcomContainer c;
    c.SetUInt("Clock", 50000);
    c.SetString("0/Text", "hello");
    ZcomMemoryStream form;
    ASSERT_TRUE(zcom_older::WriteBinary(form, c));
    ZcomContainer back;
    ASSERT_TRUE(zcom_older::ReadBinary(form, back));
    EXPECT_STREQ(back.GetString("0/Text"), "hello");
    unsigned int clock = 0;
    EXPECT_TRUE(back.GetUInt("Clock", clock));
    EXPECT_EQ(clock, 50000u);
}

TEST(ZcomOlderBinary, NewerTypeFailsTheRead) {
    ZcomContainer c;
    c.SetWString("Inner/Wide", u"x");
    ZcomMemoryStream form;
    // WriteBinary refuses a container with a wide-string entry, so the current-level Write is used
    // to put one in the stream.
    EXPECT_FALSE(zcom_older::WriteBinary(form, c));
    c.Write(form);
    ZcomContainer back;
    // A failed read leaves the target empty and marks the stream as not OK.
    EXPECT_FALSE(zcom_older::ReadBinary(form, back));
    EXPECT_EQ(back.GetCount(), 0u);
    EXPECT_FALSE(form.IsOk());
}

TEST(ZcomOlderContainer, TypedGettersDoNotConvert) {
    ZcomContainer c;
    c.SetInt("Long", -1);
    unsigned int u = 7;
    // A signed entry is not read as unsigned, and the output keeps its 7; GetUCharArray, by
    // contrast, resets its count to 0 and its pointer to null when it fails.
    EXPECT_FALSE(c.GetUInt("Long", u));
    EXPECT_EQ(u, 7u);
    uint32_t count = 9;
    const unsigned char* data = reinterpret_cast<const unsigned char*>("x");
    EXPECT_FALSE(c.GetUCharArray("Long", count, data));
    EXPECT_EQ(count, 0u);
    EXPECT_EQ(data, nullptr);
    // The older level cannot create wide-string entries and knows no "LongLong" type name, so both
    // calls give null or 0.
    EXPECT_EQ(zcom_older::CreateEntry(ZCOM_TYPE_WSTRING), nullptr);
    EXPECT_EQ(zcom_older::TypeFromName("LongLong"), 0);
}

}  // namespace
