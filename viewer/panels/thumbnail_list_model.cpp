/*
 * Mirrors a CThumbnailList as a flat Qt list model. It keeps two parallel containers, a pixmap and
 * a name per row, which always hold the same count. setFromList drops every row and inserts one
 * per list entry in iteration order. onImageLoaded then replaces single pictures by file name and
 * reports that row changed, so the view repaints only it.
 */
#include "viewer/panels/thumbnail_list_model.h"

#include <QIcon>
#include <algorithm>

#include "viewer/panels/thumbnail_list.h"

ThumbnailListModel::ThumbnailListModel(QObject* parent) : QAbstractListModel(parent) {}

int ThumbnailListModel::rowCount(const QModelIndex& parent) const {
    // A flat list: a valid parent has no children.
    return parent.isValid() ? 0 : int(m_pictures.size());
}

QVariant ThumbnailListModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid()) return QVariant();
    const int row = index.row();
    const bool inside = row >= 0 && row < rowCount();
    switch (role) {
        case Qt::DisplayRole: {
            if (!inside) return QVariant();
            const QString& name = m_names.at(row);
            // Example: "sunset_beach.jpg" (16 characters) shows as "sunset_be..."; a name of
            // exactly 10 characters is shown whole.
            if (name.size() > kMaxNameLength) return name.left(kShownNameLength) + QStringLiteral("...");
            return name;
        }
        case Qt::DecorationRole:
            if (!inside) return QIcon(QPixmap());
            // The icon is forced to 180 by 180 pixels whatever the picture's proportions.
            return QIcon(m_pictures[size_t(row)].scaled(kIconSide, kIconSide, Qt::IgnoreAspectRatio,
                                                        Qt::SmoothTransformation));
        case Qt::UserRole:
            return inside ? QVariant(m_pictures[size_t(row)]) : QVariant();
        default:
            return QVariant();
    }
}

bool ThumbnailListModel::removeRows(int row, int count, const QModelIndex& parent) {
    // Example on a 10-row model: row -2 with count 5 removes rows 0 to 2; row 3 with count 0 gives
    // last 2 below first 3 and removes nothing.
    if (parent.isValid() || row >= rowCount() || row + count <= 0) return false;
    const int first = std::max(0, row);
    const int last = std::min(row + count - 1, rowCount() - 1);
    if (last < first) return false;  // a negative count names no row
    beginRemoveRows(parent, first, last);
    // Both containers are cut over the same range inside one begin/end pair, so every remaining
    // row keeps its picture and name together.
    m_pictures.erase(m_pictures.begin() + first, m_pictures.begin() + last + 1);
    m_names.erase(m_names.begin() + first, m_names.begin() + last + 1);
    endRemoveRows();
    return true;
}

void ThumbnailListModel::setFromList(CThumbnailList& list) {
    if (rowCount() > 0) {
        beginRemoveRows(QModelIndex(), 0, rowCount() - 1);
        m_pictures.clear();
        m_names.clear();
        endRemoveRows();
    }
    bool atEnd = false;
    // first resets the list's shared cursor, so this walk always starts at the top of the list.
    for (const CThumbnailInfo* entry = list.first(atEnd); !atEnd; entry = list.next(atEnd)) {
        const int row = rowCount();
        beginInsertRows(QModelIndex(), row, row);
        m_pictures.push_back(QPixmap::fromImage(entry->picture));
        m_names.append(entry->fileName);
        endInsertRows();
    }
}

void ThumbnailListModel::onImageLoaded(const QString& fileName, const QPixmap& picture) {
    const int row = int(m_names.indexOf(fileName));
    // The model keeps only names, so a picture goes to the first row carrying that name.
    if (row < 0) return;
    m_pictures[size_t(row)] = picture;
    const QModelIndex changed = index(row);
    emit dataChanged(changed, changed);
}
