// The image list reader: line ends, empty lines and lines that do not split
// into one source and one output.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "image_list.h"
#include "testing/temp_file.h"

namespace {

// One table row: the name becomes the test's name, `text` is handed whole to ParseImageList, and
// `expected` lists one Describe string per entry, in the order the entries come back.
struct ListRow {
    const char* name;
    std::string text;
    // "source>output" for a valid entry, "!line" for one that is not.
    std::vector<std::string> expected;
};

// A replaceable file follows as "~NAME SIZE SECONDS NANOSECONDS", then
// " #DIGEST" when the field gives one.
std::string Describe(const ImageListEntry& e) {
    // A refused entry shows only its line, without the line end. For example, "/a/1.jpg|\n" is
    // expected as "!/a/1.jpg|".
    if (!e.valid) return "!" + e.line;
    std::string text = e.source + ">" + e.output;
    const ReplaceableFile& r = e.replaceable;
    // An empty name marks an entry that has no replace field. Describe writes the name first,
    // although the field writes it last: "replace 1234 -5 999999999 1 x.jpg" becomes "~1 x.jpg
    // 1234 -5 999999999", so the name may hold blanks.
    if (!r.name.empty())
        text += "~" + r.name + " " + std::to_string(r.size) + " " + std::to_string(r.modifiedSec) + " " +
                std::to_string(r.modifiedNsec) + (r.sha256.empty() ? "" : " #" + r.sha256);
    return text;
}

// Each row of kListRows becomes one instance of ParsesEntries.
class ImageListTest : public ::testing::TestWithParam<ListRow> {};

TEST_P(ImageListTest, ParsesEntries) {
    std::vector<std::string> got;
    // Comparing whole vectors also checks the count and order of the entries, so a dropped empty
    // line or a lost invalid line shows up as a length mismatch.
    for (const ImageListEntry& e : ParseImageList(GetParam().text)) got.push_back(Describe(e));
    EXPECT_EQ(got, GetParam().expected);
}

// The NUL row passes its length, 19, so that the string keeps the byte a plain literal would end
// at. The malformed rows expect refusal for: only three numbers; nanoseconds of 1000000000; a
// slash or a bar in the name; a keyword other than "replace"; and an empty output even when a
// field follows.
const ListRow kListRows[] = {
    {"LineFeeds", "/a/1.jpg|/b/1.jpg\n/a/2.png|/b/2.png\n", {"/a/1.jpg>/b/1.jpg", "/a/2.png>/b/2.png"}},
    {"CarriageReturnsDropped",
     "/a/1.jpg|/b/1.jpg\r\n/a/2.png|/b/2.png\r\n",
     {"/a/1.jpg>/b/1.jpg", "/a/2.png>/b/2.png"}},
    {"LastLineWithoutLineFeed",
     "/a/1.jpg|/b/1.jpg\n/a/2.png|/b/2.png",
     {"/a/1.jpg>/b/1.jpg", "/a/2.png>/b/2.png"}},
    {"EmptyLinesSkipped", "\n\r\n/a/1.jpg|/b/1.jpg\n\n", {"/a/1.jpg>/b/1.jpg"}},
    // Not empty, so an entry of its own: reported, not silently dropped.
    {"LineOfBlanksIsInvalid", "  \t \n/a/1.jpg|/b/1.jpg\n", {"!  \t ", "/a/1.jpg>/b/1.jpg"}},
    {"ByteOrderMarkSkipped", "\xEF\xBB\xBF/a/1.jpg|/b/1.jpg\n", {"/a/1.jpg>/b/1.jpg"}},
    {"BlanksAndUtf8KeptInPaths",
     "/a/x y \xC3\xA9.jpg|/b/x y \xC3\xA9.jpg\n",
     {"/a/x y \xC3\xA9.jpg>/b/x y \xC3\xA9.jpg"}},
    {"NoBarIsInvalid", "/a/1.jpg\n", {"!/a/1.jpg"}},
    {"SecondBarIsInvalid", "/a/1|x.jpg|/b/1.jpg\n", {"!/a/1|x.jpg|/b/1.jpg"}},
    {"EmptySourceIsInvalid", "|/b/1.jpg\n", {"!|/b/1.jpg"}},
    {"EmptyOutputIsInvalid", "/a/1.jpg|\n", {"!/a/1.jpg|"}},
    {"NulIsInvalid", std::string("/a/1\0.jpg|/b/1.jpg\n", 19), {std::string("!/a/1\0.jpg|/b/1.jpg", 19)}},
    {"EmptyText", "", {}},
    {"ReplaceField",
     "/a/1.cr2|/b/1.cr2|replace 1234 -5 999999999 1 x.jpg\n",
     {"/a/1.cr2>/b/1.cr2~1 x.jpg 1234 -5 999999999"}},
    // The digest is 64 lower-case hexadecimal digits and a blank; anything
    // else there is the start of the name (the older form).
    {"ReplaceFieldWithDigest",
     "/a/1.cr2|/b/1.cr2|replace 12 3 4 " + std::string(64, 'e') + " 1 x.jpg\n" +
         "/a/2.jpg|/b/2.jpg|replace 12 3 4 " + std::string(64, 'E') + " 2.jpg\n" +
         "/a/3.jpg|/b/3.jpg|replace 12 3 4 " + std::string(63, 'a') + " 3.jpg\n" +
         "/a/4.jpg|/b/4.jpg|replace 12 3 4 " + std::string(64, '0') + " \n",
     {"/a/1.cr2>/b/1.cr2~1 x.jpg 12 3 4 #" + std::string(64, 'e'),
      "/a/2.jpg>/b/2.jpg~" + std::string(64, 'E') + " 2.jpg 12 3 4",
      "/a/3.jpg>/b/3.jpg~" + std::string(63, 'a') + " 3.jpg 12 3 4",
      "/a/4.jpg>/b/4.jpg~" + std::string(64, '0') + "  12 3 4"}},
    {"ReplaceFieldMalformed",
     "/a/1.jpg|/b/1.jpg|replace 1 2 3\n/a/2.jpg|/b/2.jpg|replace 1 2 1000000000 2.jpg\n"
     "/a/3.jpg|/b/3.jpg|replace 1 2 3 d/3.jpg\n/a/4.jpg|/b/4.jpg|replace 1 2 3 4.jpg|x\n"
     "/a/5.jpg|/b/5.jpg|keep 1 2 3 5.jpg\n/a/6.jpg||replace 1 2 3 6.jpg\n",
     {"!/a/1.jpg|/b/1.jpg|replace 1 2 3", "!/a/2.jpg|/b/2.jpg|replace 1 2 1000000000 2.jpg",
      "!/a/3.jpg|/b/3.jpg|replace 1 2 3 d/3.jpg", "!/a/4.jpg|/b/4.jpg|replace 1 2 3 4.jpg|x",
      "!/a/5.jpg|/b/5.jpg|keep 1 2 3 5.jpg", "!/a/6.jpg||replace 1 2 3 6.jpg"}},
};

// gtest takes each row's name as the instance's name, so names must be unique and made only of
// letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(Rows, ImageListTest, ::testing::ValuesIn(kListRows),
                         [](const auto& info) { return std::string(info.param.name); });

