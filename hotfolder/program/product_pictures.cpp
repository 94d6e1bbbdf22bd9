/*
 * Paints each picture into a pixmap of the requested size. An empty size gives a 1x1 pixmap. The
 * product picture is a vertical gradient with centred bold text, and the icon reuses it.
 */
#include "hotfolder/program/product_pictures.h"

#include <QFont>
#include <QLinearGradient>
#include <QPainter>

QPixmap ProductPicture(const QSize& size) {
    QPixmap pixmap(size.isEmpty() ? QSize(1, 1) : size);
    QPainter painter(&pixmap);
    QLinearGradient gradient(0, 0, 0, pixmap.height());
    gradient.setColorAt(0, QColor(0x20, 0x50, 0x90));
    gradient.setColorAt(1, QColor(0x90, 0xc0, 0xe8));
    painter.fillRect(pixmap.rect(), gradient);
    QFont font = painter.font();
    font.setBold(true);
    // The text's pixel height is a sixth of the picture's height but at least 8, so the 32-pixel
    // icon uses max(8, 5) = 8.
    font.setPixelSize(qMax(8, pixmap.height() / 6));
    painter.setFont(font);
    painter.setPen(Qt::white);
    painter.drawText(pixmap.rect(), Qt::AlignCenter, QStringLiteral("ZIRIDA\nSorvane"));
    return pixmap;
}

QPixmap StatusPicture(WorkStatus status, const QSize& size) {
    QPixmap pixmap(size.isEmpty() ? QSize(1, 1) : size);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    // The colours are indexed by WorkStatus in declaration order, one per status, so a new status
    // needs a colour here.
    const QColor colours[] = {QColor(0x90, 0x90, 0x90), QColor(0x20, 0xa0, 0x40), QColor(0xe0, 0x90, 0x20),
                              QColor(0xd0, 0x30, 0x20)};
    painter.setBrush(colours[static_cast<int>(status)]);
    painter.setPen(Qt::NoPen);
    // The circle's side is the smaller dimension minus 4, and the circle is centred; a 20x16
    // pixmap gets a 12-pixel circle at (4, 2).
    const int side = qMin(pixmap.width(), pixmap.height()) - 4;
    painter.drawEllipse(QRect((pixmap.width() - side) / 2, (pixmap.height() - side) / 2, side, side));
    return pixmap;
}

// The icon is the product picture drawn at 32x32.
QIcon ProgramIcon() { return QIcon(ProductPicture(QSize(32, 32))); }
