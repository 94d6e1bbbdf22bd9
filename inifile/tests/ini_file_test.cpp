/*
 * Exercises the INI reader and writer and the UTF-8/UTF-16 conversions through table-driven gtest
 * cases. File cases write raw bytes with the fixture's Write and call one CIniFile operation or
 * typed accessor. They then compare the returned value, or the bytes that Read gives back, so the
 * exact layout on disk is pinned. The failure cases use other names under dir_, and the conversion
 * tests need no file at all.
 */
#include "inifile/ini_file.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>

#include "testing/temp_file.h"

namespace {

namespace fs = std::filesystem;

// Every file-based test below derives from this fixture and passes its file_ directly as the wide
// fileName argument.
class IniFileTest : public testing_support::TempFileTest {
  protected:
    IniFileTest() : TempFileTest("ini_file_test_", "settings.ini") {}
};

// ---------------------------------------------------------------------------
// Lookups on hand-written files

struct LookupRow {
    // The instantiation lambda turns this into the test name, so each row needs a distinct name
    // made of letters and digits.
    const char* name;
    const char* file;
    const char16_t* section;
    const char16_t* key;
    const char16_t* expected;  // value GetValue gives; empty: not found
};

// Keys and sections compare exactly and with case, so "brightness " keeps the space before '=',
// and its value keeps the one after. The first match wins even when it is commented out, and the
// value starts after the first '='. Keys before any section have the empty section, and '\r' is
// dropped. Only a line starting with '[' opens a section; a missing ']' is tolerated and text
// after it ignored. A commented-out section line still changes the current section.
const LookupRow kLookupRows[] = {
    {"KeyKeepsTrailingSpace", "[Gpars]\nbrightness = 0.5\n", u"Gpars", u"brightness", u""},
    {"KeyWithSpaceFoundAsWritten", "[Gpars]\nbrightness = 0.5\n", u"Gpars", u"brightness ", u" 0.5"},
    {"KeysCompareWithCase", "[Gpars]\nBrightness=1\n", u"Gpars", u"brightness", u""},
    {"SectionsCompareWithCase", "[gpars]\nbrightness=1\n", u"Gpars", u"brightness", u""},
    {"FirstOfTwoKeys", "[Gpars]\ncontrast=0.1\ncontrast=0.2\n", u"Gpars", u"contrast", u"0.1"},
    {"CommentedOutRecordFound", "[Gpars]\n#contrast=0.3\ncontrast=0.7\n", u"Gpars", u"contrast", u"0.3"},
    {"ValueAfterFirstEquals", "[A]\na=b=c\n", u"A", u"a", u"b=c"},
    {"KeyBeforeFirstSection", "k=1\n[A]\nk=2\n", u"", u"k", u"1"},
    {"CrLfLineEnds", "[A]\r\nk=v\r\n", u"A", u"k", u"v"},
    {"LastLineWithoutLineFeed", "[A]\nk=v", u"A", u"k", u"v"},
    {"BracketInValueIsNoSection", "[A]\npath=C:\\[x]\\p.icc\n", u"A", u"path", u"C:\\[x]\\p.icc"},
    {"SectionWithoutClosingBracket", "[A\nk=v\n", u"A", u"k", u"v"},
    {"TextAfterClosingBracketIgnored", "[A] tail\nk=v\n", u"A", u"k", u"v"},
    {"CommentedOutSectionSetsSection", "[A]\n;[B]\nk=v\n", u"B", u"k", u"v"},
    {"Utf8Decoded", "[A]\nk=Gr\xC3\xBCn\n", u"A", u"k", u"Gr\u00FCn"},
    {"FourByteUtf8IsSurrogatePair", "[A]\nk=\xF0\x9F\x98\x80\n", u"A", u"k", u"\U0001F600"},
    {"ByteOrderMarkBeforeFirstSection", "\xEF\xBB\xBF[A]\nk=v\n", u"A", u"k", u"v"},
};

class IniLookupTest : public IniFileTest, public ::testing::WithParamInterface<LookupRow> {};

TEST_P(IniLookupTest, GetValue) {
    Write(GetParam().file);
    // CIniFile takes the key, then the section, then the file name, which is the reverse of the
    // typed accessors' order.
    EXPECT_EQ(CIniFile::GetValue(GetParam().key, GetParam().section, file_), GetParam().expected);
}

// gtest requires generated names to be unique and made only of letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(Rows, IniLookupTest, ::testing::ValuesIn(kLookupRows),
                         [](const auto& info) { return std::string(info.param.name); });