class ImageListFileTest : public testing_support::TempFileTest {
  protected:
    ImageListFileTest() : TempFileTest("enhancer_list_", "images.lst") {}
};

// Only the output is checked here; the table above covers how lines are split, so this test checks
// only that a file on disk reaches the same parser.
TEST_F(ImageListFileTest, ReadsAFile) {
    Write("/a/1.jpg|/b/1.jpg\n");
    std::vector<ImageListEntry> entries;
    std::string error;
    // On failure ReadImageList returns false and leaves its reason in `error`, which is streamed
    // so a failing run shows it.
    ASSERT_TRUE(ReadImageList(path_, entries, error)) << error;
    ASSERT_EQ(entries.size(), 1u);
    EXPECT_EQ(entries[0].output, "/b/1.jpg");
}

TEST_F(ImageListFileTest, MissingFileAndFolderAreRefused) {
    std::vector<ImageListEntry> entries;
    std::string error;
    // Nothing has been written yet, so path_ does not exist. dir_ does exist but is a folder. The
    // two cases give different messages, matched by substring so the wording around them may
    // change.
    EXPECT_FALSE(ReadImageList(path_, entries, error));
    EXPECT_NE(error.find("cannot open"), std::string::npos) << error;
    EXPECT_FALSE(ReadImageList(dir_.string(), entries, error));
    EXPECT_NE(error.find("not a regular file"), std::string::npos) << error;
}

}  // namespace
