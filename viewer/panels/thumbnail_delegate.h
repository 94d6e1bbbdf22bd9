// Paints one cell of the thumbnail strip: the picture fitted and centred
// above a 20-pixel strip with the file name, highlighted when selected.
#pragma once

#include <QStyledItemDelegate>

class ThumbnailDelegate : public QStyledItemDelegate {
    Q_OBJECT

  public:
    static constexpr int kTextHeight = 20;
    static constexpr int kTextIndent = 5;

    using QStyledItemDelegate::QStyledItemDelegate;

    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override;
};
