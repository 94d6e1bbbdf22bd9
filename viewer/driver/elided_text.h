// A text shown in a label too narrow for it: the start and the end stay, the
// middle gives way to an ellipsis (for paths, whose folder and file name
// both matter).
#pragma once

#include <QString>

class QLabel;

// text as it fits the label's contents width in the label's font; the text
// itself when it fits.
QString ElidedInTheMiddle(const QLabel& label, const QString& text);
