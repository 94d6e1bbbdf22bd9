/*
 * Measures the dialog font once so that X and Y can turn dialog units into pixels.
 */
#include "hotfolder/program/dialog_units.h"

#include <QFontMetrics>

DialogUnits::DialogUnits(const QFont& font) {
    const QFontMetrics metrics(font);
    // The average width of the Latin letters, rounded.
    const QString letters = QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz");
    // The advance of the 52 letters divided by 26 is twice their average; adding 1 and halving
    // rounds it, so 520 pixels gives (20 + 1) / 2 = 10.
    averageWidth_ = (metrics.horizontalAdvance(letters) / 26 + 1) / 2;
    // The width and height are kept at least 1 so that X and Y never collapse to zero.
    if (averageWidth_ < 1) averageWidth_ = 1;
    height_ = metrics.height() > 0 ? metrics.height() : 1;
}
