// Image-list files: line ends of both kinds, a last line without its line
// break, empty lines, UTF-8 names, a name longer than any line buffer, and
// a file that cannot be opened.
#include <gtest/gtest.h>

#include <QString>
#include <QStringList>
#include <string>

#include "support/viewer_files.h"
#include "viewer/shell/image_list_file.h"

namespace {

// One table row: the bytes written verbatim as the list file, and the names expected after the one
// the list already holds.
struct ListCase {
    const char* name;
    std::string contents;
    QStringList names;
};

class ImageListFile : public viewer_testing::ViewerFilesTest,
                      public ::testing::WithParamInterface<ListCase> {};

// Every row needs the reader to succeed. Empty lines, with or without a carriage return, give no
// name, and a last line without a break still gives one.
TEST_P(ImageListFile, GivesOneNamePerNonEmptyLine) {
    WriteText("list.txt", GetParam().contents);
    // Starting with "kept" shows that the reader appends to the caller's list instead of replacing
    // it, so the expected list is "kept" followed by the row's names.
    QStringList names{QStringLiteral("kept")};
    ASSERT_TRUE(ReadImageListFile(QString::fromStdString(PathOf("list.txt")), names));
    EXPECT_EQ(names, QStringList{QStringLiteral("kept")} + GetParam().names);
}

// This name is 8 + 2000 + 4 = 2012 characters long, so one very long line must still come back as
// one name.
const std::string kLongName = "/photos/" + std::string(2000, 'x') + ".jpg";

INSTANTIATE_TEST_SUITE_P(
    Lists, ImageListFile,
    ::testing::Values(
        ListCase{"MixedLineEndsAndLastLineWithoutBreak",
                 "/p/a.jpg\r\n/p/b.png\n/p/c.tif",
                 {"/p/a.jpg", "/p/b.png", "/p/c.tif"}},
        ListCase{"EmptyLinesAreSkipped", "\n/p/a.jpg\n\r\n\n/p/b.png\n\n", {"/p/a.jpg", "/p/b.png"}},
        ListCase{"Utf8Names",
                 "/p/\xc3\xa4pfel.jpg\n/p/\xe2\x82\xac.png\n",
                 {QString::fromUtf8("/p/\xc3\xa4pfel.jpg"), QString::fromUtf8("/p/\xe2\x82\xac.png")}},
        ListCase{"BlanksBelongToTheName", " /p/a b.jpg \n", {" /p/a b.jpg "}},
        ListCase{"LongLineStaysOneName",
                 kLongName + "\n/p/b.png\n",
                 {QString::fromStdString(kLongName), "/p/b.png"}},
        ListCase{"EmptyFile", "", {}}),
    [](const ::testing::TestParamInfo<ListCase>& info) { return std::string(info.param.name); });

// The fixture writes nothing here, so the named file does not exist.
class ImageListFileAbsent : public viewer_testing::ViewerFilesTest {};

TEST_F(ImageListFileAbsent, GivesFalseAndNoNames) {
    QStringList names;
    EXPECT_FALSE(ReadImageListFile(QString::fromStdString(PathOf("absent.lst")), names));
    EXPECT_TRUE(names.isEmpty());
}

}  // namespace
