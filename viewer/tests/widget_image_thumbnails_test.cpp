// The thumbnail strip as the main window uses it: a folder shows all its
// rows at once with the loading picture and fills in from the loader; a
// damaged file ends failed with the failed picture; the same folder again only moves the current
// row; clearing or removing rows while pictures load lets nothing stale
// reach the strip or the main window.
#include <gtest/gtest.h>

#include <QSignalSpy>
#include <QTest>
#include <memory>
#include <vector>

#include "support/image_folder.h"
#include "viewer/panels/thumbnail_list_model.h"
#include "viewer/panels/thumbnail_loader.h"
#include "viewer/panels/widget_image_thumbnails.h"

namespace {

using viewer_testing::ImageFolder;

// Walks the panel's list through first and next until one of them sets atEnd, collecting each
// entry's state in list order. The entry returned together with atEnd true is never read, and a
// list with no entries yields an empty vector.
std::vector<int32_t> States(CWidgetImageThumbnails& panel) {
    std::vector<int32_t> states;
    bool atEnd = false;
    CThumbnailList& list = panel.thumbnailList();
    for (const CThumbnailInfo* entry = list.first(atEnd); !atEnd; entry = list.next(atEnd))
        states.push_back(entry->state);
    return states;
}

// An empty list counts as finished, because the loop has no entry to reject.
bool AllFinished(CWidgetImageThumbnails& panel) {
    for (int32_t state : States(panel))
        if (state != CThumbnailInfo::kLoaded && state != CThumbnailInfo::kFailed) return false;
    return true;
}

// qWaitFor keeps processing events while it polls, so the loader's queued deliveries can reach the
// list during the wait. It gives false after 10 seconds, which the callers turn into a failed
// ASSERT.
bool WaitUntilFinished(CWidgetImageThumbnails& panel) {
    return QTest::qWaitFor([&] { return AllFinished(panel); }, 10000);
}

// Converting the pixmap served under Qt::UserRole to a QImage lets rows be compared pixel by pixel
// with the loading and failed pictures.
QImage RowPicture(const ThumbnailListModel& model, int row) {
    return model.index(row).data(Qt::UserRole).value<QPixmap>().toImage();
}

// The flat colour of a (lossily compressed) test picture: the channel that
// stands out at its centre.
enum class Hue { Red, Green, Other };
// Only the centre pixel is read. The 200 and 60 thresholds allow for compression loss, so a pixel
// such as (230, 20, 15) reads Red, while a mixed or grey pixel reads Other.
Hue CentreHue(const QImage& image) {
    const QColor c = image.pixelColor(image.width() / 2, image.height() / 2);
    if (c.red() > 200 && c.green() < 60 && c.blue() < 60) return Hue::Red;
    if (c.green() > 200 && c.red() < 60 && c.blue() < 60) return Hue::Green;
    return Hue::Other;
}

// Each test builds a new panel with both constructor arguments null. Holding it in a unique_ptr
// lets the destruction test delete it while loading.
class WidgetImageThumbnailsTest : public ::testing::Test {
  protected:
    std::unique_ptr<CWidgetImageThumbnails> m_panel =
        std::make_unique<CWidgetImageThumbnails>(nullptr, nullptr);
};

// These checks pin the form's geometry: a single non-wrapping left-to-right icon row of 60x60
// icons with no vertical scroll bar, whose view shows the panel's own model.
TEST_F(WidgetImageThumbnailsTest, FormMakesOneHorizontalRow) {
    EXPECT_EQ(m_panel->objectName(), QStringLiteral("CWidgetImageThumbnailsClass"));
    EXPECT_EQ(m_panel->windowTitle(), QStringLiteral("CWidgetImageThumbnails"));
    EXPECT_EQ(m_panel->size(), QSize(988, 130));
    const QListView* view = m_panel->form().pListViewThumbnails;
    EXPECT_EQ(view->viewMode(), QListView::IconMode);
    EXPECT_EQ(view->flow(), QListView::LeftToRight);
    EXPECT_EQ(view->iconSize(), QSize(60, 60));
    EXPECT_EQ(view->resizeMode(), QListView::Fixed);
    EXPECT_FALSE(view->isWrapping());
    EXPECT_EQ(view->spacing(), 2);
    EXPECT_EQ(view->verticalScrollBarPolicy(), Qt::ScrollBarAlwaysOff);
    EXPECT_EQ(view->model(), m_panel->model());
    EXPECT_EQ(m_panel->form().horizontalLayout->spacing(), 6);
    EXPECT_EQ(m_panel->form().horizontalLayout->contentsMargins(), QMargins(1, 1, 1, 1));
}

// Twelve files with names[3] as the open one. Rows must exist before any event is processed: every
// row shows the loading picture and has the requested state. Only WaitUntilFinished lets the
// loader fill them in. The last argument true is what folderScanFlag reports afterwards.
TEST_F(WidgetImageThumbnailsTest, TwelvePhotosShowTwelveRowsAtOnceThenFillIn) {
    ImageFolder folder;
    const QStringList names = folder.writeSeries(12);
    ThumbnailListModel& model = *m_panel->model();
    QSignalSpy changed(&model, &QAbstractItemModel::dataChanged);

    EXPECT_TRUE(m_panel->setImageFolder(folder.path(), names[3], names, true));
    EXPECT_TRUE(m_panel->folderScanFlag());
    ASSERT_EQ(model.rowCount(), 12);
    // The loading picture goes through QPixmap and back, the same conversion RowPicture applies,
    // so the two images can compare equal.
    const QImage loading = QPixmap::fromImage(m_panel->thumbnailList().loadingPicture()).toImage();
    for (int row = 0; row < 12; ++row) {
        EXPECT_EQ(model.index(row).data(Qt::DisplayRole).toString(), names[row]);
        EXPECT_EQ(RowPicture(model, row), loading) << row;
    }
    EXPECT_EQ(States(*m_panel), std::vector<int32_t>(12, CThumbnailInfo::kRequested));
    EXPECT_EQ(m_panel->form().pListViewThumbnails->currentIndex().row(), 3);

    ASSERT_TRUE(WaitUntilFinished(*m_panel));
    EXPECT_EQ(States(*m_panel), std::vector<int32_t>(12, CThumbnailInfo::kLoaded));
    // Exactly one dataChanged per row: no row is reported twice or missed.
    EXPECT_EQ(changed.size(), 12);
    for (int row = 0; row < 12; ++row) EXPECT_EQ(CentreHue(RowPicture(model, row)), Hue::Red) << row;
}

// Same folder and same names with another current file: the rows are kept as they are, the current
// index moves, and the loader is not started again.
TEST_F(WidgetImageThumbnailsTest, TheSameFolderAgainOnlyMovesTheCurrentRow) {
    ImageFolder folder;
    const QStringList names = folder.writeSeries(4);
    m_panel->setImageFolder(folder.path(), names[0], names, false);
    ASSERT_TRUE(WaitUntilFinished(*m_panel));
    // The wait for the loader thread to end makes the later isRunning check apply only to the
    // second call.
    ASSERT_TRUE(QTest::qWaitFor([&] { return m_panel->loader()->isFinished(); }, 5000));

    ThumbnailListModel& model = *m_panel->model();
    QSignalSpy removed(&model, &QAbstractItemModel::rowsRemoved);
    QSignalSpy inserted(&model, &QAbstractItemModel::rowsInserted);
    m_panel->setImageFolder(folder.path(), names[2], names, false);
    EXPECT_EQ(removed.size(), 0);
    EXPECT_EQ(inserted.size(), 0);
    EXPECT_EQ(m_panel->form().pListViewThumbnails->currentIndex().row(), 2);
    EXPECT_FALSE(m_panel->loader()->isRunning());  // nothing was queued
    EXPECT_EQ(States(*m_panel), std::vector<int32_t>(4, CThumbnailInfo::kLoaded));
}

// One good file and one damaged file. The damaged entry must end in kFailed, both in the list and
// in the picture the model serves.
TEST_F(WidgetImageThumbnailsTest, ADamagedFileEndsFailedAndShowsTheFailedPictureAtOnceAndAfterARebuild) {
    ImageFolder folder;
    const QStringList names{folder.write(QStringLiteral("a.jpg")),
                            folder.writeDamaged(QStringLiteral("b.jpg"))};
    m_panel->setImageFolder(folder.path(), names[0], names, false);
    ASSERT_TRUE(WaitUntilFinished(*m_panel));
    EXPECT_EQ(States(*m_panel), (std::vector<int32_t>{CThumbnailInfo::kLoaded, CThumbnailInfo::kFailed}));

    bool atEnd = false;
    CThumbnailList& list = m_panel->thumbnailList();
    // first only positions the walk, so the following next returns the second entry, the damaged
    // file.
    list.first(atEnd);
    EXPECT_EQ(list.next(atEnd)->picture, list.failedPicture());
    ThumbnailListModel& model = *m_panel->model();
    const QImage failed = QPixmap::fromImage(list.failedPicture()).toImage();
    ASSERT_FALSE(failed.isNull());
    EXPECT_EQ(RowPicture(model, 1), failed);
    EXPECT_EQ(model.index(1).data().toString(), names[1]);

    // Rebuilt for a changed file list, the row shows the same picture.
    const QStringList more{names[0], names[1], folder.write(QStringLiteral("c.jpg"))};
    // The third name changes the list, so the rows are rebuilt. Row 1 must show the failed picture
    // at once, before the loader has run again.
    m_panel->setImageFolder(folder.path(), names[0], more, false);
    EXPECT_EQ(RowPicture(model, 1), QPixmap::fromImage(list.failedPicture()).toImage());
    ASSERT_TRUE(WaitUntilFinished(*m_panel));
    EXPECT_EQ(States(*m_panel).back(), CThumbnailInfo::kLoaded);
}

// A picture the loader delivered just before the clear is still waiting
// in the event queue when the strip is cleared and then filled with files
// of the same names from another folder: every row change after the clear
// must carry a picture of the new folder.
TEST_F(WidgetImageThumbnailsTest, ClearingWhileLoadingLetsNothingStaleIn) {
    ImageFolder red;
    const QStringList names = red.writeSeries(12);
    ImageFolder green;
    for (int i = 0; i < 4; ++i) green.write(names[i], QSize(40, 30), Qt::green);
    const QStringList greenNames = names.mid(0, 4);

    m_panel->setImageFolder(red.path(), names[0], names, false);
    ThumbnailListModel& model = *m_panel->model();
    ASSERT_TRUE(QTest::qWaitFor([&] { return States(*m_panel)[0] == CThumbnailInfo::kLoaded; }, 5000));
    // Blocking the main thread keeps the event loop from draining, so the loader's next red
    // delivery is posted but not handled before the clear.
    QThread::msleep(2 * CThumbnailLoader::kPauseMs);  // let the next delivery wait in the queue

    EXPECT_TRUE(m_panel->clearThumbnails());
    EXPECT_EQ(model.rowCount(), 0);
    EXPECT_TRUE(States(*m_panel).empty());

    // From here on, every row change records the hue at the changed row. A red entry would be a
    // delivery from the cleared folder applied to a new row with the same name.
    std::vector<Hue> delivered;
    QObject::connect(&model, &QAbstractItemModel::dataChanged, &model, [&](const QModelIndex& index) {
        delivered.push_back(CentreHue(RowPicture(model, index.row())));
    });
    m_panel->setImageFolder(green.path(), greenNames[0], greenNames, false);
    ASSERT_TRUE(WaitUntilFinished(*m_panel));
    EXPECT_EQ(delivered, std::vector<Hue>(4, Hue::Green));
}

// Removing rows while they load: the selection that moves off the removed
// rows opens nothing, and pictures arrive only for the rows that remain.
TEST_F(WidgetImageThumbnailsTest, RemovingRowsWhileLoadingLetsNothingStaleOut) {
    ImageFolder folder;
    const QStringList names = folder.writeSeries(6);
    m_panel->setImageFolder(folder.path(), names[1], names, false);
    ThumbnailListModel& model = *m_panel->model();
    // The spy is created after setImageFolder, so the open request from selecting names[1] is not
    // counted. Only requests caused by the removal are.
    QSignalSpy opened(m_panel.get(), &CWidgetImageThumbnails::signalOpenImage);
    std::vector<QModelIndex> changed;
    QObject::connect(&model, &QAbstractItemModel::dataChanged, &model,
                     [&](const QModelIndex& index) { changed.push_back(index); });

    // Removing rows 0 to 3 takes away the current row 1. The rows left are names[4] and names[5],
    // now at rows 0 and 1.
    ASSERT_TRUE(model.removeRows(0, 4));
    EXPECT_EQ(opened.size(), 0);
    ASSERT_TRUE(WaitUntilFinished(*m_panel));
    EXPECT_EQ(opened.size(), 0);
    EXPECT_EQ(model.rowCount(), 2);
    // Exactly two changes, both for valid indexes of the two rows that remain, so no delivery for
    // a removed file landed on a surviving row.
    ASSERT_EQ(changed.size(), 2u);
    for (const QModelIndex& index : changed) {
        EXPECT_TRUE(index.isValid());
        EXPECT_LT(index.row(), 2);
    }
    EXPECT_EQ(CentreHue(RowPicture(model, 0)), Hue::Red);
    EXPECT_EQ(CentreHue(RowPicture(model, 1)), Hue::Red);
}

TEST_F(WidgetImageThumbnailsTest, ChoosingARowAsksToOpenItsFile) {
    ImageFolder folder;
    const QStringList names = folder.writeSeries(5);
    QSignalSpy opened(m_panel.get(), &CWidgetImageThumbnails::signalOpenImage);
    // Making names[2] current during setImageFolder already emits one open request, for that file
    // itself.
    m_panel->setImageFolder(folder.path(), names[2], names, false);
    // Selecting the open file's row announces the open file itself.
    ASSERT_EQ(opened.size(), 1);
    EXPECT_EQ(opened.at(0).at(0).toString(), names[2]);

    QListView* view = m_panel->form().pListViewThumbnails;
    view->setCurrentIndex(m_panel->model()->index(4));
    ASSERT_EQ(opened.size(), 2);
    EXPECT_EQ(opened.at(1).at(0).toString(), names[4]);
    // Setting the row that is already current changes nothing, so no request follows. A click on
    // it, through listItemClicked, does ask again.
    view->setCurrentIndex(m_panel->model()->index(4));
    EXPECT_EQ(opened.size(), 2);
    m_panel->listItemClicked(m_panel->model()->index(4));
    ASSERT_EQ(opened.size(), 3);
    EXPECT_EQ(opened.at(2).at(0).toString(), names[4]);

    // Clearing drops the current row without asking to open anything.
    m_panel->clearThumbnails();
    EXPECT_EQ(opened.size(), 3);
}

TEST_F(WidgetImageThumbnailsTest, ABatchListShowsFileNamesAndLoadsTheFullPaths) {
    ImageFolder one;
    ImageFolder two;
    const QStringList paths{one.pathOf(one.write(QStringLiteral("a.jpg"))),
                            two.pathOf(two.write(QStringLiteral("b.png")))};
    m_panel->clearThumbnails();
    // With an empty folder path the entries are full paths. The model shows only the file name,
    // here b.png, while loading still finds files that lie in two different folders.
    m_panel->setImageFolder(QString(), paths[0], paths, false);
    ThumbnailListModel& model = *m_panel->model();
    ASSERT_EQ(model.rowCount(), 2);
    EXPECT_EQ(model.index(1).data().toString(), QStringLiteral("b.png"));
    ASSERT_TRUE(WaitUntilFinished(*m_panel));
    EXPECT_EQ(States(*m_panel), std::vector<int32_t>(2, CThumbnailInfo::kLoaded));
}

TEST_F(WidgetImageThumbnailsTest, DestroyedWhileLoadingItStopsTheLoader) {
    ImageFolder folder;
    const QStringList names = folder.writeSeries(12);
    m_panel->setImageFolder(folder.path(), names[0], names, false);
    ASSERT_TRUE(QTest::qWaitFor([&] { return States(*m_panel)[0] == CThumbnailInfo::kLoaded; }, 5000));
    // The panel is deleted while later pictures are still loading. The processEvents call then
    // dispatches anything still queued for it.
    m_panel.reset();
    QCoreApplication::processEvents();  // nothing may be left for the gone panel
}

}  // namespace