// ---------------------------------------------------------------------------
// Rewrites: one SetValue on a given file, compared byte for byte

struct RewriteRow {
    const char* name;
    const char* before;  // nullptr: file freshly created empty
    const char16_t* section;
    const char16_t* key;
    const char16_t* value;
    const char* after;
};

// Every live section or key line gets one leading space, and a commented-out line keeps its '#' or
// ';' in that place. Comments and stray text are copied verbatim, blank lines vanish, and
// surrounding blanks are trimmed. An unterminated last line gains '\n'. A new key goes right after
// its section line, and a new section goes after the last record but before the trailing comments.
const RewriteRow kRewriteRows[] = {
    {"NewFileGetsSectionAndKey", nullptr, u"Gpars", u"brightness", u"0.5", " [Gpars]\n brightness=0.5\n"},
    {"NewKeyGoesAfterSectionLine", " [Gpars]\n brightness=0.5\n", u"Gpars", u"contrast", u"1",
     " [Gpars]\n contrast=1\n brightness=0.5\n"},
    {"MissingSectionAppended", "[A]\nk=1\n", u"B", u"x", u"2", " [A]\n k=1\n [B]\n x=2\n"},
    {"OnlyFirstOfTwoChanged", "[A]\nk=1\nk=2\n", u"A", u"k", u"9", " [A]\n k=9\n k=2\n"},
    {"CommentAndMarkStay", "# Gamma\n[A]\n# note\n;k=1\n", u"A", u"k", u"5", "# Gamma\n [A]\n# note\n;k=5\n"},
    {"TrailingCommentsSurvive", "[A]\nk=1\n# end\n; more\n", u"A", u"k", u"2", " [A]\n k=2\n# end\n; more\n"},
    {"TrailingCommentsStayLast", "[A]\nk=1\n# end\n", u"B", u"x", u"2", " [A]\n k=1\n [B]\n x=2\n# end\n"},
    {"UnterminatedLastLineKept", "[A]\nk=1\nlast=3", u"A", u"k", u"2", " [A]\n k=2\n last=3\n"},
    {"StrayLineKeptVerbatim", "[A]\njust text\nk=1\n", u"A", u"k", u"2", " [A]\njust text\n k=2\n"},
    {"Utf8NotEncodedTwice", "[A]\nname=Gr\xC3\xBCn\nk=1\n", u"A", u"k", u"2",
     " [A]\n name=Gr\xC3\xBCn\n k=2\n"},
    {"NonBmpWrittenAsFourBytes", nullptr, u"A", u"k", u"\U0001F600", " [A]\n k=\xF0\x9F\x98\x80\n"},
    {"BlankLinesDropped", "\n[A]\n\n  k=1  \n\n", u"A", u"k", u"2", " [A]\n k=2\n"},
};

class IniRewriteTest : public IniFileTest, public ::testing::WithParamInterface<RewriteRow> {};

TEST_P(IniRewriteTest, SetValue) {
    const RewriteRow& row = GetParam();
    if (row.before) {
        Write(row.before);
    } else {
        // ASSERT stops the test here, because without the empty file the byte comparison would
        // mean nothing.
        ASSERT_TRUE(CIniFile::CreateEmpty(file_));
    }
    ASSERT_TRUE(CIniFile::SetValue(row.key, row.value, row.section, file_));
    EXPECT_EQ(Read(), row.after);
    // Reading back the key just set must give the same value, so the written form parses to what
    // was stored.
    EXPECT_EQ(CIniFile::GetValue(row.key, row.section, file_), row.value);
}

INSTANTIATE_TEST_SUITE_P(Rows, IniRewriteTest, ::testing::ValuesIn(kRewriteRows),
                         [](const auto& info) { return std::string(info.param.name); });

// ---------------------------------------------------------------------------
// Class operations

