// One thumbnail entry: how a path given without a folder is split, which
// (folder, name) pairs it matches, and reading a thumbnail from a file.
#include <gtest/gtest.h>

#include <QDir>
#include <QImageReader>

#include "support/image_folder.h"
#include "viewer/panels/thumbnail_info.h"

namespace {

using viewer_testing::ImageFolder;

// folder and fileName go to the constructor; wantFolder and wantFileName are what the entry must
// hold afterwards.
struct NormaliseCase {
    const char* name;
    QString folder;
    QString fileName;
    QString wantFolder;
    QString wantFileName;
};

class ThumbnailInfoNormalise : public ::testing::TestWithParam<NormaliseCase> {};

TEST_P(ThumbnailInfoNormalise, SplitsOnlyAPathWithoutFolder) {
    const NormaliseCase& c = GetParam();
    // Both constructors, without and with a picture, must split the path the same way; the one
    // without starts as kWaiting, and the last argument sets current.
    const CThumbnailInfo entry(c.folder, c.fileName, false);
    EXPECT_EQ(entry.folder, c.wantFolder);
    EXPECT_EQ(entry.fileName, c.wantFileName);
    EXPECT_EQ(entry.state, CThumbnailInfo::kWaiting);
    const CThumbnailInfo withPicture(QImage(), c.folder, c.fileName, true);
    EXPECT_EQ(withPicture.folder, c.wantFolder);
    EXPECT_EQ(withPicture.fileName, c.wantFileName);
    EXPECT_TRUE(withPicture.current);
}

// Only an empty folder makes the name count as a path: "/photos/trip/a.jpg" is split into folder
// and name, a relative "trip/a.jpg" is resolved against the current directory, and a bare name
// stays with no folder. Once a folder is given, "trip/a.jpg" is kept whole as the name.
INSTANTIATE_TEST_SUITE_P(
    Cases, ThumbnailInfoNormalise,
    ::testing::Values(
        NormaliseCase{"FolderAndName", "/photos", "a.jpg", "/photos", "a.jpg"},
        NormaliseCase{"FullPathWithoutFolder", "", "/photos/trip/a.jpg", "/photos/trip", "a.jpg"},
        NormaliseCase{"RelativePathBecomesAbsolute", "", "trip/a.jpg",
                      QDir::current().absoluteFilePath("trip"), "a.jpg"},
        NormaliseCase{"BareNameWithoutFolderStays", "", "a.jpg", "", "a.jpg"},
        NormaliseCase{"FolderKeepsAPathAsName", "/photos", "trip/a.jpg", "/photos", "trip/a.jpg"}),
    [](const auto& info) { return std::string(info.param.name); });

struct MatchCase {
    const char* name;
    QString folder;
    QString fileName;
    bool matches;
};

class ThumbnailInfoMatches : public ::testing::TestWithParam<MatchCase> {};

// The entry holds "/photos" and "a.jpg"; it matches either the same folder and name or an empty
// folder with the full path. Case counts, and a bare name with no folder is no match.
TEST_P(ThumbnailInfoMatches, ComparesFolderAndName) {
    const CThumbnailInfo entry(QStringLiteral("/photos"), QStringLiteral("a.jpg"), false);
    EXPECT_EQ(entry.matches(GetParam().folder, GetParam().fileName), GetParam().matches);
}

INSTANTIATE_TEST_SUITE_P(Cases, ThumbnailInfoMatches,
                         ::testing::Values(MatchCase{"SameFolderAndName", "/photos", "a.jpg", true},
                                           MatchCase{"FullPath", "", "/photos/a.jpg", true},
                                           MatchCase{"OtherFolder", "/other", "a.jpg", false},
                                           MatchCase{"OtherPath", "", "/other/a.jpg", false},
                                           MatchCase{"CaseDiffers", "/photos", "A.jpg", false},
                                           MatchCase{"BareNameWithoutFolder", "", "a.jpg", false}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(ThumbnailInfo, CopyTakesEveryMemberButNoParent) {
    QObject parent;
    // The original has a parent, so the checks below show that copying and assignment leave the
    // copy without one.
    CThumbnailInfo entry(&parent);
    entry.folder = QStringLiteral("/photos");
    entry.fileName = QStringLiteral("a.jpg");
    entry.size = QSize(4000, 3000);
    entry.picture = QImage(8, 6, QImage::Format_RGB32);
    entry.state = CThumbnailInfo::kLoaded;
    entry.current = true;

    const CThumbnailInfo copy(entry);
    CThumbnailInfo assigned;
    assigned = entry;
    // The cast gives both pointers the same type, which the braced list needs to deduce a single
    // element type.
    for (const CThumbnailInfo* other : {&copy, static_cast<const CThumbnailInfo*>(&assigned)}) {
        EXPECT_EQ(other->folder, entry.folder);
        EXPECT_EQ(other->fileName, entry.fileName);
        EXPECT_EQ(other->size, entry.size);
        EXPECT_EQ(other->picture, entry.picture);
        EXPECT_EQ(other->state, entry.state);
        EXPECT_EQ(other->current, entry.current);
        EXPECT_EQ(other->parent(), nullptr);
    }
}

// The file name's suffix picks the format the picture is written and read in; size is the picture
// written and thumbnail the size expected.
struct LoadCase {
    const char* name;
    const char* file;
    QSize size;
    QSize thumbnail;
};

class ThumbnailInfoLoad : public ::testing::TestWithParam<LoadCase> {};

// The longer side becomes 150 pixels; a square image is scaled by height.
TEST_P(ThumbnailInfoLoad, StoresTheFullSizeAndAThumbnail) {
    const LoadCase& c = GetParam();
    // The suffix chooses both writer and reader; where this Qt build has no plug-in for the format
    // (TIFF, say), the case is skipped rather than failed.
    const QByteArray format = QFileInfo(QString::fromLatin1(c.file)).suffix().toLatin1();
    if (!QImageReader::supportedImageFormats().contains(format))
        GTEST_SKIP() << "Qt has no reader for " << format.constData()
                     << " here (Debian package qt5-image-formats-plugins)";
    ImageFolder folder;
    // A blue fill lets the centre-pixel check show that the thumbnail holds the file's pixels; the
    // loose limits allow for JPEG compression shifting the colour.
    folder.write(QString::fromLatin1(c.file), c.size, Qt::blue);
    CThumbnailInfo entry(folder.path(), QString::fromLatin1(c.file), false);
    ASSERT_TRUE(entry.load());
    EXPECT_EQ(entry.size, c.size);
    EXPECT_EQ(entry.picture.size(), c.thumbnail);
    const QColor centre = entry.picture.pixelColor(c.thumbnail.width() / 2, c.thumbnail.height() / 2);
    EXPECT_LT(centre.red(), 40);
    EXPECT_GT(centre.blue(), 200);
}

// Wide 300x200 halves to 150x100. Tall 60x240 gets a width of 150*60/240 = 37.5, stored as 37.
// Square 80x80 is scaled up to 150x150. The strip's 600x2 would give a height of 0.5 and keeps 1.
INSTANTIATE_TEST_SUITE_P(Cases, ThumbnailInfoLoad,
                         ::testing::Values(LoadCase{"WideJpeg", "wide.jpg", {300, 200}, {150, 100}},
                                           LoadCase{"TallPng", "tall.png", {60, 240}, {37, 150}},
                                           LoadCase{"SquareJpeg", "square.jpg", {80, 80}, {150, 150}},
                                           LoadCase{
                                               "ThinStripKeepsOnePixel", "strip.png", {600, 2}, {150, 1}},
                                           LoadCase{"Tiff", "photo.tif", {90, 60}, {150, 100}}),
                         [](const auto& info) { return std::string(info.param.name); });

// A text file under an image name fails to load, leaving the picture null and the full size
// invalid; a file that does not exist fails the same way.
TEST(ThumbnailInfo, AnUnreadableFileGivesNoPicture) {
    ImageFolder folder;
    folder.writeDamaged(QStringLiteral("broken.jpg"));
    CThumbnailInfo damaged(folder.path(), QStringLiteral("broken.jpg"), false);
    EXPECT_FALSE(damaged.load());
    EXPECT_TRUE(damaged.picture.isNull());
    EXPECT_FALSE(damaged.size.isValid());

    CThumbnailInfo missing(folder.path(), QStringLiteral("missing.jpg"), false);
    EXPECT_FALSE(missing.load());
    EXPECT_TRUE(missing.picture.isNull());
}

}  // namespace
