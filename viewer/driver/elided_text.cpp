/*
 * Shortens a label's text in the middle to fit the label's width.
 */
#include "viewer/driver/elided_text.h"

#include <QLabel>

QString ElidedInTheMiddle(const QLabel& label, const QString& text) {
    return label.fontMetrics().elidedText(text, Qt::ElideMiddle, label.contentsRect().width());
}