TEST_F(IniFileTest, NewKeysOfOneSectionComeOutInReverseOrder) {
    // Each new key is inserted directly after the section line, so the last key set comes first;
    // 0.5f is written with six decimals as 0.500000.
    ASSERT_TRUE(CIniFile::CreateEmpty(file_));
    for (const char16_t* key : {u"brightness", u"contrast", u"saturation"}) {
        ASSERT_TRUE(IniSetFloat(file_.c_str(), u"Gpars", key, 0.5f));
    }
    EXPECT_EQ(Read(), " [Gpars]\n saturation=0.500000\n contrast=0.500000\n brightness=0.500000\n");
}

TEST_F(IniFileTest, CommentBeforeSectionIsKeptOnItsRecord) {
    Write("# Gamma\n[Gpars]\nk=1\n");
    // The comment before the section line belongs to the section record, which has an empty key;
    // the key line is the second of exactly two records.
    std::vector<CIniRecord> records;
    ASSERT_TRUE(CIniFile::LoadRecords(file_, records));
    ASSERT_EQ(records.size(), 2u);
    EXPECT_EQ(records[0].comments, u"# Gamma\n");
    EXPECT_EQ(records[0].section, u"Gpars");
    EXPECT_TRUE(records[0].key.empty());
    EXPECT_EQ(records[1].commented, ' ');
}

// Load, save and reload must give identical records even though saving adds leading spaces, so
// loading has to trim them. The text covers a head comment, a non-BMP character, a commented-out
// key, an empty value and a trailing comment.
TEST_F(IniFileTest, RewrittenFileReadsBackToTheSameRecords) {
    Write("; head\n[A]\nk=Gr\xC3\xBCn \xF0\x9F\x98\x80\n#off=1\n[B]\nx=\n# tail\n");
    std::vector<CIniRecord> first;
    ASSERT_TRUE(CIniFile::LoadRecords(file_, first));
    ASSERT_TRUE(CIniFile::SaveRecords(file_, first));
    std::vector<CIniRecord> second;
    ASSERT_TRUE(CIniFile::LoadRecords(file_, second));
    ASSERT_EQ(first.size(), second.size());
    for (size_t i = 0; i < first.size(); ++i) {
        EXPECT_EQ(first[i].comments, second[i].comments) << i;
        EXPECT_EQ(first[i].commented, second[i].commented) << i;
        EXPECT_EQ(first[i].section, second[i].section) << i;
        EXPECT_EQ(first[i].key, second[i].key) << i;
        EXPECT_EQ(first[i].value, second[i].value) << i;
    }
}

TEST_F(IniFileTest, UnreadableFileFailsWithoutWriting) {
    const std::u16string missing = Utf8ToWide((dir_ / "missing.ini").string());
    // One dummy record shows whether a failed load touched the vector.
    std::vector<CIniRecord> records(1);
    EXPECT_FALSE(CIniFile::LoadRecords(missing, records));
    EXPECT_EQ(records.size(), 1u);
    EXPECT_FALSE(CIniFile::SetValue(u"k", u"v", u"A", missing));
    // SetValue must not create a file it could not read first.
    EXPECT_FALSE(fs::exists(dir_ / "missing.ini"));
    EXPECT_FALSE(CIniFile::HasSection(u"A", missing));
    EXPECT_FALSE(CIniFile::HasRecord(u"k", u"A", missing));
    EXPECT_TRUE(CIniFile::FindRecords(u"k", u"A", missing).empty());
    EXPECT_EQ(IniGetInt(missing.c_str(), u"A", u"k", 7), 7);
    EXPECT_FALSE(IniSetInt(missing.c_str(), u"A", u"k", 7));
}

TEST_F(IniFileTest, DirectoryIsNotReadable) {
    // A directory named like an INI file exists but is not a regular file, so it is refused like a
    // missing one.
    fs::create_directories(dir_ / "folder.ini");
    const std::u16string folder = Utf8ToWide((dir_ / "folder.ini").string());
    std::vector<CIniRecord> records(1);
    EXPECT_FALSE(CIniFile::LoadRecords(folder, records));
    EXPECT_EQ(records.size(), 1u);
    EXPECT_FALSE(CIniFile::SetValue(u"k", u"v", u"A", folder));
    EXPECT_EQ(IniGetInt(folder.c_str(), u"A", u"k", 7), 7);
}

