// Narrow and wide Zcom strings: wire form, growth steps, the formatter,
// comparisons and conversions, and strings read from hostile data.
#include <gtest/gtest.h>

#include <string>

#include "stream_bytes.h"
#include "zcom_id.h"
#include "zcom_string.h"
#include "zcom_wstring.h"

namespace {

using zcom_test::Bytes;
using zcom_test::BytesOf;
using zcom_test::Fill;

// ZcomMakeId keeps the low 8 bits of each argument and puts the first one highest, so 0x138 gives
// 0x38 as the top byte. ZcomFormatAddress takes the address in network order and prints its lowest
// byte first.
TEST(ZcomId, FormatsIdHighByteFirstAndAddressFirstOctetFirst) {
    ZcomString text;
    ZcomFormatId(ZcomMakeId(56, 206, 38, 19), text);
    EXPECT_STREQ(text, "56-206-38-19");
    EXPECT_EQ(ZcomMakeId(0x138, 0, 0, 1), 0x38000001u);  // each argument by its low 8 bits
    ZcomFormatAddress(0x0100007Fu, 9000, text);
    EXPECT_STREQ(text, "127.0.0.1:9000");
}

// bytes is the exact stream form expected for text.
struct WireRow {
    const char* name;
    const char* text;
    Bytes bytes;
};

class ZcomStringWire : public testing::TestWithParam<WireRow> {};

// The written bytes must match the table. Read must then replace the earlier content "old" with
// both the text and its length.
TEST_P(ZcomStringWire, WritesAndReadsBack) {
    ZcomMemoryStream s;
    ZcomString(GetParam().text).Write(s);
    EXPECT_EQ(BytesOf(s), GetParam().bytes);
    ZcomString back("old");
    EXPECT_TRUE(back.Read(s));
    EXPECT_STREQ(back, GetParam().text);
    EXPECT_EQ(back.GetLength(), int32_t(std::string(GetParam().text).size()));
}

// The wire form is a 4-byte little-endian count that includes the terminating zero, followed by
// the bytes and the zero. "abc" becomes count 4 and 8 bytes in all. The empty text becomes count 1
// and a single zero.
INSTANTIATE_TEST_SUITE_P(Table, ZcomStringWire,
                         testing::Values(WireRow{"abc", "abc", {0x04, 0, 0, 0, 0x61, 0x62, 0x63, 0}},
                                         WireRow{"empty", "", {0x01, 0, 0, 0, 0}},
                                         WireRow{"high_bytes", "\xC3\xA9", {0x03, 0, 0, 0, 0xC3, 0xA9, 0}}),
                         [](const testing::TestParamInfo<WireRow>& info) { return info.param.name; });

// Wide text counts 16-bit units, the zero included, and writes each unit low byte first. Two
// characters plus the terminator give count 3, so 4 + 6 = 10 bytes.
TEST(ZcomWString, WireFormIsUtf16LittleEndian) {
    ZcomMemoryStream s;
    ZcomWString(u"a\u20AC").Write(s);
    EXPECT_EQ(BytesOf(s), (Bytes{0x03, 0, 0, 0, 0x61, 0x00, 0xAC, 0x20, 0x00, 0x00}));
    ZcomWString back;
    EXPECT_TRUE(back.Read(s));
    EXPECT_TRUE(back == u"a\u20AC");
}

// ok says whether Read must succeed, and text is the content expected afterwards.
struct HostileRow {
    const char* name;
    Bytes bytes;
    bool ok;
    const char* text;
};

class ZcomStringHostile : public testing::TestWithParam<HostileRow> {};

// Counts from a peer: zero is the empty text; a negative count, one above
// the bytes left or one above the cap fails with error 1 and an empty
// string; the text ends at count - 1 whatever the last byte is.
TEST_P(ZcomStringHostile, ReadsOrFailsCleanly) {
    ZcomMemoryStream s;
    Fill(s, GetParam().bytes);
    ZcomString text("old");
    EXPECT_EQ(text.Read(s), GetParam().ok);
    EXPECT_EQ(s.GetError(), GetParam().ok ? ZCOM_OK : ZCOM_ERROR_NOT_CONNECTED);
    EXPECT_STREQ(text, GetParam().text);
}

// Traces: count 3 over "abc" keeps two bytes. 0x10 asks for 16 bytes where only 2 remain.
// 0xFFFFFFFF reads as -1. The bytes 01 00 00 05 make 0x05000001, above the cap. Two bytes cannot
// hold a count at all.
INSTANTIATE_TEST_SUITE_P(
    Table, ZcomStringHostile,
    testing::Values(HostileRow{"count_zero_is_empty", {0, 0, 0, 0}, true, ""},
                    HostileRow{"last_byte_not_nul", {0x03, 0, 0, 0, 'a', 'b', 'c'}, true, "ab"},
                    HostileRow{"count_past_the_data", {0x10, 0, 0, 0, 'a', 'b'}, false, ""},
                    HostileRow{"negative_count", {0xFF, 0xFF, 0xFF, 0xFF, 'a'}, false, ""},
                    HostileRow{"count_above_cap", {0x01, 0x00, 0x00, 0x05, 'a'}, false, ""},
                    HostileRow{"short_count", {0x01, 0x00}, false, ""}),
    [](const testing::TestParamInfo<HostileRow>& info) { return info.param.name; });

// The count is checked against the bytes left before any buffer is made. On failure the string is
// left empty and still in its inline storage.
TEST(ZcomWString, HostileCountFailsBeforeAllocating) {
    ZcomMemoryStream s;
    Fill(s, {0x00, 0x00, 0x00, 0x02, 'a', 0});  // 32 M units = 64 MiB + data that is not there
    ZcomWString text(u"old");
    EXPECT_FALSE(text.Read(s));
    EXPECT_EQ(s.GetError(), ZCOM_ERROR_NOT_CONNECTED);
    EXPECT_EQ(text.GetLength(), 0);
    EXPECT_TRUE(text.IsInline());
}

// A 31-character text plus its zero fits the 32-byte inline buffer; 32 characters move to the heap
// with capacity 96. A copy keeps the source's capacity, and a copy of an inline text stays inline.
TEST(ZcomString, GrowthSteps) {
    std::string t31(31, 'x'), t32(32, 'x');
    ZcomString inline_text(t31.c_str());
    EXPECT_TRUE(inline_text.IsInline());
    EXPECT_EQ(inline_text.GetCapacity(), 32);
    ZcomString heap_text(t32.c_str());
    EXPECT_FALSE(heap_text.IsInline());
    EXPECT_EQ(heap_text.GetCapacity(), 96);
    ZcomString copy(heap_text);
    EXPECT_EQ(copy.GetCapacity(), 96);
    ZcomString short_copy(inline_text);
    EXPECT_TRUE(short_copy.IsInline());

    ZcomString grown;
    grown.GrowBy(31);
    EXPECT_TRUE(grown.IsInline());
    grown.GrowBy(32);  // (32 + 32) rounded down to 32, plus 64
    EXPECT_EQ(grown.GetCapacity(), 128);
    // GetBuffer(31) still fits inline, while asking for 40 moves the text to the heap.
    ZcomString buffered;
    buffered.GetBuffer(31);
    EXPECT_TRUE(buffered.IsInline());
    buffered.GetBuffer(40);  // 32 + 32
    EXPECT_EQ(buffered.GetCapacity(), 64);
    // Once on the heap, never back inline.
    heap_text = "a";
    EXPECT_FALSE(heap_text.IsInline());
    EXPECT_STREQ(heap_text, "a");
}

// Assigning nullptr empties the string. Delete clips a count that runs past the end and ignores a
// start past the length. ReleaseBuffer takes the new length from the text written into the buffer,
// here 7.
TEST(ZcomString, AssignmentAppendAndDelete) {
    ZcomString s("hello");
    s = nullptr;
    EXPECT_STREQ(s, "");
    EXPECT_EQ(s.GetLength(), 0);
    s = "abcdef";
    s = s.GetText();  // own text: nothing happens
    EXPECT_STREQ(s, "abcdef");
    s = s.GetText() + 2;  // a tail of the own text is copied first
    EXPECT_STREQ(s, "cdef");
    s += 'g';
    s += "hi";
    EXPECT_STREQ(s, "cdefghi");
    s.Delete(1, 2);
    EXPECT_STREQ(s, "cfghi");
    s.Delete(3, 10);
    EXPECT_STREQ(s, "cfg");
    s.Delete(9, 1);  // past the length: nothing
    EXPECT_STREQ(s, "cfg");
    char* buffer = s.GetBuffer(100);
    std::snprintf(buffer, 101, "%s", "written");
    s.ReleaseBuffer();
    EXPECT_EQ(s.GetLength(), 7);
}

// Comparison goes byte by byte on unsigned values, and a string that is a prefix of another sorts
// first.
TEST(ZcomString, ComparesBytesUnsignedWithPrefixSmaller) {
    EXPECT_TRUE(ZcomString("ab") == "ab");
    EXPECT_FALSE(ZcomString("ab") == "abc");
    EXPECT_TRUE(ZcomString("ab") < ZcomString("abc"));
    EXPECT_FALSE(ZcomString("abc") < ZcomString("ab"));
    EXPECT_TRUE(ZcomString("a") < ZcomString("\xE9"));  // 0xE9 is above 'a' unsigned
    EXPECT_FALSE(ZcomString("b") < ZcomString("a"));
}

// run produces the formatted text, and expected is what that text must equal.
struct FormatRow {
    const char* name;
    std::string (*run)();
    const char* expected;
};

// The target already holds "previous", so every row also checks that FormatV replaces the content
// rather than appending to it.
std::string Fmt(const char* format, ...) {
    va_list args;
    va_start(args, format);
    ZcomString s("previous");
    s.FormatV(format, args);
    va_end(args);
    return std::string(s.GetText());
}

class ZcomStringFormat : public testing::TestWithParam<FormatRow> {};

TEST_P(ZcomStringFormat, Formats) { EXPECT_EQ(GetParam().run(), GetParam().expected); }

// Runtime formats: the library pads "%s" only with the flags ' ' and '0',
// which the compiler's printf check would question.
const char* const kPadZero = "%05s";
const char* const kPadBlank = "% 5s";
const char* const kPadNone = "%5s";
const char* const kPadLeft = "%-5s";

// With %s, a width pads only when the 0 or space flag is given, so "ab" stays two characters with
// no flag or with '-'. A null %s prints (null). %n with a null pointer adds nothing to the text.
INSTANTIATE_TEST_SUITE_P(
    Table, ZcomStringFormat,
    testing::Values(
        FormatRow{"string_zero_pad", [] { return Fmt(kPadZero, "ab"); }, "000ab"},
        FormatRow{"string_blank_pad", [] { return Fmt(kPadBlank, "ab"); }, "   ab"},
        FormatRow{"string_no_flag_no_pad", [] { return Fmt(kPadNone, "ab"); }, "ab"},
        FormatRow{"string_minus_no_pad", [] { return Fmt(kPadLeft, "ab"); }, "ab"},
        FormatRow{"null_string", [] { return Fmt("[%s]", static_cast<const char*>(nullptr)); }, "[(null)]"},
        FormatRow{"percent", [] { return Fmt("100%%"); }, "100%"},
        FormatRow{"int_width_flags", [] { return Fmt("%05d|%-4d|%+d|%x|%X|%o", 42, 7, 3, 255, 255, 8); },
                  "00042|7   |+3|ff|FF|10"},
        FormatRow{"star_width", [] { return Fmt("%*d", 4, 9); }, "   9"},
        FormatRow{"precision", [] { return Fmt("%.3f|%.2e|%g", 3.14159, 1234.5, 0.5); },
                  "3.142|1.23e+03|0.5"},
        FormatRow{"sixty_four_bits",
                  [] { return Fmt("%lld|%llu|%llx", -1LL, 18446744073709551615ULL, 0x123456789ABCDEFULL); },
                  "-1|18446744073709551615|123456789abcdef"},
        FormatRow{"long", [] { return Fmt("%ld-%lu", 56L, 206UL); }, "56-206"},
        FormatRow{"char_and_n", [] { return Fmt("%c%c%n!", 'o', 'k', static_cast<int*>(nullptr)); }, "ok!"},
        FormatRow{"ids", [] { return Fmt("%ld.%ld", long(1), long(2)); }, "1.2"}),
    [](const testing::TestParamInfo<FormatRow>& info) { return info.param.name; });

// Format returns the length of the result: key=12 is 6 units, 000ab is 5, (null) is 6, plus 2
// spaces, for 19.
TEST(ZcomWString, FormatsWideText) {
    ZcomWString s;
    EXPECT_EQ(s.Format(u"%s=%d %05s %s", u"key", 12, u"ab", static_cast<const char16_t*>(nullptr)), 19);
    EXPECT_TRUE(s == u"key=12 000ab (null)") << s.GetLength();
}

struct Utf8Row {
    const char* name;
    std::u16string text;
    Bytes utf8;
};

class ZcomWStringUtf8 : public testing::TestWithParam<Utf8Row> {};

// ToUtf8 returns 0 for these rows and replaces the earlier "previous" content.
TEST_P(ZcomWStringUtf8, Encodes) {
    ZcomString out("previous");
    EXPECT_EQ(ZcomWString(GetParam().text.c_str()).ToUtf8(out), 0);
    EXPECT_EQ(Bytes(out.GetText(), out.GetText() + out.GetLength()), GetParam().utf8);
}

// A surrogate pair is joined into one four-byte sequence. A lone high surrogate is not refused; it
// is encoded by itself as three bytes.
INSTANTIATE_TEST_SUITE_P(
    Table, ZcomWStringUtf8,
    testing::Values(Utf8Row{"ascii", u"A", {0x41}}, Utf8Row{"e_acute", u"\u00E9", {0xC3, 0xA9}},
                    Utf8Row{"euro", u"\u20AC", {0xE2, 0x82, 0xAC}},
                    Utf8Row{"surrogate_pair", u"\U0001F600", {0xF0, 0x9F, 0x98, 0x80}},
                    Utf8Row{"lone_high_surrogate", std::u16string(1, char16_t(0xD800)), {0xED, 0xA0, 0x80}},
                    Utf8Row{"empty", u"", {}}),
    [](const testing::TestParamInfo<Utf8Row>& info) { return info.param.name; });

// Narrow text is widened through the locale. 40 characters give capacity 96, the same heap step as
// a 32-character narrow text.
TEST(ZcomWString, WidensAndNarrowsThroughTheLocale) {
    ZcomWString wide("abc");
    EXPECT_TRUE(wide == u"abc");
    std::string long_text(40, 'q');
    wide = long_text.c_str();
    EXPECT_EQ(wide.GetLength(), 40);
    EXPECT_EQ(wide.GetCapacity(), 96);
    ZcomString narrow;
    ZcomWString(u"a\u20ACb").ToAnsi(narrow);
    EXPECT_STREQ(narrow, "a_b");  // no narrow form in the C locale
}

}  // namespace
