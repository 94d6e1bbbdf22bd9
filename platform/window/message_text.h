// Texts for message boxes that name files: a long path has no space to
// wrap at, and a box would either grow wider than the screen or cut the
// path (and what follows it) off at its edge. Such runs are broken into
// lines the box can show, and a run too long for the screen loses lines in
// its middle, so that what follows it stays in view.
#pragma once

#include <QSize>
#include <QString>

class QFontMetrics;
class QWidget;

namespace platform {

// `text` with every run of characters without a space or line break that is
// wider than `room`'s width in pixels broken into lines of at most that
// width: after the last '/' that keeps the line within the width when there
// is one in its second half, else after the last character that fits
// (never inside a surrogate pair, at least one character a line). A run
// that takes more lines than `room`'s height holds keeps its first and
// last lines with a line of "..." between them. Everything else is left as
// it is.
QString BreakLongWords(const QString& text, const QFontMetrics& metrics, const QSize& room);

// The room a message box over `owner` has for one name: the width its text
// gets without the box growing (half the available width of the owner's
// screen, at most 500 pixels, less the icon and margins), and half the
// available height.
QSize MessageTextRoom(const QWidget* owner);

}  // namespace platform
