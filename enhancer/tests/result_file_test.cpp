// The result file: its name, its exact text, its UTF-16LE encoding and
// what the hot folder reads back from it.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "result_file.h"
#include "result_reader.h"
#include "testing/temp_file.h"

namespace {

// One row: a list path and the result path expected from it.
struct PathRow {
    const char* name;
    const char* list;
    const char* result;
};

class ResultPathTest : public ::testing::TestWithParam<PathRow> {};

TEST_P(ResultPathTest, ReplacesTheExtension) {
    EXPECT_EQ(ResultFilePath(GetParam().list), GetParam().result);
}

// Only the last path component counts. A dot in a folder name is ignored, and a name's leading dot
// is no extension, so ".res" is appended to ".images".
const PathRow kPathRows[] = {
    {"ListExtension", "/data/images_0A1B.lst", "/data/images_0A1B.res"},
    {"NoExtension", "/data/images", "/data/images.res"},
    {"DotInFolderOnly", "/da.ta/images", "/da.ta/images.res"},
    {"HiddenName", "/data/.images", "/data/.images.res"},
    {"Relative", "images.lst", "images.res"},
};

INSTANTIATE_TEST_SUITE_P(Rows, ResultPathTest, ::testing::ValuesIn(kPathRows),
                         [](const auto& info) { return std::string(info.param.name); });

// The codes are written as given, negative ones included, before the source and output, all parted
// by bars.
const std::vector<ResultLine> kLines = {
    {0, "/hot/a.jpg", "/out/a.jpg"},
    {-1, "/hot/notes.txt", "/out/notes.txt"},
    {-150, "/hot/gone.jpg", "/out/gone.jpg"},
};

// Each time is printed with three decimals, so 1.5 appears as "1.500".
ResultSummary Summary() {
    ResultSummary s;
    s.processed = 1;
    s.errors = 2;
    s.totalSeconds = 1.5;
    s.secondsPerImage = 0.5;
    s.averageMegapixels = 12.0;
    s.megapixelsPerSecond = 8.0;
    return s;
}

TEST(ResultFileText, HasTheFormTheHotFolderReads) {
    // The free lines come first, verbatim and in order, before "START_IMAGES".
    EXPECT_EQ(FormatResultText({"ZIRIDA 1.00.00", "Images in list: 3"}, kLines, Summary()),
              "ZIRIDA 1.00.00\n"
              "Images in list: 3\n"
              "START_IMAGES\n"
              "0|/hot/a.jpg|/out/a.jpg\n"
              "-1|/hot/notes.txt|/out/notes.txt\n"
              "-150|/hot/gone.jpg|/out/gone.jpg\n"
              "END_IMAGES\n"
              "Number of processed images: 1\n"
              "Number of error images: 2\n"
              "Total processing time [s]: 1.500\n"
              "Processing time/image [s]: 0.500\n"
              "Average image size [MPixel]: 12.000\n"
              "Processing speed [MPixel/s]: 8.000\n");
}

TEST(ResultFileText, Utf16LittleEndianWithoutByteOrderMark) {
    // "a", e acute, and G clef (a surrogate pair).
    EXPECT_EQ(Utf16LeBytes("a\xC3\xA9\xF0\x9D\x84\x9E\n"), std::string("a\0\xE9\0\x34\xD8\x1E\xDD\n\0", 10));
}

// A byte that is not part of valid UTF-8 is the one unit U+DC00 + byte.
TEST(ResultFileText, InvalidUtf8BytesAreEscapedUnits) {
    // Traced: 'f' gives 66 00. The lone E9 gives unit DCE9, stored as E9 DC. C3 A9 gives U+00E9,
    // stored as E9 00. '?' gives 3F 00.
    EXPECT_EQ(Utf16LeBytes("f\xE9\xC3\xA9?"), std::string("f\0\xE9\xDC\xE9\0?\0", 8));
}

class ResultFileTest : public testing_support::TempFileTest {
  protected:
    ResultFileTest() : TempFileTest("enhancer_result_", "images_1.res") {}
};

// The fourth line's UTF-8 names must survive encoding and result_reader's return from UTF-16
// unchanged. "free line" lies before the markers, so Parse takes no summary from it.
TEST_F(ResultFileTest, ReadsBackAsTheHotFolderReadsIt) {
    std::vector<ResultLine> lines = kLines;
    lines.push_back({0, "/hot/\xC3\xA9t\xC3\xA9.jpg", "/out/\xC3\xA9t\xC3\xA9.jpg"});
    std::string error;
    ASSERT_TRUE(WriteResultFile(path_, {"free line"}, lines, Summary(), error)) << error;
    const result_reader::Results r = result_reader::Parse(Read());
    ASSERT_TRUE(r.valid);
    ASSERT_EQ(r.lines.size(), 4u);
    EXPECT_EQ(r.lines[1].code, -1);
    EXPECT_EQ(r.lines[2].code, -150);
    EXPECT_EQ(r.lines[2].source, "/hot/gone.jpg");
    EXPECT_EQ(r.lines[3].output, "/out/\xC3\xA9t\xC3\xA9.jpg");
    EXPECT_EQ(r.processed, 1);
    EXPECT_EQ(r.errors, 2);
    EXPECT_DOUBLE_EQ(r.total, 1.5);
    EXPECT_DOUBLE_EQ(r.perImage, 0.5);
    EXPECT_DOUBLE_EQ(r.size, 12.0);
    EXPECT_DOUBLE_EQ(r.speed, 8.0);
}

// A Latin-1 name and its '?' twin, and bytes that start no UTF-8 sequence,
// read back as the very bytes the list named.
TEST_F(ResultFileTest, NamesThatAreNotUtf8ReadBackByteForByte) {
    const std::vector<ResultLine> lines = {
        {0, "/hot/caf\xE9.jpg", "/out/caf\xE9.jpg"},
        {0, "/hot/caf?.jpg", "/out/caf?.jpg"},
        {-1, "/hot/\xFF\xFE\x80\xC3.txt", "/out/\xED\xA0\x80.txt"},
    };
    std::string error;
    ASSERT_TRUE(WriteResultFile(path_, {"free line"}, lines, Summary(), error)) << error;
    const result_reader::Results r = result_reader::Parse(Read());
    ASSERT_EQ(r.lines.size(), lines.size());
    for (size_t i = 0; i < lines.size(); ++i) {
        EXPECT_EQ(r.lines[i].source, lines[i].source) << i;
        EXPECT_EQ(r.lines[i].output, lines[i].output) << i;
    }
    // The escaped byte must not collapse into '?', or two files would share one name.
    EXPECT_NE(r.lines[0].source, r.lines[1].source);
}

// The journal, line after line, is always a prefix of the finished file,
// which then replaces it; an earlier file of that name goes at the start.
TEST_F(ResultFileTest, JournalIsAPrefixOfTheFinishedFile) {
    // The earlier content must be gone once Start returns, since the first check expects a prefix
    // of the finished bytes.
    Write("an earlier run's file");
    const std::string finished = Utf16LeBytes(FormatResultText({"free line"}, kLines, Summary()));
    ResultJournal journal;
    std::string error;
    ASSERT_TRUE(journal.Start(path_, {"free line"}, error)) << error;
    // The loop runs one step more than there are lines, so the state after the last Append is
    // checked too.
    for (size_t i = 0; i <= kLines.size(); ++i) {
        const std::string now = Read();
        EXPECT_EQ(finished.compare(0, now.size(), now), 0) << i;
        // A count of 0 at the first step needs "START_IMAGES" in place already, so Start writes
        // the free lines and that marker.
        EXPECT_EQ(result_reader::ReadJournal(now).lines.size(), i);
        EXPECT_FALSE(result_reader::ReadJournal(now).finished);
        if (i < kLines.size()) {
            ASSERT_TRUE(journal.Append(kLines[i], error)) << error;
        }
    }
    // The finished text replaces the journal byte for byte and adds "END_IMAGES" and the summary.
    ASSERT_TRUE(WriteResultFile(path_, {"free line"}, kLines, Summary(), error)) << error;
    EXPECT_EQ(Read(), finished);
    EXPECT_TRUE(result_reader::ReadJournal(Read()).finished);
}

}  // namespace