TEST_F(IniFileTest, ByteOrderMarkIsNotWrittenBack) {
    Write("\xEF\xBB\xBF[A]\nk=v\n");
    ASSERT_TRUE(CIniFile::SetValue(u"k", u"w", u"A", file_));
    // The mark is skipped when loading and not written back; the lines get their leading space.
    EXPECT_EQ(Read(), " [A]\n k=w\n");
}

TEST_F(IniFileTest, UncreatableFileFails) {
    // The parent directory does not exist, so nothing can be created there, even for an empty
    // record list.
    const std::u16string inMissingDir = Utf8ToWide((dir_ / "no" / "such.ini").string());
    EXPECT_FALSE(CIniFile::CreateEmpty(inMissingDir));
    EXPECT_FALSE(CIniFile::SaveRecords(inMissingDir, {}));
}

TEST_F(IniFileTest, HasSectionAndHasRecord) {
    Write("[A]\nk=1\n[B]\n");
    EXPECT_TRUE(CIniFile::HasSection(u"A", file_));
    EXPECT_TRUE(CIniFile::HasSection(u"B", file_));
    EXPECT_FALSE(CIniFile::HasSection(u"C", file_));
    EXPECT_TRUE(CIniFile::HasRecord(u"k", u"A", file_));
    // k exists only under A, while B is an empty section that HasSection still finds.
    EXPECT_FALSE(CIniFile::HasRecord(u"k", u"B", file_));
}

TEST_F(IniFileTest, CreateEmptyTruncates) {
    Write("[A]\nk=1\n");
    ASSERT_TRUE(CIniFile::CreateEmpty(file_));
    EXPECT_EQ(Read(), "");
}

struct TrimRow {
    const char16_t* text;
    int direction;
    const char16_t* expected;
};

TEST(IniTrimTest, Directions) {
    // With direction 1, " \tab c\r\n" loses only " \t" at the front; with 2, it loses only "\r\n"
    // at the back. An all-blank text becomes empty in every direction.
    const TrimRow rows[] = {
        {u" \tab c\r\n", 0, u"ab c"},
        {u" \tab c\r\n", 1, u"ab c\r\n"},
        {u" \tab c\r\n", 2, u" \tab c"},
        {u" \t\r\n", 0, u""},
        {u" \t\r\n", 1, u""},
        {u" \t\r\n", 2, u""},
        {u"", 0, u""},
    };
    for (const TrimRow& row : rows) {
        std::u16string text = row.text;
        CIniFile::Trim(text, u" \t\n\r", row.direction);
        EXPECT_EQ(text, row.expected) << "direction " << row.direction;
    }
}

// ---------------------------------------------------------------------------
// Typed getters

struct GetterRow {
    const char* name;
    const char* value;  // nullptr: key absent
    bool boolResult;    // default true
    float floatResult;  // default -1
    int32_t intResult;  // default -1
};

// Only "True" and "true" read as true, so "TRUE" is false. An absent or empty value gives each
// default, but non-numeric text gives 0. Numbers use their leading part, so "1.5e1x" is 15 as a
// float but 1 as an int, which stops at '.'. Ints saturate at the int32_t limits; the lower one is
// written -2147483647 - 1 because 2147483648 does not fit int.
const GetterRow kGetterRows[] = {
    {"Absent", nullptr, true, -1.0f, -1},
    {"Empty", "", true, -1.0f, -1},
    {"ExactTrue", "True", true, 0.0f, 0},
    {"LowerTrue", "true", true, 0.0f, 0},
    {"UpperTrue", "TRUE", false, 0.0f, 0},
    {"One", "1", false, 1.0f, 1},
    {"Fixed", "72.000000", false, 72.0f, 72},
    {"LeadingPart", "1.5e1x", false, 15.0f, 1},
    {"SignedInt", "-12abc", false, -12.0f, -12},
    {"PlusSign", "+3", false, 3.0f, 3},
    {"NotANumber", "abc", false, 0.0f, 0},
    {"IntSaturates", "99999999999", false, 99999999999.0f, 2147483647},
    {"NegativeSaturates", "-99999999999", false, -99999999999.0f, -2147483647 - 1},
};

class IniGetterTest : public IniFileTest, public ::testing::WithParamInterface<GetterRow> {};

