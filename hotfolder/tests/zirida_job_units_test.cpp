// The pieces of the enhancer job that need no child process: the result
// file reader, the version text, the statistics sum, the type test and the
// busy name of a folder job's destination.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "hotfolder/enhancement_result_file.h"
#include "hotfolder/enhancer_version.h"
#include "hotfolder/job_environment.h"
#include "hotfolder/job_statistics.h"
#include "hotfolder/sorvane_settings.h"
#include "hotfolder/zirida_external.h"
#include "inifile/ini_file.h"

namespace {

// Encodes text as UTF-16 little-endian bytes by way of Utf8ToWide, putting the low byte of each
// unit first and, on request, the FF FE byte order mark in front. For "A" the bytes are 0x41 then
// 0x00. Both result readers under test take this byte form.
std::string Utf16(const std::string& text, bool bom = false) {
    std::string bytes;
    for (char16_t unit : Utf8ToWide(text)) {
        bytes.push_back(static_cast<char>(unit & 0xFF));
        bytes.push_back(static_cast<char>(unit >> 8));
    }
    return bom ? std::string("\xFF\xFE", 2) + bytes : bytes;
}

// One result-file case: the raw text, whether it gets the byte order mark, and what
// ParseEnhancementResults is expected to report for it.
struct ResultRow {
    const char* name;
    std::string text;
    bool bom;
    // Per the rows, this is true only when both START_IMAGES and END_IMAGES were seen, in that
    // order.
    bool complete;
    std::vector<std::string> lines;  // "code|source|output" of the valid lines, "!" + text of invalid ones
    // These come from the summary lines after END_IMAGES. The rows expect 0 when such a line is
    // missing, comes before the end marker, is negative or is not finite.
    int32_t processed;
    double speed;
};

class ResultFileReading : public ::testing::TestWithParam<ResultRow> {};

// Flattens each parsed line to one string so that a whole file is checked with a single
// comparison. An invalid line keeps only its raw text, behind "!".
TEST_P(ResultFileReading, LinesMarkersAndSummary) {
    const ResultRow& row = GetParam();
    const EnhancementResults results = ParseEnhancementResults(Utf16(row.text, row.bom));
    EXPECT_EQ(results.complete, row.complete);
    std::vector<std::string> lines;
    for (const auto& line : results.lines) {
        lines.push_back(line.valid ? std::to_string(line.code) + "|" + line.source + "|" + line.output
                                   : "!" + line.text);
    }
    EXPECT_EQ(lines, row.lines);
    EXPECT_EQ(results.statistics.processed, row.processed);
    EXPECT_DOUBLE_EQ(results.statistics.processingSpeed, row.speed);
}

// In Plain, the fourth field "why" after the output name is not part of the expected line.
// NoEndMarker and NoStartMarker hold a well-formed line, yet the expected result has no lines and
// is not complete. BadLinesAreMarked covers a non-numeric code, a missing output and an empty
// code. Each of these stays in the list as invalid rather than being dropped.
INSTANTIATE_TEST_SUITE_P(
    Forms, ResultFileReading,
    ::testing::Values(
        ResultRow{"Plain",
                  "head\nSTART_IMAGES\n0|/h/a.jpg|/o/a.jpg\n-150|/h/b.jpg|/o/b.jpg|why\nEND_IMAGES\n"
                  "Number of processed images: 1\nProcessing speed [MPixel/s]: 2.5\n",
                  false,
                  true,
                  {"0|/h/a.jpg|/o/a.jpg", "-150|/h/b.jpg|/o/b.jpg"},
                  1,
                  2.5},
        ResultRow{"ByteOrderMarkAndCrLf",
                  "START_IMAGES\r\n5|/h/a.jpg|/o/a.jpg\r\nEND_IMAGES\r\nNumber of processed images: 0\r\n",
                  true,
                  true,
                  {"5|/h/a.jpg|/o/a.jpg"},
                  0,
                  0.0},
        ResultRow{"NoEndMarker", "START_IMAGES\n0|/h/a.jpg|/o/a.jpg\n", false, false, {}, 0, 0.0},
        ResultRow{"NoStartMarker", "0|/h/a.jpg|/o/a.jpg\nEND_IMAGES\n", false, false, {}, 0, 0.0},
        ResultRow{"SummaryBeforeTheEndIsIgnored",
                  "Number of processed images: 7\nSTART_IMAGES\nEND_IMAGES\n",
                  false,
                  true,
                  {},
                  0,
                  0.0},
        ResultRow{"BadLinesAreMarked",
                  "START_IMAGES\nx|/h/a.jpg|/o/a.jpg\n0|/h/b.jpg\n|/h/c.jpg|/o/c.jpg\nEND_IMAGES\n",
                  false,
                  true,
                  {"!x|/h/a.jpg|/o/a.jpg", "!0|/h/b.jpg", "!|/h/c.jpg|/o/c.jpg"},
                  0,
                  0.0},
        ResultRow{"NonFiniteAndNegativeFiguresReadAsZero",
                  "START_IMAGES\nEND_IMAGES\nNumber of processed images: -4\nProcessing speed: nan\n",
                  false,
                  true,
                  {},
                  0,
                  0.0}),
    [](const auto& info) { return std::string(info.param.name); });

// One journal case: the text read so far, whether it counts as finished, and the lines expected
// from it.
struct JournalRow {
    const char* name;
    std::string text;
    bool complete;
    std::vector<std::string> lines;  // "code|source|output" of each line
};

class ResultJournalReading : public ::testing::TestWithParam<JournalRow> {};

// A result file read as its batch's journal: the lines written so far, a
// last line cut short left out; a finished file as it is.
TEST_P(ResultJournalReading, LinesWrittenSoFar) {
    const JournalRow& row = GetParam();
    const EnhancementResults results = ParseEnhancementJournal(Utf16(row.text, false));
    EXPECT_EQ(results.complete, row.complete);
    std::vector<std::string> lines;
    // Digests are appended only when the parser filled sourceSha256. Rows whose lines have no
    // digests are then compared on code and names alone.
    for (const auto& line : results.lines)
        lines.push_back(std::to_string(line.code) + "|" + line.source + "|" + line.output +
                        (line.sourceSha256.empty() ? "" : "|" + line.sourceSha256 + " " + line.outputSha256));
    EXPECT_EQ(lines, row.lines);
}

// Two whole 64-character lowercase digests. kShaB differs from kShaA, and dropping its first
// character leaves 63 characters, which is what DigestCutShort feeds in.
const std::string kShaA(64, 'a');
const std::string kShaB = std::string(63, '0') + "b";

// The free line naming the parameters' digest, before the start marker
// only.
TEST(ResultParameters, ReadFromTheFreeLines) {
    // A digest line before START_IMAGES is taken as written, even the word "none". The same line
    // after the marker leaves parameterDigest empty.
    EXPECT_EQ(ParseEnhancementJournal(Utf16("Parameter file SHA-256: " + kShaA + "\nSTART_IMAGES\n", false))
                  .parameterDigest,
              kShaA);
    EXPECT_EQ(
        ParseEnhancementJournal(Utf16("Parameter file SHA-256: none\nSTART_IMAGES\n", false)).parameterDigest,
        "none");
    EXPECT_EQ(
        ParseEnhancementJournal(Utf16("START_IMAGES\nParameter file SHA-256: none\n", false)).parameterDigest,
        "");
}

// In LastLineCutShort, the final line has no newline and is left out. In NotStarted, no line is
// taken before START_IMAGES. A digest counts only as "sha256", then two 64-character lowercase
// digests. A digest one character short, an uppercase digest, or other trailing text all keep the
// line but attach no digest.
INSTANTIATE_TEST_SUITE_P(
    Forms, ResultJournalReading,
    ::testing::Values(
        JournalRow{"Finished",
                   "START_IMAGES\n0|/h/a.jpg|/o/a.jpg\nEND_IMAGES\nNumber of processed images: 1\n",
                   true,
                   {"0|/h/a.jpg|/o/a.jpg"}},
        JournalRow{"Unfinished",
                   "head\nSTART_IMAGES\n0|/h/a.jpg|/o/a.jpg\n-151|/h/b.jpg|/o/b.jpg\n",
                   false,
                   {"0|/h/a.jpg|/o/a.jpg", "-151|/h/b.jpg|/o/b.jpg"}},
        JournalRow{"LastLineCutShort",
                   "START_IMAGES\n0|/h/a.jpg|/o/a.jpg\n0|/h/b.jpg|/o/b.j",
                   false,
                   {"0|/h/a.jpg|/o/a.jpg"}},
        JournalRow{"NotStarted", "head\n0|/h/a.jpg|/o/a.jpg\n", false, {}},
        // The digests of an enhanced line; anything but two whole digests
        // gives none.
        JournalRow{"Digests",
                   "START_IMAGES\n0|/h/a.jpg|/o/a.jpg|sha256 " + kShaA + " " + kShaB + "\n",
                   false,
                   {"0|/h/a.jpg|/o/a.jpg|" + kShaA + " " + kShaB}},
        JournalRow{"DigestCutShort",
                   "START_IMAGES\n0|/h/a.jpg|/o/a.jpg|sha256 " + kShaA + " " + kShaB.substr(1) + "\n",
                   false,
                   {"0|/h/a.jpg|/o/a.jpg"}},
        JournalRow{"UpperCaseDigest",
                   "START_IMAGES\n0|/h/a.jpg|/o/a.jpg|sha256 " + std::string(64, 'A') + " " + kShaB + "\n",
                   false,
                   {"0|/h/a.jpg|/o/a.jpg"}},
        JournalRow{
            "OtherFurtherText", "START_IMAGES\n0|/h/a.jpg|/o/a.jpg|note\n", false, {"0|/h/a.jpg|/o/a.jpg"}}),
    [](const auto& info) { return std::string(info.param.name); });

// A file name as raw bytes, next to the UTF-16 units it must have in the result file.
struct NameRow {
    const char* name;
    std::string bytes;
    std::u16string units;
};

class NameUnits : public ::testing::TestWithParam<NameRow> {};

// A name's bytes survive the result file exactly, whatever their encoding.
TEST_P(NameUnits, RoundTripExactly) {
    const NameRow& row = GetParam();
    EXPECT_EQ(NameToUnits(row.bytes), row.units);
    std::string back;
    // The conversion back must succeed before its bytes mean anything; ASSERT stops the case
    // instead of comparing a leftover string.
    ASSERT_TRUE(NameFromUnits(row.units, back));
    EXPECT_EQ(back, row.bytes);
}

// Valid UTF-8 maps to its characters, including a surrogate pair for the astral character. Any
// byte that is not part of valid UTF-8 becomes the unit 0xDC00 plus that byte: Latin-1 0xE9
// becomes 0xDCE9. Encoded surrogates, overlong forms and cut sequences are escaped byte by byte
// the same way. A literal '?' stays '?', so it never collides with an escaped byte.
INSTANTIATE_TEST_SUITE_P(
    Names, NameUnits,
    ::testing::Values(NameRow{"Ascii", "/h/a.jpg", u"/h/a.jpg"},
                      NameRow{"Utf8", "/h/caf\xC3\xA9.jpg", u"/h/caf\u00E9.jpg"},
                      NameRow{"Latin1", "/h/caf\xE9.jpg", u"/h/caf\xDCE9.jpg"},
                      NameRow{"QuestionMarkTwin", "/h/caf?.jpg", u"/h/caf?.jpg"},
                      NameRow{"AstralCharacter", "/h/\xF0\x9F\x93\xB7.jpg", u"/h/\U0001F4F7.jpg"},
                      NameRow{"EncodedSurrogateIsEscaped", "/h/\xED\xB2\x80", u"/h/\xDCED\xDCB2\xDC80"},
                      NameRow{"OverlongIsEscaped", "\xC0\xAF", u"\xDCC0\xDCAF"},
                      NameRow{"CutSequence", "a\xE2\x82", u"a\xDCE2\xDC82"},
                      NameRow{"ControlCharacters", "a\tb\x01", u"a\tb\x01"}),
    [](const auto& info) { return std::string(info.param.name); });

struct ForeignUnitsRow {
    const char* name;
    std::u16string units;
};

class ForeignNameUnits : public ::testing::TestWithParam<ForeignUnitsRow> {};

// Units the result file's form never holds name no file: a line with them
// is tied to no source.
TEST_P(ForeignNameUnits, AreRefused) {
    // Filled with a known value so the check can show that a refusal leaves the output untouched.
    std::string bytes = "unchanged";
    EXPECT_FALSE(NameFromUnits(GetParam().units, bytes));
    EXPECT_EQ(bytes, "unchanged");
}

// 0xDC41 would stand for byte 0x41, which is ASCII and is never escaped. 0xDCC3 0xDCA9 would give
// the valid UTF-8 pair C3 A9, which is always written as U+00E9. Neither form can come out of
// NameToUnits, so accepting them would give one byte string two spellings.
INSTANTIATE_TEST_SUITE_P(Units, ForeignNameUnits,
                         ::testing::Values(ForeignUnitsRow{"LoneHighSurrogate",
                                                           u"a\xD800"
                                                           u"b"},
                                           ForeignUnitsRow{"LowSurrogateBelowEscapes", u"a\xDC41"},
                                           ForeignUnitsRow{"EscapedValidSequence", u"caf\xDCC3\xDCA9"}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(ResultFileNames, LinesCarryTheExactBytesOfTheirNames) {
    std::u16string text =
        u"START_IMAGES\n0|/h/caf\xDCE9.jpg|/o/caf\xDCE9.jpg\n-154|/h/caf?.jpg|/o/caf?.jpg\n"
        u"0|/h/x\xD800.jpg|/o/x.jpg\nEND_IMAGES\n";
    std::string bytes;
    // This is the same little-endian packing as Utf16, but it starts from UTF-16. That lets units
    // UTF-8 cannot carry, such as 0xDCE9 and a lone 0xD800, reach the reader. No byte order mark
    // is written.
    for (char16_t unit : text) {
        bytes.push_back(static_cast<char>(unit & 0xFF));
        bytes.push_back(static_cast<char>(unit >> 8));
    }
    const EnhancementResults results = ParseEnhancementResults(bytes);
    ASSERT_EQ(results.lines.size(), 3u);
    EXPECT_TRUE(results.lines[0].namesExact);
    EXPECT_EQ(results.lines[0].source, "/h/caf\xE9.jpg");
    EXPECT_EQ(results.lines[0].output, "/o/caf\xE9.jpg");
    EXPECT_TRUE(results.lines[1].namesExact);
    EXPECT_EQ(results.lines[1].source, "/h/caf?.jpg");
    EXPECT_EQ(results.lines[1].code, -154);
    // A lone high surrogate does not invalidate the line. The line is still parsed, but namesExact
    // reports that its names do not map back to exact bytes.
    EXPECT_TRUE(results.lines[2].valid);
    EXPECT_FALSE(results.lines[2].namesExact);
}

// Enhancer version output next to the expected display text and numbers. The gpu flag expected in
// each row follows whether "GPU" appears in that text.
struct VersionRow {
    const char* name;
    const char* output;
    const char* text;
    int32_t major, minor, build;
    bool gpu;
};

class VersionText : public ::testing::TestWithParam<VersionRow> {};

TEST_P(VersionText, IsReadAsPrinted) {
    const VersionRow& row = GetParam();
    const EnhancerVersion v = ParseEnhancerVersion(row.output);
    EXPECT_EQ(v.text, row.text);
    EXPECT_EQ(v.major, row.major);
    EXPECT_EQ(v.minor, row.minor);
    EXPECT_EQ(v.build, row.build);
    EXPECT_EQ(v.gpu, row.gpu);
}

// "1.08.09" must give 8 and 9, so leading zeros are read as decimal. Without " - Build", the text
// falls back to "-.--.--" and all numbers are 0. A text with no dotted numbers is kept as written,
// with zeros. An earlier "ZIRIDA" not followed by a digit is passed over.
INSTANTIATE_TEST_SUITE_P(
    Outputs, VersionText,
    ::testing::Values(VersionRow{"TwoDigitNumbersAreDecimal", "ZIRIDA 1.08.09 RLSE 64 bit - Build x",
                                 "1.08.09 RLSE 64 bit", 1, 8, 9, false},
                      VersionRow{"Gpu", "ZIRIDA 2.00.10 GPU - Build y", "2.00.10 GPU", 2, 0, 10, true},
                      VersionRow{"FirstMarkerWithoutDigitIsSkipped", "ZIRIDA x\nZIRIDA 1.2.3 - Build",
                                 "1.2.3", 1, 2, 3, false},
                      VersionRow{"NoBuild", "ZIRIDA 1.00.00 RLSE", "-.--.--", 0, 0, 0, false},
                      VersionRow{"NoNumbers", "ZIRIDA 1 beta - Build", "1 beta", 0, 0, 0, false},
                      VersionRow{"Nothing", "", "-.--.--", 0, 0, 0, false}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(JobStatistics, SumsAreWeightedMeans) {
    CJobStatistics sum;
    // The checks below read the six figures in this order: processed, errors, total seconds,
    // seconds per image, average image size, speed.
    CJobStatistics a{3, 1, 8.0, 2.0, 12.0, 6.0};
    CJobStatistics b{1, 0, 1.0, 1.0, 4.0, 2.0};
    sum.Accumulate(a);
    // After one record, each mean is simply that record's value.
    EXPECT_DOUBLE_EQ(sum.averageImageSize, 12.0);
    sum.Accumulate(b);
    EXPECT_EQ(sum.processed, 4);
    EXPECT_EQ(sum.errors, 1);
    EXPECT_DOUBLE_EQ(sum.totalSeconds, 9.0);
    // Seconds per image is weighted by processed plus errors, 4 and 1 here: (8 + 1) / 5 = 1.8.
    EXPECT_DOUBLE_EQ(sum.secondsPerImage, (2.0 * 4 + 1.0 * 1) / 5);
    // Image size and speed are weighted by processed alone, 3 and 1: image size (36 + 4) / 4 = 10
    // and speed (18 + 2) / 4 = 5. Total seconds is a plain sum, 8 + 1 = 9.
    EXPECT_DOUBLE_EQ(sum.averageImageSize, (12.0 * 3 + 4.0) / 4);
    EXPECT_DOUBLE_EQ(sum.processingSpeed, (6.0 * 3 + 2.0) / 4);
}

TEST(JobStatistics, EmptyAndNonFiniteRecordsChangeNoMean) {
    CJobStatistics sum;
    sum.Accumulate(CJobStatistics{});
    const double nan = std::numeric_limits<double>::quiet_NaN();
    // A record with zero counts whose figures are NaN or infinite must leave every mean and the
    // total at 0.
    sum.Accumulate(CJobStatistics{0, 0, nan, nan, std::numeric_limits<double>::infinity(), nan});
    EXPECT_EQ(sum.secondsPerImage, 0.0);
    EXPECT_EQ(sum.averageImageSize, 0.0);
    EXPECT_EQ(sum.totalSeconds, 0.0);
    // A NaN image size alongside real counts must not poison the mean, while its finite speed 3 is
    // taken up as the new mean.
    sum.Accumulate(CJobStatistics{2, 0, 4.0, 2.0, nan, 3.0});
    EXPECT_TRUE(std::isfinite(sum.averageImageSize));
    EXPECT_DOUBLE_EQ(sum.processingSpeed, 3.0);
}

struct TypeRow {
    const char* name;
    const char* types;
    const char* file;
    bool supported;
};

class SupportedType : public ::testing::TestWithParam<TypeRow> {};

TEST_P(SupportedType, ExtensionMatchesAnEntryExactly) {
    const TypeRow& row = GetParam();
    // Only the type list, the fifth argument, varies here; the job is built without a parent and
    // is not initialized.
    CZiridaExternal job(
        nullptr, "t",
        std::make_unique<CJobSettings>(false, "/h", "/o", "", row.types, "", "", 0, "", "", false));
    EXPECT_EQ(job.IsSupported(row.file), row.supported);
}

// Matching is case-insensitive and uses the text after the last dot. A prefix or extension of a
// listed entry does not match. Blanks around list entries are ignored. A name with no extension at
// all is accepted.
INSTANTIATE_TEST_SUITE_P(Names, SupportedType,
                         ::testing::Values(TypeRow{"Listed", "jpg,tif", "a.jpg", true},
                                           TypeRow{"UpperCase", "JPG,TIF", "a.Jpg", true},
                                           TypeRow{"PrefixOfAnEntry", "jpg,tiff", "a.tif", false},
                                           TypeRow{"LongerThanAnEntry", "jpg,tif", "a.tiff", false},
                                           TypeRow{"NoExtension", "jpg,tif", "README", true},
                                           TypeRow{"BlanksAroundEntries", "jpg, tif", "a.tif", true},
                                           TypeRow{"LastDotCounts", "jpg", "a.jpg.txt", false}),
                         [](const auto& info) { return std::string(info.param.name); });

struct NamingRow {
    const char* name;
    const char* marker;
    const char* types;
    const char* destination;
};

class BusyDestination : public ::testing::TestWithParam<NamingRow> {};

TEST_P(BusyDestination, IsNamedAfterTheSource) {
    const NamingRow& row = GetParam();
    // A folder job (first argument true) whose source is "/hot/batch1" and whose destination root
    // is "/out". Initialize must derive the destination from the last folder name and the marker.
    CZiridaExternal job(nullptr, "t",
                        std::make_unique<CJobSettings>(true, "/hot/batch1", "/out", "", row.types, "", "", 0,
                                                       row.marker, "", false));
    ASSERT_TRUE(job.Initialize());
    EXPECT_EQ(job.Settings()->destination, row.destination);
}

// In the marker, '*' stands for the folder name. A marker without '*' is used as a prefix, and an
// empty marker leaves the name bare. A job listing only pdf gets no marker, while an image job
// gets one whether or not jpg is listed.
INSTANTIATE_TEST_SUITE_P(Markers, BusyDestination,
                         ::testing::Values(NamingRow{"Suffix", "*_busy", "jpg", "/out/batch1_busy"},
                                           NamingRow{"Prefix", "busy_*", "jpg", "/out/busy_batch1"},
                                           NamingRow{"NoStar", "busy_", "jpg", "/out/busy_batch1"},
                                           NamingRow{"None", "", "jpg,png", "/out/batch1"},
                                           NamingRow{"ImageJobWithoutJpg", "*_busy", "png,tif",
                                                     "/out/batch1_busy"},
                                           NamingRow{"PdfIsNeverDecorated", "*_busy", "pdf", "/out/batch1"}),
                         [](const auto& info) { return std::string(info.param.name); });

// The expectations here are that trailing slashes are dropped, the executable name is fixed, 90
// seconds becomes 90000 milliseconds per image, and the idle-priority flag is set.
TEST(JobEnvironment, ComesFromTheStoredSettings) {
    SorvaneStoredSettings stored;
    stored.ziridaFolder = u"/opt/zirida/Commandline/";
    stored.ziridaDataFolder = u"/var/zirida/Zirida";
    stored.brisklaneHotfolder = u"/srv/import/";
    stored.enhancerTimeoutSecs = 90;
    SorvaneFolders folders;
    folders.triggerFolder = u"/var/zirida/Trigger/";
    const CJobEnvironment env = MakeJobEnvironment(stored, folders);
    EXPECT_EQ(env.ziridaFolder, "/opt/zirida/Commandline");
    EXPECT_EQ(env.ziridaExe, "ZiridaCommandline");
    EXPECT_EQ(env.ziridaDataFolder, "/var/zirida/Zirida");
    EXPECT_EQ(env.triggerFolder, "/var/zirida/Trigger");
    EXPECT_EQ(env.importerFolder, "/srv/import");
    EXPECT_EQ(env.enhancerTimeoutMsPerImage, 90000);
    EXPECT_TRUE(env.enhancerAtIdlePriority);
}

TEST(PathPrefix, OnlyTheLeadingFolderIsReplaced) {
    // Only an occurrence at the very start is replaced, so "/hot/" deeper in the path and a path
    // that merely contains "/hot/" stay as they are.
    EXPECT_EQ(ReplaceLeadingPrefix("/hot/x/hot/a.jpg", "/hot/", "/out/"), "/out/x/hot/a.jpg");
    EXPECT_EQ(ReplaceLeadingPrefix("/other/hot/a.jpg", "/hot/", "/out/"), "/other/hot/a.jpg");
}

}  // namespace
