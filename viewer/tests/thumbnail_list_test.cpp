// The thumbnail list: rebuilding for new files while loaded pictures
// survive, moving only the current mark for the same files, handing out
// each file once for loading, and recording loaded and failed pictures.
#include <gtest/gtest.h>

#include <vector>

#include "viewer/panels/thumbnail_list.h"

namespace {

// This folder is passed to setFiles and takeRequests, and each entry built from it records it as
// its folder.
const QString kFolder = QStringLiteral("/photos");

// first and next report the end through atEnd, not through the returned pointer. Keeping the
// pointers lets a test check that entries survive setFiles as the same objects.
std::vector<const CThumbnailInfo*> Entries(CThumbnailList& list) {
    std::vector<const CThumbnailInfo*> entries;
    bool atEnd = false;
    for (const CThumbnailInfo* entry = list.first(atEnd); !atEnd; entry = list.next(atEnd))
        entries.push_back(entry);
    return entries;
}

// The picture is compared by QImage equality with what an entry holds after onImageLoaded.
QImage Picture(QColor colour) {
    QImage picture(15, 10, QImage::Format_RGB32);
    picture.fill(colour);
    return picture;
}

TEST(ThumbnailList, PlaceholdersComeFromTheResources) {
    CThumbnailList list;
    EXPECT_FALSE(list.loadingPicture().isNull());
    EXPECT_FALSE(list.failedPicture().isNull());
    // The two placeholders differ, so the tests below can tell a waiting entry from a failed one
    // by its picture alone.
    EXPECT_NE(list.loadingPicture(), list.failedPicture());
}

TEST(ThumbnailList, NewFilesGiveWaitingEntriesWithTheLoadingPicture) {
    CThumbnailList list;
    // row starts at -1 so the test can see setFiles write it.
    int row = -1;
    EXPECT_TRUE(list.setFiles(kFolder, QStringLiteral("b.jpg"), {"a.jpg", "b.jpg", "c.jpg"}, row));
    EXPECT_EQ(row, 1);
    const auto entries = Entries(list);
    ASSERT_EQ(entries.size(), 3u);
    for (size_t i = 0; i < entries.size(); ++i) {
        EXPECT_EQ(entries[i]->folder, kFolder);
        EXPECT_EQ(entries[i]->state, CThumbnailInfo::kWaiting);
        EXPECT_EQ(entries[i]->picture, list.loadingPicture());
        EXPECT_EQ(entries[i]->current, i == 1);
    }
    QString name;
    // Inside the list, fileNameAt returns true and writes the row's file name.
    EXPECT_TRUE(list.fileNameAt(2, name));
    EXPECT_EQ(name, QStringLiteral("c.jpg"));
}

TEST(ThumbnailList, SameFilesOnlyMoveTheCurrentMarkAndQueueNothing) {
    CThumbnailList list;
    int row = -1;
    const QStringList files{"a.jpg", "b.jpg", "c.jpg"};
    list.setFiles(kFolder, QStringLiteral("a.jpg"), files, row);
    QStringList toLoad;
    // takeRequests hands out each waiting file once. This first call gets all three, in list
    // order.
    list.takeRequests(kFolder, files, toLoad);
    EXPECT_EQ(toLoad, files);
    const auto before = Entries(list);

    // With the same folder and files, setFiles returns false, keeps every entry and only moves the
    // current flag to c.jpg.
    EXPECT_FALSE(list.setFiles(kFolder, QStringLiteral("c.jpg"), files, row));
    EXPECT_EQ(row, 2);
    const auto after = Entries(list);
    EXPECT_EQ(after, before);  // the same entries, not copies
    EXPECT_FALSE(after[0]->current);
    EXPECT_TRUE(after[2]->current);
    list.takeRequests(kFolder, files, toLoad);
    // All three files were handed out by the first call, so nothing is left to request.
    EXPECT_TRUE(toLoad.isEmpty());

    // A current file the list does not hold selects the first row.
    EXPECT_FALSE(list.setFiles(kFolder, QStringLiteral("z.jpg"), files, row));
    // The call still returns false, because the files themselves did not change.
    EXPECT_EQ(row, 0);
}

TEST(ThumbnailList, RebuildKeepsWhatWasLoadedOrRequested) {
    CThumbnailList list;
    int row = 0;
    list.setFiles(kFolder, QString(), {"a.jpg", "b.jpg", "c.jpg"}, row);
    QStringList toLoad;
    list.takeRequests(kFolder, {"a.jpg", "b.jpg", "c.jpg"}, toLoad);
    // A load with ok set records the size and the picture. The failed load of b.jpg marks that
    // entry as failed.
    list.onImageLoaded(QStringLiteral("a.jpg"), true, QSize(400, 300), Picture(Qt::green));
    list.onImageLoaded(QStringLiteral("b.jpg"), false, QSize(), QImage());

    // A file appeared before b.jpg and c.jpg went away.
    EXPECT_TRUE(list.setFiles(kFolder, QStringLiteral("new.jpg"), {"a.jpg", "new.jpg", "b.jpg"}, row));
    // new.jpg is the current file and sits at row 1 of the new order.
    EXPECT_EQ(row, 1);
    const auto entries = Entries(list);
    ASSERT_EQ(entries.size(), 3u);
    // a.jpg keeps its loaded state, size and picture across the rebuild, matched by its name.
    EXPECT_EQ(entries[0]->state, CThumbnailInfo::kLoaded);
    EXPECT_EQ(entries[0]->size, QSize(400, 300));
    EXPECT_EQ(entries[0]->picture, Picture(Qt::green));
    EXPECT_EQ(entries[1]->state, CThumbnailInfo::kWaiting);
    EXPECT_EQ(entries[1]->picture, list.loadingPicture());
    // b.jpg moved from row 1 to row 2 but keeps its failed state and shows the failed picture.
    EXPECT_EQ(entries[2]->state, CThumbnailInfo::kFailed);
    EXPECT_EQ(entries[2]->picture, list.failedPicture());

    list.takeRequests(kFolder, {"a.jpg", "new.jpg", "b.jpg"}, toLoad);
    // a.jpg and b.jpg were handed out before the rebuild, and that mark survives it, so only
    // new.jpg is queued.
    EXPECT_EQ(toLoad, QStringList{"new.jpg"});
}

TEST(ThumbnailList, ABatchListRequestsFullPaths) {
    CThumbnailList list;
    const QStringList paths{"/one/a.jpg", "/two/b.png"};
    int row = -1;
    // An empty folder means the files are full paths. Each entry splits its path into a folder and
    // a file name.
    EXPECT_TRUE(list.setFiles(QString(), paths.first(), paths, row));
    EXPECT_EQ(row, 0);
    const auto entries = Entries(list);
    ASSERT_EQ(entries.size(), 2u);
    EXPECT_EQ(entries[1]->folder, QStringLiteral("/two"));
    EXPECT_EQ(entries[1]->fileName, QStringLiteral("b.png"));
    QStringList toLoad;
    list.takeRequests(QString(), paths, toLoad);
    // Requests return the full paths exactly as given, not the bare file names.
    EXPECT_EQ(toLoad, paths);
}

TEST(ThumbnailList, ALoadOfAFileNotListedChangesNothing) {
    CThumbnailList list;
    int row = 0;
    list.setFiles(kFolder, QString(), {"a.jpg"}, row);
    // gone.jpg is not in the list, so the only entry stays waiting with the loading picture.
    list.onImageLoaded(QStringLiteral("gone.jpg"), true, QSize(10, 10), Picture(Qt::green));
    EXPECT_EQ(Entries(list)[0]->state, CThumbnailInfo::kWaiting);
    EXPECT_EQ(Entries(list)[0]->picture, list.loadingPicture());
}

TEST(ThumbnailList, RowsOutsideTheListHaveNoName) {
    CThumbnailList list;
    int row = 0;
    list.setFiles(kFolder, QString(), {"a.jpg"}, row);
    for (int outside : {-1, 1, 100}) {
        // name is set to a value first, so the test can check that a row outside the list clears
        // it.
        QString name = QStringLiteral("stale");
        EXPECT_FALSE(list.fileNameAt(outside, name)) << outside;
        EXPECT_TRUE(name.isEmpty());
    }
    // After clear, fileNameAt fails for row 0, and first returns nullptr with atEnd set.
    list.clear();
    QString name;
    EXPECT_FALSE(list.fileNameAt(0, name));
    bool atEnd = false;
    EXPECT_EQ(list.first(atEnd), nullptr);
    EXPECT_TRUE(atEnd);
}

}  // namespace
