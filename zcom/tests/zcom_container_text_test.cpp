// Container text form: the written text byte for byte, what the reader makes
// of good and malformed text, the losses of the form, and a seeded property
// test that containers whose values the form can hold survive the trip.
#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "zcom_container.h"
#include "zcom_memory_stream.h"
#include "zcom_text_reader.h"
#include "zcom_text_writer.h"

namespace {

// Renders the container through its stream operator. That is the text form whose bytes the tests
// compare exactly.
std::string TextOf(const ZcomContainer& c) {
    std::ostringstream out;
    out << c;
    return out.str();
}

// Serialises the container to its binary form in memory. Equal byte vectors stand for equal trees:
// the same names, child order, type codes and values, as far as Write records them.
std::vector<uint8_t> BinaryOf(const ZcomContainer& c) {
    ZcomMemoryStream s;
    c.Write(s);
    return std::vector<uint8_t>(s.GetData(), s.GetData() + s.GetLength());
}

// The example tree: Count, Item (holding Name) and Weights in list order.
void FillExample(ZcomContainer& c) {
    const float weights[] = {0.5f, 2.0f};
    // The children are added in the opposite order to the one the text lists. The expected text
    // therefore pins the order the container keeps, not the order of these calls.
    c.AddEntry("Weights", new ZcomArrayEntry<float>(2, weights));
    // The path form creates the intermediate container Item and puts Name inside it. The space in
    // the value is written as is, with no escape.
    c.SetString("Item/Name", "a b");
    c.SetUShort("Count", 1);
}

// An unnamed container is written as root. Its bracket holds the child count, each level indents
// two more spaces, and float values get six decimals.
const char kExampleText[] =
    "Container root [ 3 ] =\n"
    "  UnsignedShort Count = 1\n"
    "  Container Item [ 1 ] =\n"
    "    String Name = a b\n"
    "  FloatArray Weights [ 2 ] =\n"
    "    0.500000\n"
    "    2.000000\n";

TEST(ZcomContainerText, ExampleIsWrittenByteForByte) {
    ZcomContainer c;
    FillExample(c);
    EXPECT_EQ(TextOf(c), kExampleText);
}

TEST(ZcomContainerText, ExampleReadsBackInTextOrderNamedRoot) {
    std::istringstream in(kExampleText);
    ZcomContainer c;
    in >> c;
    EXPECT_STREQ(c.GetName(), "root");
    ZcomContainer expected;
    FillExample(expected);
    // The expected tree is given the read name so that the binary forms can match. The name is
    // part of what Write records.
    expected.SetName("root");
    EXPECT_EQ(BinaryOf(c), BinaryOf(expected));
    // Characters 10 to 13 hold the name that follows "Container ". Because the read container is
    // named root, writing it again must reproduce the example exactly.
    EXPECT_EQ(TextOf(c), std::string(kExampleText).replace(10, 4, "root"));
}

// One entry written on its own in a container: what the text form holds,
// and the value read back, written again (equal to `text` when the value
// survives; the row says what is lost when not).
struct WriteRow {
    const char* name;
    // Returns a new heap entry. The container takes ownership once AddEntry accepts it.
    ZcomContainerEntry* (*make)();
    const char* text;       // the child's line(s) as written
    // Equal to text only when the value survives the round trip. When the value is lost, it shows
    // what the reader made of it.
    const char* read_back;  // the same child after reading `text` and writing it again
};

template <typename T>
ZcomContainerEntry* Value(T v) {
    return new ZcomValueEntry<T>(v);
}

// The NameEscapes row shows how names are escaped. Each '#' or space becomes '#' followed by the
// byte as three decimal digits, so "a#b c" is written a#035b#032c.
const WriteRow kWriteRows[] = {
    {"NameEscapes", [] { return Value<int>(7); }, "  Long a#035b#032c = 7\n", "  Long a#035b#032c = 7\n"},
    {"FloatSixDecimals", [] { return Value<float>(0.1f); }, "  Float v = 0.100000\n",
     "  Float v = 0.100000\n"},
    // Lost: digits below the sixth decimal.
    {"DoubleBelowSixthDecimalLost", [] { return Value<double>(1e-7); }, "  Double v = 0.000000\n",
     "  Double v = 0.000000\n"},
    {"DoubleNeverExponent", [] { return Value<double>(1e20); }, "  Double v = 100000000000000000000.000000\n",
     "  Double v = 100000000000000000000.000000\n"},
    {"SignedCharMinusOne", [] { return Value<signed char>(-1); }, "  SignedChar v = -1\n",
     "  SignedChar v = -1\n"},
    {"CharMinusOne", [] { return Value<char>(char(-1)); }, "  Char v = -1\n", "  Char v = -1\n"},
    {"UnsignedChar255", [] { return Value<unsigned char>(255); }, "  UnsignedChar v = 255\n",
     "  UnsignedChar v = 255\n"},
    {"ShortMin", [] { return Value<short>(-32768); }, "  Short v = -32768\n", "  Short v = -32768\n"},
    {"LongMin", [] { return Value<int>(-2147483647 - 1); }, "  Long v = -2147483648\n",
     "  Long v = -2147483648\n"},
    {"UnsignedLongMax", [] { return Value<unsigned int>(4294967295u); }, "  UnsignedLong v = 4294967295\n",
     "  UnsignedLong v = 4294967295\n"},
    {"LongLongMin", [] { return Value<long long>(-9223372036854775807LL - 1); },
     "  LongLong v = -9223372036854775808\n", "  LongLong v = -9223372036854775808\n"},
    {"UnsignedLongLongMax", [] { return Value<unsigned long long>(18446744073709551615ULL); },
     "  UnsignedLongLong v = 18446744073709551615\n", "  UnsignedLongLong v = 18446744073709551615\n"},
    {"StringLeadingSpace", [] { return static_cast<ZcomContainerEntry*>(new ZcomStringEntry(" x")); },
     "  String v =  x\n", "  String v =  x\n"},
    {"StringEmpty", [] { return static_cast<ZcomContainerEntry*>(new ZcomStringEntry("")); },
     "  String v = \n", "  String v = \n"},
    // Narrow texts are written byte for byte, so non-ASCII UTF-8 survives.
    {"StringUtf8Bytes", [] { return static_cast<ZcomContainerEntry*>(new ZcomStringEntry("caf\xC3\xA9")); },
     "  String v = caf\xC3\xA9\n", "  String v = caf\xC3\xA9\n"},
    // Lost: a line break ends the text; the rest is taken for the next child.
    {"StringLineBreakLost", [] { return static_cast<ZcomContainerEntry*>(new ZcomStringEntry("a\nb")); },
     "  String v = a\nb\n", "  String v = a\n"},
    {"WStringAscii", [] { return static_cast<ZcomContainerEntry*>(new ZcomWStringEntry(u"abc")); },
     "  WString v = abc\n", "  WString v = abc\n"},
    // Lost: a character without a narrow form in the current locale is '_'.
    {"WStringNonAsciiLost",
     [] { return static_cast<ZcomContainerEntry*>(new ZcomWStringEntry(u"caf\u00e9\u20ac")); },
     "  WString v = caf__\n", "  WString v = caf__\n"},
    // Lost: "%f" has no number for NaN, so the reader refuses it.
    {"DoubleNanLost", [] { return Value<double>(std::nan("")); }, "  Double v = nan\n",
     "  Double v = 0.000000\n"},
    {"EmptyArray", [] { return static_cast<ZcomContainerEntry*>(new ZcomArrayEntry<int>(0, nullptr)); },
     "  LongArray v [ 0 ] =\n", "  LongArray v [ 0 ] =\n"},
    {"CharArray",
     [] {
         // The elements span the signed char range. The CharArray row shows that char elements are
         // written as signed decimals, one per line, indented one level deeper.
         const char bytes[] = {-128, 0, 127};
         return static_cast<ZcomContainerEntry*>(new ZcomArrayEntry<char>(3, bytes));
     },
     "  CharArray v [ 3 ] =\n    -128\n    0\n    127\n",
     "  CharArray v [ 3 ] =\n    -128\n    0\n    127\n"},
};

class ZcomContainerTextWrite : public testing::TestWithParam<WriteRow> {};

TEST_P(ZcomContainerTextWrite, WrittenAndReadBack) {
    const WriteRow& row = GetParam();
    ZcomContainer c;
    // Only the escaping row needs a name with '#' and a space. Every other row's text expects the
    // name v.
    const char* name = std::string(row.name) == "NameEscapes" ? "a#b c" : "v";
    // The container owns the entry only if AddEntry succeeds, so the test stops here if it
    // refuses.
    ASSERT_TRUE(c.AddEntry(name, row.make()));
    const std::string head = "Container root [ 1 ] =\n";
    EXPECT_EQ(TextOf(c), head + row.text);

    std::istringstream in(TextOf(c));
    ZcomContainer back;
    in >> back;
    // Even lossy rows yield exactly one child. For the line-break row, the header count of 1 makes
    // the reader ignore the stray "b" line.
    ASSERT_EQ(back.GetCount(), 1u);
    EXPECT_EQ(TextOf(back), head + row.read_back);
    // A row that loses its value only has its rewritten text checked. The name check runs only
    // where text and read_back agree.
    if (std::string(row.text) == row.read_back) {
        EXPECT_STREQ(back.GetFirstChild()->GetName(), name);
    }
}

// The row name becomes the test name, so each row's name must be unique and a valid test
// identifier.
INSTANTIATE_TEST_SUITE_P(Rows, ZcomContainerTextWrite, testing::ValuesIn(kWriteRows),
                         [](const testing::TestParamInfo<WriteRow>& info) { return info.param.name; });

TEST(ZcomContainerText, UnnamedTopWithTwoChildrenReadsBackAsRoot) {
    ZcomContainer c;
    c.SetInt("b", 2);
    c.SetInt("a", 1);
    std::string text = TextOf(c);
    // With no name set, the top is written as root; reading it back names it root.
    EXPECT_EQ(text.substr(0, text.find('\n')), "Container root [ 2 ] =");
    std::istringstream in(text);
    ZcomContainer back;
    in >> back;
    EXPECT_STREQ(back.GetName(), "root");
    EXPECT_EQ(TextOf(back), text);
}

TEST(ZcomContainerText, EntriesWithoutTypeNameAreLeftOut) {
    ZcomContainer c;
    const long long values[] = {1, 2};
    c.AddEntry("big", new ZcomArrayEntry<long long>(2, values));
    c.SetInt("kept", 3);
    // Entries whose type has no name in the form are skipped. The header counts only the written
    // children, so it says [ 1 ] although the container holds two.
    EXPECT_EQ(TextOf(c), "Container root [ 1 ] =\n  Long kept = 3\n");
}

// Text given to the reader and the container it yields, written again.
struct ReadRow {
    const char* name;
    const char* text;
    const char* expected;  // TextOf the container read; "" = left untouched
};

// The rows show that the reader accepts hex, signs, exponents and a leading point. It stores
// integers modulo the width of the declared type, so 65535 read as Short is -1 and -1 read as
// UnsignedChar is 255. Text after a failed value is not read as further children.
const ReadRow kReadRows[] = {
    {"HexUnsignedLong", "Container x [ 1 ] =\n UnsignedLong n = 0x1F\n",
     "Container x [ 1 ] =\n  UnsignedLong n = 31\n"},
    {"HexFloat", "Container x [ 1 ] =\n Float n = 0x10\n", "Container x [ 1 ] =\n  Float n = 16.000000\n"},
    {"FloatExponentAndSign", "Container x [ 2 ] =\n Double a = +1.5e2\n Double b = -.25\n",
     "Container x [ 2 ] =\n  Double a = 150.000000\n  Double b = -0.250000\n"},
    {"MinusOneAsUnsignedChar", "Container x [ 1 ] =\n UnsignedChar u = -1\n",
     "Container x [ 1 ] =\n  UnsignedChar u = 255\n"},
    {"ShortWraps", "Container x [ 1 ] =\n Short s = 65535\n", "Container x [ 1 ] =\n  Short s = -1\n"},
    {"CommentsAndBlankLines",
     "# header\n\nContainer x [ 2 ] =\n  Long a = 1\n# between\n   # indented\n  Long b = 2\n",
     "Container x [ 2 ] =\n  Long a = 1\n  Long b = 2\n"},
    {"TabsAndCrLf", "Container\tx\t[\t1\t]\t=\r\n\tLong\ta\t=\t5\r\n", "Container x [ 1 ] =\n  Long a = 5\n"},
    {"StringKeepsInnerSpacesAndCr", "Container x [ 1 ] =\n String s =   two  \r\n",
     "Container x [ 1 ] =\n  String s =   two  \n"},
    // '9', 'a', '9' give 9 * 100 + 49 * 10 + 9 = 1399, modulo 256 'w'.
    {"NameEscapeNotValidated", "Container x [ 1 ] =\n Long a#9a9 = 1\n",
     "Container x [ 1 ] =\n  Long aw = 1\n"},
    {"FewerChildrenThanCount", "Container x [ 5 ] =\n Long a = 1\n", "Container x [ 1 ] =\n  Long a = 1\n"},
    {"ExtraChildrenIgnored", "Container x [ 1 ] =\n Long a = 1\n Long b = 2\n",
     "Container x [ 1 ] =\n  Long a = 1\n"},
    // A missing '[' leaves the container empty; its would-be children are
    // read by the enclosing container.
    {"MissingBracket", "Container x [ 2 ] =\n Container c Long a = 1\n",
     "Container x [ 2 ] =\n  Container c [ 0 ] =\n  Long a = 1\n"},
    // A missing ']' sets state 3: the entry keeps its name, every enclosing
    // container stops.
    {"MissingCloseBracket", "Container x [ 3 ] =\n Long a = 1\n LongArray b [ 2 =\n Long c = 3\n",
     "Container x [ 2 ] =\n  Long a = 1\n  LongArray b [ 0 ] =\n"},
    {"UnknownTypeStops", "Container x [ 3 ] =\n Long a = 1\n Int b = 2\n Long c = 3\n",
     "Container x [ 1 ] =\n  Long a = 1\n"},
    {"NumberRunsIntoLetter", "Container x [ 2 ] =\n Long a = 12ab\n Long c = 3\n",
     "Container x [ 1 ] =\n  Long a = 0\n"},
    {"PointWithoutDigit", "Container x [ 2 ] =\n Double a = 1.\n Long c = 3\n",
     "Container x [ 1 ] =\n  Double a = 0.000000\n"},
    {"NameEndsAtLineEnd", "Container x [ 2 ] =\n Long a\n = 1\n Long c = 3\n",
     "Container x [ 1 ] =\n  Long a = 0\n"},
    {"CutInsideArray", "Container x [ 1 ] =\n LongArray a [ 3 ] =\n  1\n  2",
     "Container x [ 1 ] =\n  LongArray a [ 3 ] =\n    1\n    2\n    0\n"},
    // An array count beyond what the text can hold is refused before
    // anything is allocated.
    {"HugeArrayCount", "Container x [ 1 ] =\n DoubleArray a [ 4000000000 ] =\n 1\n",
     "Container x [ 1 ] =\n  DoubleArray a [ 0 ] =\n"},
    {"CutAfterType", "Container x [ 1 ] =\n Long", "Container x [ 1 ] =\n  Long root = 0\n"},
};

// gtest finds these overloads by argument-dependent lookup. A failing row is then printed by its
// name rather than as raw bytes.
void PrintTo(const ReadRow& row, std::ostream* os) { *os << row.name; }
void PrintTo(const WriteRow& row, std::ostream* os) { *os << row.name; }

class ZcomContainerTextRead : public testing::TestWithParam<ReadRow> {};

TEST_P(ZcomContainerTextRead, YieldsContainer) {
    std::istringstream in(GetParam().text);
    ZcomContainer c;
    in >> c;
    EXPECT_EQ(TextOf(c), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(Rows, ZcomContainerTextRead, testing::ValuesIn(kReadRows),
                         [](const testing::TestParamInfo<ReadRow>& info) { return info.param.name; });

TEST(ZcomContainerText, TextNotStartingWithContainerLeavesItUntouched) {
    // The texts are an empty one, one of only whitespace and comments, one whose first word merely
    // begins with Container, and one starting with another type. In every case the existing child
    // must stay.
    for (const char* text : {"", "   \n# only a comment\n", "Containers x [ 0 ] =\n", "String x = 1\n"}) {
        ZcomContainer c;
        c.SetInt("kept", 1);
        std::istringstream in(text);
        in >> c;
        // Streaming the text into the second argument labels the failing input.
        EXPECT_EQ(TextOf(c), "Container root [ 1 ] =\n  Long kept = 1\n") << text;
    }
}

TEST(ZcomContainerText, DeepNestingStopsWithoutOverflow) {
    std::string text;
    // This gives 5000 nested headers and no values. Without a cap on nesting, the reader's
    // recursion would grow with the input.
    for (int i = 0; i < 5000; ++i) text += "Container c [ 1 ] =\n";
    std::istringstream in(text);
    ZcomContainer c;
    in >> c;
    int depth = 0;
    // Each level holds one container, so following the first-child chain counts the levels. The
    // chain ends at nullptr.
    for (ZcomContainerEntry* e = c.GetFirstChild(); e != nullptr; e = e->GetFirstChild()) ++depth;
    EXPECT_EQ(depth, ZcomTextReader::kMaxDepth);
}

// Random trees whose values the text form can hold: names without '/', '['
// or '=' (any other byte is escaped), ASCII texts without line breaks,
// numbers exact to six decimals, every type code that has a type name.
class RandomTree {
  public:
    // Seeding the generator makes each seed rebuild the same tree, so a failing seed can be
    // replayed.
    explicit RandomTree(uint32_t seed) : rng_(seed) {}

    void Fill(ZcomContainer& c, int depth) {
        // Draws between 0 and 6 children. An empty container is a valid outcome.
        int children = Pick(0, 6);
        for (int i = 0; i < children; ++i) {
            int code = Pick(1, 23);
            // From depth 3 on, containers are replaced by strings, which bounds the tree's depth.
            if (code == ZCOM_TYPE_CONTAINER && depth >= 3) code = ZCOM_TYPE_STRING;
            ZcomContainerEntry* e = Make(code, depth);
            // AddEntry can refuse an entry, for example when the random name repeats. The entry is
            // then still the caller's and is deleted here.
            if (!c.AddEntry(Name().c_str(), e)) delete e;
        }
    }

  private:
    // Both bounds are inclusive, as with uniform_int_distribution.
    int Pick(int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng_); }

    std::string Name() {
        std::string name;
        for (int n = Pick(1, 8); n > 0; --n) {
            // Drawing starts at 1 so that byte 0, which would end the C string passed to AddEntry,
            // never appears. A '/' would split the name into a path, as in Item/Name.
            char b = char(Pick(1, 255));
            if (b != '/' && b != '[' && b != '=') name += b;
        }
        // If every drawn byte was excluded, the name falls back to "n" so it is never empty.
        return name.empty() ? "n" : name;
    }

    std::string Ascii() {
        std::string text;
        // Only printable ASCII from 0x20 to 0x7E is drawn. There are no line breaks, which would
        // end the text, and no bytes that a wide string could not narrow again.
        for (int n = Pick(0, 20); n > 0; --n) text += char(Pick(0x20, 0x7E));
        return text;
    }

    // The nearest value to a decimal with six digits after the point, large
    // or small (one rounding only).
    double SixDecimals() {
        // n stays within ±2e15, below 2^53, so it converts to double exactly. For example,
        // 1234567890123456 gives 1234567890.123456. When n is first cut by 1e9, values fall within
        // ±2.000000.
        long long n = std::uniform_int_distribution<long long>(-2000000000000000LL, 2000000000000000LL)(rng_);
        if (Pick(0, 1)) n /= 1000000000;
        return double(n) / 1e6;
    }

    template <typename T>
    T Integer() {
        std::uniform_int_distribution<long long> d(std::numeric_limits<T>::min() / 2,
                                                   std::numeric_limits<T>::max() / 2);
        // Both ends of the range are halved, the draw is doubled and 0 or 1 is added. This covers
        // all of T's range: for short, -16384..16383 becomes -32768..32767. The arithmetic is done
        // in long long, so it does not overflow for types up to long long.
        return T(d(rng_) * 2 + Pick(0, 1));
    }

    template <typename T>
    T Number() {
        if constexpr (std::is_floating_point_v<T>) {
            return T(SixDecimals());
        } else if constexpr (sizeof(T) == 8 && std::is_unsigned_v<T>) {
            // The halving trick needs max/2 to fit in long long, which fails for unsigned long
            // long. Two 32-bit outputs of mt19937 supply the 64 bits instead.
            return T(rng_()) << 32 | T(rng_());
        } else {
            return Integer<T>();
        }
    }

    template <typename T>
    ZcomContainerEntry* Array() {
        // Sizes 0 to 5 are drawn, so empty arrays are included.
        std::vector<T> values(size_t(Pick(0, 5)));
        for (T& v : values) v = Number<T>();
        return new ZcomArrayEntry<T>(uint32_t(values.size()), values.data());
    }

    ZcomContainerEntry* Make(int code, int depth) {
        switch (code) {
            case ZCOM_TYPE_CONTAINER: {
                auto* c = new ZcomContainer;
                // The nested container fills itself one level deeper. The returned pointer carries
                // the whole subtree.
                Fill(*c, depth + 1);
                return c;
            }
            case ZCOM_TYPE_STRING:
                return new ZcomStringEntry(Ascii().c_str());
            case ZCOM_TYPE_CHAR:
                return new ZcomValueEntry<char>(Number<char>());
            case ZCOM_TYPE_UNSIGNED_CHAR:
                return new ZcomValueEntry<unsigned char>(Number<unsigned char>());
            case ZCOM_TYPE_SIGNED_CHAR:
                return new ZcomValueEntry<signed char>(Number<signed char>());
            case ZCOM_TYPE_SHORT:
                return new ZcomValueEntry<short>(Number<short>());
            case ZCOM_TYPE_UNSIGNED_SHORT:
                return new ZcomValueEntry<unsigned short>(Number<unsigned short>());
            case ZCOM_TYPE_LONG:
                return new ZcomValueEntry<int>(Number<int>());
            case ZCOM_TYPE_UNSIGNED_LONG:
                return new ZcomValueEntry<unsigned int>(Number<unsigned int>());
            case ZCOM_TYPE_FLOAT:
                return new ZcomValueEntry<float>(Number<float>());
            case ZCOM_TYPE_DOUBLE:
                return new ZcomValueEntry<double>(Number<double>());
            case ZCOM_TYPE_CHAR_ARRAY:
                return Array<char>();
            case ZCOM_TYPE_UNSIGNED_CHAR_ARRAY:
                return Array<unsigned char>();
            case ZCOM_TYPE_SIGNED_CHAR_ARRAY:
                return Array<signed char>();
            case ZCOM_TYPE_SHORT_ARRAY:
                return Array<short>();
            case ZCOM_TYPE_UNSIGNED_SHORT_ARRAY:
                return Array<unsigned short>();
            case ZCOM_TYPE_LONG_ARRAY:
                return Array<int>();
            case ZCOM_TYPE_UNSIGNED_LONG_ARRAY:
                return Array<unsigned int>();
            case ZCOM_TYPE_FLOAT_ARRAY:
                return Array<float>();
            case ZCOM_TYPE_DOUBLE_ARRAY:
                return Array<double>();
            case ZCOM_TYPE_WSTRING: {
                // Built from ASCII text, the wide string narrows back without the '_' substitution
                // shown by WStringNonAsciiLost.
                ZcomWString wide(Ascii().c_str());
                return new ZcomWStringEntry(wide.GetText());
            }
            case ZCOM_TYPE_LONG_LONG:
                return new ZcomValueEntry<long long>(Number<long long>());
            // Any code without its own case falls here and produces an unsigned long long value.
            default:
                return new ZcomValueEntry<unsigned long long>(Number<unsigned long long>());
        }
    }

    std::mt19937 rng_;
};

TEST(ZcomContainerText, RandomTreesRoundTrip) {
    // Fixed seeds 1 to 300 make every run test the same trees. On failure, the seed and the
    // written text are printed.
    for (uint32_t seed = 1; seed <= 300; ++seed) {
        ZcomContainer c;
        c.SetName("top");
        RandomTree(seed).Fill(c, 0);
        std::string text = TextOf(c);
        std::istringstream in(text);
        ZcomContainer back;
        in >> back;
        // Comparing the binary forms checks the names, order, types and values together. The top
        // is named top, so the header's name is also checked.
        ASSERT_EQ(BinaryOf(back), BinaryOf(c)) << "seed " << seed << "\n" << text;
    }
}

// The standard-stream rendering: four more columns per level, values with
// the stream's own operators, and read back with the extraction operators.
TEST(ZcomContainerText, PrintTextAndScanTextOfExample) {
    ZcomContainer c;
    FillExample(c);
    std::ostringstream out;
    // The argument is the first level's indent: children start at column 2 and grandchildren at 6.
    // The root line has no type word, and values use the stream's default formatting, such as 0.5
    // and 2.
    c.PrintText(out, 2);
    EXPECT_EQ(out.str(),
              "root [ 3 ] =\n"
              "  UnsignedShort Count = 1\n"
              "  Container Item [ 1 ] =\n"
              "      String Name = a b\n"
              "  FloatArray Weights [ 2 ] =\n"
              "      0.5\n"
              "      2\n");
    std::istringstream in(out.str());
    ZcomContainer back;
    back.ScanText(in);
    // ScanText names the result root after the text's root line. c is given the same name so the
    // binary forms can match.
    c.SetName("root");
    EXPECT_EQ(BinaryOf(back), BinaryOf(c));
}

TEST(ZcomContainerText, PrintTextNameOfEscapesOnlyEndsWithRoot) {
    ZcomContainer c;
    // A space and '#' must both be escaped. The expected line shows "root" written after the
    // escapes.
    c.SetName(" #");
    std::ostringstream out;
    c.PrintText(out, 2);
    EXPECT_EQ(out.str(), "#032#035root [ 0 ] =\n");
}

}  // namespace
