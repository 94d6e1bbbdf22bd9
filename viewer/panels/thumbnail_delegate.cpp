/*
 * Paints one thumbnail cell: the UserRole pixmap is fitted and centred in the area above a
 * kTextHeight strip, and the DisplayRole text sits in that strip. The strip is filled with the
 * highlight colour when the item is selected. save and restore keep pen changes from leaking into
 * other cells.
 */
#include "viewer/panels/thumbnail_delegate.h"

#include <QPainter>
#include <QPixmap>

void ThumbnailDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                              const QModelIndex& index) const {
    painter->save();
    const QString text = index.data(Qt::DisplayRole).toString();
    const QVariant value = index.data(Qt::UserRole);
    // A value that is no pixmap paints only the text.
    const QPixmap picture = value.canConvert<QPixmap>() ? value.value<QPixmap>() : QPixmap();

    const QRect cell = option.rect;
    const QRect pictureArea(cell.x(), cell.y(), cell.width(), cell.height() - kTextHeight);
    const QRect textStrip(cell.x(), cell.y() + cell.height() - kTextHeight, cell.width(), kTextHeight);

    if (!picture.isNull()) {
        // Aspect is kept: a 300x150 picture in a 140x130 area becomes 140x70, drawn 30 pixels
        // down.
        const QPixmap fitted =
            picture.scaled(pictureArea.size(), Qt::KeepAspectRatio, Qt::FastTransformation);
        painter->drawPixmap(pictureArea.x() + (pictureArea.width() - fitted.width()) / 2,
                            pictureArea.y() + (pictureArea.height() - fitted.height()) / 2, fitted);
    }
    if (option.state & QStyle::State_Selected) {
        // The pen is set only for selected cells; others use the painter's pen as it came.
        painter->setPen(option.palette.color(QPalette::HighlightedText));
        painter->fillRect(textStrip, option.palette.highlight());
    }
    painter->drawText(textStrip.adjusted(kTextIndent, 0, 0, 0), Qt::AlignLeft | Qt::AlignVCenter, text);
    painter->restore();
}