TEST_P(IniGetterTest, Values) {
    const GetterRow& row = GetParam();
    // The absent case still writes section A with another key, so only the key is missing.
    Write(row.value ? std::string("[A]\nk=") + row.value + "\n" : std::string("[A]\nother=1\n"));
    EXPECT_EQ(IniGetBool(file_.c_str(), u"A", u"k", true), row.boolResult);
    EXPECT_FLOAT_EQ(IniGetFloat(file_.c_str(), u"A", u"k", -1.0f), row.floatResult);
    EXPECT_EQ(IniGetInt(file_.c_str(), u"A", u"k", -1), row.intResult);
}

INSTANTIATE_TEST_SUITE_P(Rows, IniGetterTest, ::testing::ValuesIn(kGetterRows),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(IniFileTest, GetStringUsesDefaultAndKeepsAtMost254Characters) {
    Write("[A]\nlong=" + std::string(300, 'x') + "\nempty=\n");
    const auto fallback = IniGetString(file_.c_str(), u"A", u"empty", u"none");
    EXPECT_EQ(std::u16string(fallback.get()), u"none");
    const auto value = IniGetString(file_.c_str(), u"A", u"long", u"none");
    // 300 characters are cut to kIniBufferLength - 1 = 254, and index 254 holds the terminator.
    EXPECT_EQ(std::u16string(value.get()), std::u16string(kIniBufferLength - 1, u'x'));
    EXPECT_EQ(value[kIniBufferLength - 1], u'\0');
}

// ---------------------------------------------------------------------------
// Typed setters

TEST_F(IniFileTest, SettersWriteTheirFormats) {
    // The expected bytes list the keys in reverse order of setting. Floats get six decimals, bools
    // are written True or False, and the string's ü becomes the UTF-8 bytes C3 BC.
    ASSERT_TRUE(CIniFile::CreateEmpty(file_));
    const char16_t* f = file_.c_str();
    ASSERT_TRUE(IniSetFloat(f, u"A", u"f", 72.0f));
    ASSERT_TRUE(IniSetFloat(f, u"A", u"g", -0.25f));
    ASSERT_TRUE(IniSetInt(f, u"A", u"i", -42));
    ASSERT_TRUE(IniSetBool(f, u"A", u"t", true));
    ASSERT_TRUE(IniSetBool(f, u"A", u"n", false));
    ASSERT_TRUE(IniSetString(f, u"A", u"s", u"C:\\p\u00FC.icc"));
    EXPECT_EQ(Read(), " [A]\n s=C:\\p\xC3\xBC.icc\n n=False\n t=True\n i=-42\n g=-0.250000\n f=72.000000\n");
    EXPECT_FLOAT_EQ(IniGetFloat(f, u"A", u"f", 0.0f), 72.0f);
    EXPECT_EQ(IniGetInt(f, u"A", u"i", 0), -42);
    EXPECT_TRUE(IniGetBool(f, u"A", u"t", false));
    EXPECT_FALSE(IniGetBool(f, u"A", u"n", true));
}

TEST_F(IniFileTest, LongFileNameLeavesBufferEmptyAndCreatesNothing) {
    const std::u16string fits = Utf8ToWide((dir_ / "a.ini").string());
    // dir_ plus a 300-character name is longer than the kIniBufferLength-unit buffer can hold.
    const std::u16string tooLong = Utf8ToWide((dir_ / (std::string(300, 'n') + ".ini")).string());
    char16_t buffer[kIniBufferLength];

    IniCopyFileName(buffer, fits.c_str());
    EXPECT_EQ(std::u16string(buffer), fits);
    IniCreateFile(buffer, fits.c_str());
    EXPECT_TRUE(fs::exists(dir_ / "a.ini"));

    // The too-long name leaves the buffer all zeros, so IniCreateFile hands CreateEmpty an empty
    // name.
    IniCreateFile(buffer, tooLong.c_str());
    EXPECT_EQ(buffer[0], u'\0');
    EXPECT_FALSE(IniSetInt(buffer, u"A", u"k", 1));
    // Only a.ini is in dir_, so neither the failed create nor the set produced a file.
    EXPECT_EQ(std::distance(fs::directory_iterator(dir_), fs::directory_iterator()), 1);
}

// ---------------------------------------------------------------------------
// UTF-8 / UTF-16 conversion

struct DecodeRow {
    const char* name;
    const char* utf8;
    const char16_t* wide;
};

// Each byte that cannot start or continue a valid sequence gives one '?', and decoding resumes at
// the next byte. In "\xC3\x28" the lead C3 lacks its continuation, so it gives '?', and 0x28 then
// decodes as '('. The overlong, surrogate and beyond-U+10FFFF rows therefore give one '?' per
// byte.
const DecodeRow kDecodeRows[] = {
    {"Ascii", "abc", u"abc"},
    {"TwoBytes", "\xC3\xBC", u"\u00FC"},
    {"ThreeBytes", "\xE2\x82\xAC", u"\u20AC"},
    {"FourBytes", "\xF0\x9F\x98\x80", u"\U0001F600"},
    {"BadContinuation", "\xC3\x28", u"?("},
    {"StrayContinuation", "a\x80z", u"a?z"},
    {"Overlong", "\xC0\xAF", u"??"},
    {"EncodedSurrogate", "\xED\xA0\x80", u"???"},
    {"BeyondUnicode", "\xF4\x90\x80\x80", u"????"},
    {"InvalidLead", "\xFF", u"?"},
    {"CutByTerminator", "ab\xE2\x82", u"ab??"},
    {"CutFourByte", "\xF0\x9F\x98", u"???"},
};

class Utf8DecodeTest : public ::testing::TestWithParam<DecodeRow> {};

TEST_P(Utf8DecodeTest, Decodes) {
    // Starting from "old" shows that out is replaced, not appended to.
    std::u16string out = u"old";
    Utf8ToWString(out, GetParam().utf8);
    EXPECT_EQ(out, GetParam().wide);
}

INSTANTIATE_TEST_SUITE_P(Rows, Utf8DecodeTest, ::testing::ValuesIn(kDecodeRows),
                         [](const auto& info) { return std::string(info.param.name); });

struct EncodeRow {
    const char* name;
    const char16_t* wide;
    const char* utf8;
};

// Only a complete high-low pair becomes four bytes; a lone unit of either kind turns into '?'.
const EncodeRow kEncodeRows[] = {
    {"Ascii", u"abc", "abc"},
    {"TwoBytes", u"\u00FC", "\xC3\xBC"},
    {"ThreeBytes", u"\u20AC", "\xE2\x82\xAC"},
    {"SurrogatePair", u"\U0001F600", "\xF0\x9F\x98\x80"},
    {"LoneHighSurrogate", u"a\xD83Dz", "a?z"},
    {"LoneLowSurrogate", u"\xDE00", "?"},
};

class Utf8EncodeTest : public ::testing::TestWithParam<EncodeRow> {};

TEST_P(Utf8EncodeTest, Encodes) {
    std::string out = "old";
    WideToUtf8String(out, GetParam().wide);
    EXPECT_EQ(out, GetParam().utf8);
}

INSTANTIATE_TEST_SUITE_P(Rows, Utf8EncodeTest, ::testing::ValuesIn(kEncodeRows),
                         [](const auto& info) { return std::string(info.param.name); });

struct EscapedRow {
    const char* name;
    // The std::string members let the NulKept row carry an embedded NUL through its explicit
    // length.
    std::string bytes;
    std::u16string wide;
};

// Each byte outside a valid sequence is one unit U+DC00 + byte; valid text
// decodes as before.
const EscapedRow kEscapedRows[] = {
    {"Utf8Unchanged", "caf\xC3\xA9 \xF0\x9F\x98\x80", u"caf\u00E9 \U0001F600"},
    {"Latin1Byte", "caf\xE9.jpg", u"caf\xDCE9.jpg"},
    {"QuestionMarkStaysItself", "caf?.jpg", u"caf?.jpg"},
    {"BadContinuation", "\xC3\x28", u"\xDCC3("},
    {"Overlong", "\xC0\xAF", u"\xDCC0\xDCAF"},
    {"EncodedSurrogate", "\xED\xA0\x80", u"\xDCED\xDCA0\xDC80"},
    {"BeyondUnicode", "\xF4\x90\x80\x80", u"\xDCF4\xDC90\xDC80\xDC80"},
    {"CutFourByte", "\xF0\x9F\x98", u"\xDCF0\xDC9F\xDC98"},
    {"ValidAfterInvalid", "\xFF\xC3\xA9", u"\xDCFF\u00E9"},
    {"NulKept", std::string("a\0b", 3), std::u16string(u"a\0b", 3)},
};

class Utf8EscapedTest : public ::testing::TestWithParam<EscapedRow> {};

TEST_P(Utf8EscapedTest, DecodesAndRestoresEveryByte) {
    EXPECT_EQ(Utf8ToWideEscaped(GetParam().bytes), GetParam().wide);
    EXPECT_EQ(WideEscapedToUtf8(GetParam().wide), GetParam().bytes);
}

INSTANTIATE_TEST_SUITE_P(Rows, Utf8EscapedTest, ::testing::ValuesIn(kEscapedRows),
                         [](const auto& info) { return std::string(info.param.name); });

// Every string of one or two bytes, and many longer ones built from the
// bytes that start, continue or break sequences, come back unchanged, so
// two different names never decode to the same text.
TEST(Utf8EscapedRoundTrip, AnyBytesComeBack) {
    for (int a = 0; a < 256; ++a) {
        // b = -1 stands for the one-byte strings, so every string of length 1 and 2 is covered.
        for (int b = -1; b < 256; ++b) {
            std::string bytes(1, char(a));
            if (b >= 0) bytes += char(b);
            ASSERT_EQ(WideEscapedToUtf8(Utf8ToWideEscaped(bytes)), bytes) << a << " " << b;
        }
    }
    const unsigned char pieces[] = {'a',  '?',  0x7F, 0x80, 0xBF, 0xC0, 0xC3, 0xDF,
                                    0xE0, 0xED, 0xEF, 0xF0, 0xF4, 0xF5, 0xFF};
    // The fixed seed and the uint32_t update, which wraps modulo 2^32, repeat the same strings on
    // every run; lengths cycle from 1 to 7 with n.
    uint32_t state = 12345;
    for (int n = 0; n < 20000; ++n) {
        std::string bytes;
        for (int k = 0; k < 1 + n % 7; ++k) {
            state = state * 1103515245u + 12345u;
            bytes += char(pieces[(state >> 16) % sizeof pieces]);
        }
        ASSERT_EQ(WideEscapedToUtf8(Utf8ToWideEscaped(bytes)), bytes);
    }
    // Plain conversion still replaces what it cannot decode.
    EXPECT_EQ(Utf8ToWide("caf\xE9"), u"caf?");
    // The plain encoder sees U+DCE9 as a lone surrogate, so it writes '?' instead of byte E9.
    EXPECT_EQ(WideToUtf8(u"caf\xDCE9"), "caf?");
}

TEST(Utf8BufferTest, NarrowBufferCutsBeforeIncompleteCharacter) {
    char small[4];
    WideToUtf8Buffer(small, sizeof small, u"abcdef");
    EXPECT_STREQ(small, "abc");

    char cut[4] = {'x', 'x', 'x', 'x'};
    WideToUtf8Buffer(cut, sizeof cut, u"a\u20AC");  // 1 + 3 bytes, room for 3
    EXPECT_STREQ(cut, "a");
    // The buffer is zero-filled first, so the bytes after the cut are 0, not the 'x' that was
    // there.
    EXPECT_EQ(cut[1], 0);
    EXPECT_EQ(cut[3], 0);
}

TEST(Utf8BufferTest, WideBufferNeverKeepsHalfASurrogatePair) {
    char16_t buffer[3] = {u'x', u'x', u'x'};
    // 'a' plus the pair needs three units, but only two fit before the terminator, so the whole
    // pair is dropped.
    Utf8ToWideBuffer(buffer, 3, "a\xF0\x9F\x98\x80");  // a + pair, room for 2 units
    EXPECT_EQ(std::u16string(buffer), u"a");

    char16_t fits[4];
    // Four units hold 'a', the pair and the terminator, so 'z' is cut.
    Utf8ToWideBuffer(fits, 4, "a\xF0\x9F\x98\x80z");
    EXPECT_EQ(std::u16string(fits), u"a\U0001F600");
}

}  // namespace
