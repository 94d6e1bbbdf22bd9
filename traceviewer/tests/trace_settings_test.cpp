// The settings file: the bytes a save begins with, a round trip of every
// field, older layouts loading with the defaults of what they lack, and
// damaged files refused.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <sstream>
#include <string>
#include <vector>

#include "document/set_archive.h"
#include "document/trace_settings.h"
#include "zcom_memory_stream.h"
#include "zcom_older/zcom_older_container.h"

namespace {

// Builds a byte vector from a brace list of ints, narrowing each to uint8_t, so the tests can
// write expected bytes as small literals.
std::vector<uint8_t> Bytes(std::initializer_list<int> values) {
    return std::vector<uint8_t>(values.begin(), values.end());
}

void AppendText(std::vector<uint8_t>& out, const std::string& text) {
    out.insert(out.end(), text.begin(), text.end());
}

// Writes v low byte first in four bytes, so AppendInt(out, 80) appends 50 00 00 00; a negative
// value keeps its two's-complement bits through the uint32_t cast.
void AppendInt(std::vector<uint8_t>& out, int32_t v) {
    for (int i = 0; i < 4; ++i) out.push_back(uint8_t(uint32_t(v) >> (8 * i)));
}

TEST(TraceSettings, SaveBeginsWithTheDocumentHeaderAndDefaults) {
    CTraceSettings settings;
    const std::vector<uint8_t> bytes = settings.Store();
    // The byte at index 2 is the document schema (the schema-3 test overwrites it), and 14 is the
    // length of the class name that follows.
    std::vector<uint8_t> expected = Bytes({0xFF, 0xFF, 5, 0, 14, 0});
    AppendText(expected, "CQuillwatchDoc");
    // Twenty four-byte fields, all 1 except 10000, which the oldest-layout test shows is the
    // buffer_size default, and 1000000.
    for (int v : {1, 1, 1, 1, 1, 1, 1, 1, 1, 10000, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1000000})
        AppendInt(expected, v);
    // Short strings carry a one-byte length, here 9 for the nine characters of the log file name.
    expected.push_back(9);
    AppendText(expected, "Trace.log");
    // chars_per_line defaults to 80, as the oldest-layout test also expects.
    AppendInt(expected, 80);
    // Six colours; the first object brings its class, the rest name it 0x8002.
    expected.insert(expected.end(), {6, 0});
    expected.push_back(5);
    AppendText(expected, "Error");
    expected.insert(expected.end(), {0xFF, 0xFF, 1, 0, 14, 0});
    AppendText(expected, "CCategoryColor");
    AppendInt(expected, 0x0000FF);
    expected.push_back(9);
    AppendText(expected, "Interface");
    // Written low byte first, so these two bytes are the 0x8002 back-reference the comment above
    // describes.
    expected.insert(expected.end(), {0x02, 0x80});
    AppendInt(expected, 0xFF00FF);
    // Only this prefix is compared, because the remaining four colours are not spelled out here.
    ASSERT_GE(bytes.size(), expected.size());
    EXPECT_EQ(std::vector<uint8_t>(bytes.begin(), bytes.begin() + long(expected.size())), expected);
    // The tail: address, port, hundredths twice, history, compress flag, compress after.
    std::vector<uint8_t> tail = Bytes({0, 0});
    for (int v : {1, 1, 7, 0, 1}) AppendInt(tail, v);
    EXPECT_EQ(std::vector<uint8_t>(bytes.end() - long(tail.size()), bytes.end()), tail);
}

TEST(TraceSettings, RoundTripKeepsEveryField) {
    CTraceSettings settings;
    settings.window.hex = 0;
    settings.window.hundredths = 0;
    settings.buffer_size = 20000;
    settings.file.category_name = 0;
    settings.max_file_size = 123456;
    settings.chars_per_line = 132;
    settings.history_days = 12;
    settings.compress_history = 1;
    settings.compress_after_days = 3;
    settings.colors["Console"] = 0x123456;
    settings.filter_tree.SetString("/CJob/1/15/Desc", "Console");
    settings.filter_tree.SetString("/CJob/1/1/Desc", "Error");
    settings.chosen_filter.SetString("/CJob/1/15/Desc", "Console");
    settings.address = std::string(300, 'a');  // the two-byte length form
    settings.port = "9000";
    CTraceSettings loaded;
    ASSERT_TRUE(loaded.Load(settings.Store()));
    // The container reader puts each child first, so each load reverses a
    // container's list; two loads give the original bytes.
    CTraceSettings twice;
    ASSERT_TRUE(twice.Load(loaded.Store()));
    // One Store after one Load does not match the original because every container list comes back
    // reversed; after a second Load the order is restored and the bytes must match exactly.
    EXPECT_EQ(twice.Store(), settings.Store());
    EXPECT_EQ(loaded.window.hex, 0);
    EXPECT_EQ(loaded.compress_after_days, 3);
    EXPECT_EQ(loaded.colors.at("Console"), 0x123456u);
    // The path is set with a leading slash but looked up without one, and the lookup still finds
    // the entry.
    EXPECT_STREQ(loaded.filter_tree.GetString("CJob/1/1/Desc"), "Error");
    EXPECT_EQ(loaded.address.size(), 300u);
}

// A schema-3 file: the fields up to the port, nothing after.
TEST(TraceSettings, SchemaThreeLoadsHistoryDefaults) {
    CTraceSettings source;
    source.history_days = 20;
    source.compress_history = 1;
    source.compress_after_days = 5;
    source.port = "9001";
    std::vector<uint8_t> bytes = source.Store();
    bytes[2] = 3;
    // Dropping the last five four-byte fields removes the two hundredths values, history days, the
    // compress flag and compress-after, leaving a file that ends at the port.
    bytes.resize(bytes.size() - 5 * 4);
    CTraceSettings loaded;
    ASSERT_TRUE(loaded.Load(bytes));
    EXPECT_EQ(loaded.port, "9001");
    EXPECT_EQ(loaded.history_days, 7);
    EXPECT_EQ(loaded.compress_history, 0);
    EXPECT_EQ(loaded.compress_after_days, 1);
    EXPECT_EQ(loaded.window.hundredths, 1);
    // The six default colours still load from a schema-3 file, so the colour list is read before
    // the fields that were cut.
    EXPECT_EQ(loaded.colors.size(), 6u);
}

TEST(TraceSettings, OldestLayoutIsAddressPortAndTextFilter) {
    // There is no header here: the file starts straight with the address's length byte, and the
    // loader must recognise this layout from that.
    std::vector<uint8_t> bytes;
    bytes.push_back(9);
    AppendText(bytes, "127.0.0.1");
    bytes.push_back(4);
    AppendText(bytes, "9000");
    ZcomContainer chosen;
    chosen.SetString("/CJob/1/3/Desc", "State");
    std::ostringstream text;
    zcom_older::WriteText(text, chosen);
    const std::string filter = text.str();
    // The filter text is stored with a one-byte length, and 0xFF starts the longer length forms,
    // so the text must stay below 255 bytes.
    ASSERT_LT(filter.size(), 255u);
    bytes.push_back(uint8_t(filter.size()));
    AppendText(bytes, filter);
    CTraceSettings loaded;
    ASSERT_TRUE(loaded.Load(bytes));
    EXPECT_EQ(loaded.address, "127.0.0.1");
    EXPECT_EQ(loaded.port, "9000");
    EXPECT_STREQ(loaded.chosen_filter.GetString("CJob/1/3/Desc"), "State");
    EXPECT_EQ(loaded.buffer_size, 10000);
    EXPECT_EQ(loaded.chars_per_line, 80);
    EXPECT_TRUE(loaded.colors.empty());
}

TEST(TraceSettings, ColourOfAnotherSchemaLoadsBlack) {
    CTraceSettings source;
    source.colors = {{"Error", 0x0000FF}};
    std::vector<uint8_t> bytes = source.Store();
    const std::string name = "CCategoryColor";
    auto at = std::search(bytes.begin(), bytes.end(), name.begin(), name.end());
    ASSERT_NE(at, bytes.end());
    // Before the class name come 0xFF 0xFF, the schema, 0 and 14, so at[-4] is the schema byte: it
    // changes from 1 to 2.
    at[-4] = 2;  // the colour class's schema
    // The four colour bytes after the name are removed, so the schema-2 entry has no value and
    // loads as 0.
    bytes.erase(at + long(name.size()), at + long(name.size()) + 4);
    CTraceSettings loaded;
    ASSERT_TRUE(loaded.Load(bytes));
    EXPECT_EQ(loaded.colors.at("Error"), 0u);
}

TEST(TraceSettings, TruncatedFileIsRefused) {
    CTraceSettings source;
    std::vector<uint8_t> bytes = source.Store();
    // Sixty bytes keep the 20-byte header and ten of the twenty ints, so reading stops inside the
    // fixed fields.
    bytes.resize(60);
    CTraceSettings loaded;
    loaded.address = "x";
    EXPECT_FALSE(loaded.Load(bytes));
    // A refused load also clears fields set before it, such as the "x" in address.
    EXPECT_TRUE(loaded.address.empty());
    EXPECT_TRUE(loaded.colors.empty());
}

TEST(SetArchive, LongLengthsAndCounts) {
    CSetArchiveWriter out;
    out.WriteString(std::string(0x10000, 'x'));
    out.WriteCount(0x10000);
    const std::vector<uint8_t>& b = out.Bytes();
    // A string of 0x10000 bytes is written as 0xFF, then 0xFF 0xFF, then a four-byte length, low
    // byte first; a count needs only one 0xFF 0xFF escape before its four bytes.
    EXPECT_EQ(std::vector<uint8_t>(b.begin(), b.begin() + 7), Bytes({0xFF, 0xFF, 0xFF, 0, 0, 1, 0}));
    EXPECT_EQ(std::vector<uint8_t>(b.end() - 6, b.end()), Bytes({0xFF, 0xFF, 0, 0, 1, 0}));
    CSetArchiveReader in(b.data(), b.size());
    std::string text;
    uint32_t count = 0;
    ASSERT_TRUE(in.ReadString(text));
    EXPECT_EQ(text.size(), 0x10000u);
    // The count claims more entries than bytes are left.
    EXPECT_FALSE(in.ReadCount(count));
}

}  // namespace
