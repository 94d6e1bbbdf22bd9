// The strip's rows: names cut for display, pictures by role, removing a
// range of rows, rebuilding from the list and replacing one row's picture,
// and the painting of one cell.
#include <gtest/gtest.h>

#include <QIcon>
#include <QPainter>
#include <QSignalSpy>
#include <QStyleOptionViewItem>

#include "viewer/panels/thumbnail_delegate.h"
#include "viewer/panels/thumbnail_list.h"
#include "viewer/panels/thumbnail_list_model.h"

namespace {

// A solid fill lets a test compare whole images or sample single pixels. The default 15 x 10 size
// is used where only the picture's identity matters; the delegate test passes 40 x 20 to get a 2:1
// shape it can trace.
QPixmap Pixmap(QColor colour, QSize size = QSize(15, 10)) {
    QPixmap picture(size);
    picture.fill(colour);
    return picture;
}

// A model of `count` rows "f0.jpg", "f1.jpg", ... built through a list.
void Fill(ThumbnailListModel& model, CThumbnailList& list, int count) {
    QStringList files;
    for (int i = 0; i < count; ++i) files << QStringLiteral("f%1.jpg").arg(i);
    // setFiles reports the current row through this reference. An empty current name is passed and
    // the row is not checked here.
    int row = 0;
    list.setFiles(QStringLiteral("/photos"), QString(), files, row);
    // The model takes its rows from the list at this call. Calling Fill again on the same pair
    // rebuilds the model, which RebuildingReplacesEveryRow relies on.
    model.setFromList(list);
}

// index(row).data() asks for DisplayRole, so these are the names as shown. The names f0.jpg to
// f5.jpg have six characters, short enough to come back whole.
QStringList Names(const ThumbnailListModel& model) {
    QStringList names;
    for (int row = 0; row < model.rowCount(); ++row) names << model.index(row).data().toString();
    return names;
}

// fileName is what the list holds; shown is what DisplayRole must return for it.
struct NameCase {
    const char* name;
    QString fileName;
    QString shown;
};

class ThumbnailListModelNames : public ::testing::TestWithParam<NameCase> {};

TEST_P(ThumbnailListModelNames, LongNamesAreCut) {
    CThumbnailList list;
    int row = 0;
    // The list holds a single file, and an empty current name is passed.
    list.setFiles(QStringLiteral("/photos"), QString(), {GetParam().fileName}, row);
    ThumbnailListModel model;
    model.setFromList(list);
    EXPECT_EQ(model.index(0).data(Qt::DisplayRole).toString(), GetParam().shown);
}

// A name of up to ten characters is shown whole. A longer name keeps its first nine characters and
// gains "...". For example, the 11-character IMG_012.jpg becomes IMG_012.j..., and the
// 16-character case is cut the same way.
INSTANTIATE_TEST_SUITE_P(Cases, ThumbnailListModelNames,
                         ::testing::Values(NameCase{"Sixteen", "IMG_20240101.jpg", "IMG_20240..."},
                                           NameCase{"Ten", "IMG_01.jpg", "IMG_01.jpg"},
                                           NameCase{"Eleven", "IMG_012.jpg", "IMG_012.j..."},
                                           NameCase{"Short", "a.png", "a.png"}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(ThumbnailListModel, RolesGiveNamePictureAndIcon) {
    CThumbnailList list;
    ThumbnailListModel model;
    Fill(model, list, 2);
    ASSERT_EQ(model.rowCount(), 2);
    EXPECT_EQ(model.rowCount(model.index(0)), 0);  // a list has no children

    // UserRole carries the row's raw pixmap, which before any load is the list's loading picture.
    // Both sides are compared as QImage because QPixmap has no equality operator.
    const QPixmap loading = model.index(0).data(Qt::UserRole).value<QPixmap>();
    EXPECT_EQ(loading.toImage(), QPixmap::fromImage(list.loadingPicture()).toImage());
    const QIcon icon = model.index(1).data(Qt::DecorationRole).value<QIcon>();
    // The icon offers exactly one size, 180 x 180, for the loading picture shown here.
    EXPECT_EQ(icon.availableSizes(), QList<QSize>{QSize(180, 180)});
    // A role the model does not serve, and an invalid index, both give an invalid QVariant.
    EXPECT_FALSE(model.index(0).data(Qt::ToolTipRole).isValid());
    EXPECT_FALSE(model.data(QModelIndex(), Qt::DisplayRole).isValid());
}

// row and count go to removeRows as they are. removed is its expected return value, and remaining
// holds the names left afterwards.
struct RemoveCase {
    const char* name;
    int row;
    int count;
    bool removed;
    QStringList remaining;
};

class ThumbnailListModelRemove : public ::testing::TestWithParam<RemoveCase> {};

TEST_P(ThumbnailListModelRemove, RemovesTheRowsThatExist) {
    const RemoveCase& c = GetParam();
    CThumbnailList list;
    ThumbnailListModel model;
    Fill(model, list, 6);
    // A successful removal is expected to emit rowsAboutToBeRemoved once for the whole clipped
    // range. A refused one emits nothing.
    QSignalSpy aboutToRemove(&model, &QAbstractItemModel::rowsAboutToBeRemoved);
    EXPECT_EQ(model.removeRows(c.row, c.count), c.removed);
    EXPECT_EQ(Names(model), c.remaining);
    EXPECT_EQ(aboutToRemove.size(), c.removed ? 1 : 0);
    EXPECT_EQ(model.rowCount(), int(c.remaining.size()));
}

// These are the six names that Fill(model, list, 6) produces, and they are what remains whenever
// nothing is removed.
const QStringList kAll{"f0.jpg", "f1.jpg", "f2.jpg", "f3.jpg", "f4.jpg", "f5.jpg"};

// The range is clipped to the rows that exist. Row 4 with count 10 covers rows 4 to 13 and is cut
// to rows 4 and 5. Row -2 with count 3 covers rows -2 to 0 and is cut to row 0 alone. Row -3 with
// count 3 ends at -1, before the first row, so nothing is removed. The same holds for a start at 6
// (past the last row), a negative count and a zero count.
INSTANTIATE_TEST_SUITE_P(
    Cases, ThumbnailListModelRemove,
    ::testing::Values(
        RemoveCase{"FirstFour", 0, 4, true, {"f4.jpg", "f5.jpg"}},
        RemoveCase{"PastTheEnd", 6, 1, false, kAll},
        RemoveCase{"RangeCutAtTheEnd", 4, 10, true, {"f0.jpg", "f1.jpg", "f2.jpg", "f3.jpg"}},
        RemoveCase{"RangeCutAtTheStart", -2, 3, true, {"f1.jpg", "f2.jpg", "f3.jpg", "f4.jpg", "f5.jpg"}},
        RemoveCase{"EndingBeforeTheStart", -3, 3, false, kAll},
        RemoveCase{"NegativeCount", 3, -1, false, kAll}, RemoveCase{"NothingToRemove", 2, 0, false, kAll}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(ThumbnailListModel, RemovingUnderAValidParentIsRefused) {
    CThumbnailList list;
    ThumbnailListModel model;
    Fill(model, list, 3);
    // The model is a flat list, so a valid parent names a child range that does not exist. The
    // call returns false and all three rows stay.
    EXPECT_FALSE(model.removeRows(0, 1, model.index(0)));
    EXPECT_EQ(model.rowCount(), 3);
}

TEST(ThumbnailListModel, ALoadedPictureReplacesItsRowOnly) {
    CThumbnailList list;
    ThumbnailListModel model;
    Fill(model, list, 3);
    QSignalSpy changed(&model, &QAbstractItemModel::dataChanged);

    // The row is found by file name. Only row 1 changes, so the single dataChanged has both its
    // top-left and bottom-right at index(1).
    model.onImageLoaded(QStringLiteral("f1.jpg"), Pixmap(Qt::green));
    ASSERT_EQ(changed.size(), 1);
    EXPECT_EQ(changed.at(0).at(0).toModelIndex(), model.index(1));
    EXPECT_EQ(changed.at(0).at(1).toModelIndex(), model.index(1));
    EXPECT_EQ(model.index(1).data(Qt::UserRole).value<QPixmap>().toImage(), Pixmap(Qt::green).toImage());

    // An empty picture (a failed load) is taken as well; an unknown name
    // changes nothing.
    model.onImageLoaded(QStringLiteral("f2.jpg"), QPixmap());
    // The empty pixmap is stored as the row's picture and emits a second dataChanged.
    EXPECT_TRUE(model.index(2).data(Qt::UserRole).value<QPixmap>().isNull());
    model.onImageLoaded(QStringLiteral("gone.jpg"), Pixmap(Qt::red));
    // gone.jpg matches no row, so the count stays at two: one signal for f1.jpg and one for
    // f2.jpg.
    EXPECT_EQ(changed.size(), 2);
}

TEST(ThumbnailListModel, RebuildingReplacesEveryRow) {
    CThumbnailList list;
    ThumbnailListModel model;
    Fill(model, list, 4);
    QSignalSpy removed(&model, &QAbstractItemModel::rowsRemoved);
    QSignalSpy inserted(&model, &QAbstractItemModel::rowsInserted);
    // Rebuilding from four rows to two drops all four old rows, not just the surplus.
    Fill(model, list, 2);
    EXPECT_EQ(Names(model), (QStringList{"f0.jpg", "f1.jpg"}));
    ASSERT_EQ(removed.size(), 1);
    // rowsRemoved carries the parent, the first row and the last row. Here the one signal spans
    // rows 0 to 3.
    EXPECT_EQ(removed.at(0).at(1).toInt(), 0);
    EXPECT_EQ(removed.at(0).at(2).toInt(), 3);
    EXPECT_EQ(inserted.size(), 2);  // one row at a time
}

// The cell: picture fitted and centred above the 20-pixel name strip, the
// strip filled with the highlight when the cell is selected.
TEST(ThumbnailDelegate, PaintsPictureAboveTheNameStrip) {
    ThumbnailListModel model;
    CThumbnailList list;
    Fill(model, list, 1);
    // A 2:1 picture makes the fitted size easy to trace in the checks below.
    model.onImageLoaded(QStringLiteral("f0.jpg"), Pixmap(Qt::green, QSize(40, 20)));

    ThumbnailDelegate delegate;
    // The cell is painted on a fresh white canvas in each pass, so the selected pass cannot see
    // pixels left by the unselected one.
    for (bool selected : {false, true}) {
        QImage canvas(100, 80, QImage::Format_RGB32);
        canvas.fill(Qt::white);
        QStyleOptionViewItem option;
        option.rect = QRect(0, 0, 100, 80);
        // The highlight is set to blue so a selected name strip can be told apart from the white
        // ground.
        option.palette.setColor(QPalette::Highlight, Qt::blue);
        if (selected) option.state |= QStyle::State_Selected;
        {
            // The painter is scoped so that painting has ended before pixelColor reads the canvas.
            QPainter painter(&canvas);
            delegate.paint(&painter, option, model.index(0));
        }
        // Picture area 100 x 60: the 2:1 picture becomes 100 x 50 at y 5.
        EXPECT_EQ(canvas.pixelColor(50, 30), QColor(Qt::green)) << selected;
        // y 2 lies above the picture, which starts at y 5, so the ground there stays white.
        EXPECT_EQ(canvas.pixelColor(50, 2), QColor(Qt::white)) << selected;
        // The picture covers y 5 to 54. y 57 falls in the rest of the 60-pixel picture area, so it
        // stays white.
        EXPECT_EQ(canvas.pixelColor(50, 57), QColor(Qt::white)) << selected;
        // (98, 78) lies in the name strip, which covers rows 60 to 79 of the 80-pixel cell. It is
        // blue only when the cell is selected.
        EXPECT_EQ(canvas.pixelColor(98, 78), selected ? QColor(Qt::blue) : QColor(Qt::white));
    }
}

}  // namespace
