// The rows of the thumbnail strip's view: one picture and one file name per
// entry of the thumbnail list, rebuilt from the list and updated one row at
// a time as pictures arrive.
#pragma once

#include <QAbstractListModel>
#include <QPixmap>
#include <QString>
#include <QStringList>
#include <vector>

class CThumbnailList;

class ThumbnailListModel : public QAbstractListModel {
    Q_OBJECT

  public:
    // Names longer than this are cut to kShownNameLength characters
    // followed by "...".
    static constexpr int kMaxNameLength = 10;
    static constexpr int kShownNameLength = 9;
    // Side of the icon given for the decoration role.
    static constexpr int kIconSide = 180;

    explicit ThumbnailListModel(QObject* parent = nullptr);

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    // Display: the (cut) name; decoration: an icon of the picture;
    // user role: the picture itself.
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    // Removes the rows of row ... row + count - 1 that exist; false when
    // none of them does or the parent is valid.
    bool removeRows(int row, int count, const QModelIndex& parent = QModelIndex()) override;

    void setFromList(CThumbnailList& list);
    // The first row of that name takes the picture; no row, no change.
    void onImageLoaded(const QString& fileName, const QPixmap& picture);

  private:
    std::vector<QPixmap> m_pictures;
    QStringList m_names;
};
