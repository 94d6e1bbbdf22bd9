/*
 * Breaks wide runs of a message text that contain no space into lines of limited pixel width, and
 * works out how much room a message box gives them. BreakLongWords splits the text at spaces, tabs
 * and newlines and hands each run to BreakWord. BreakWord cuts off lines using FittingLength's
 * binary search, prefers to break after a '/', and cuts middle lines the height cannot hold.
 * MessageTextRoom derives the width and height from the owner's screen and style, and its result
 * is the room callers pass to BreakLongWords.
 */
#include "platform/window/message_text.h"

#include <QApplication>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QScreen>
#include <QStringList>
#include <QStyle>
#include <QWidget>
#include <algorithm>

namespace platform {

namespace {

// The number of characters of `word` from `start` that fit `width`, at
// least one character (two for a surrogate pair).
int FittingLength(const QString& word, int start, const QFontMetrics& metrics, int width) {
    // Binary search for the longest prefix that fits. It starts from one character, so even a
    // single glyph wider than the width still moves the caller forward. The middle rounds up so
    // that low always advances.
    int low = 1;
    int high = word.size() - start;
    while (low < high) {
        const int middle = (low + high + 1) / 2;
        if (metrics.horizontalAdvance(word.mid(start, middle)) <= width)
            low = middle;
        else
            high = middle - 1;
    }
    // A cut between the two halves of a surrogate pair moves back one character. When only the
    // high half was taken, it moves forward so the whole pair is kept.
    if (start + low < word.size() && word.at(start + low).isLowSurrogate()) {
        if (low > 1)
            --low;
        else
            ++low;
    }
    return low;
}

QString BreakWord(const QString& word, const QFontMetrics& metrics, const QSize& room) {
    if (metrics.horizontalAdvance(word) <= room.width()) return word;
    QStringList lines;
    int start = 0;
    while (start < word.size()) {
        if (metrics.horizontalAdvance(word.mid(start)) <= room.width()) {
            lines << word.mid(start);
            break;
        }
        int length = FittingLength(word, start, metrics, room.width());
        // A '/' is used only when it lies in the second half of the fitted piece. For a
        // 40-character fit from 0, a slash at 25 gives a 26-character line, while a slash at 10 is
        // passed over so lines do not get very short.
        const int slash = word.lastIndexOf(QLatin1Char('/'), start + length - 1);
        if (slash >= start + length / 2) length = slash - start + 1;
        lines << word.mid(start, length);
        start += length;
    }
    // At least three lines survive, so head, "..." and tail always fit. For a height of 100 and a
    // line spacing of 16, most is 6: two head lines, "...", then three tail lines.
    const int most = std::max(3, room.height() / std::max(1, metrics.lineSpacing()));
    if (lines.size() > most) {
        const int head = (most - 1) / 2;
        const int tail = most - 1 - head;
        lines = lines.mid(0, head) + QStringList{QStringLiteral("...")} + lines.mid(lines.size() - tail);
    }
    return lines.join(QLatin1Char('\n'));
}

}  // namespace

QString BreakLongWords(const QString& text, const QFontMetrics& metrics, const QSize& room) {
    if (room.width() <= 0) return text;
    QString out;
    QString word;
    for (const QChar c : text) {
        // Each separator is copied unchanged, so repeated spaces produce empty runs, and BreakWord
        // returns an empty run untouched.
        if (c == QLatin1Char(' ') || c == QLatin1Char('\n') || c == QLatin1Char('\t')) {
            out += BreakWord(word, metrics, room);
            out += c;
            word.clear();
        } else {
            word += c;
        }
    }
    // The run after the last separator, or the whole text when it has no separator.
    return out + BreakWord(word, metrics, room);
}

QSize MessageTextRoom(const QWidget* owner) {
    QScreen* screen = owner != nullptr ? owner->screen() : nullptr;
    if (screen == nullptr) screen = QGuiApplication::primaryScreen();
    const QRect available = screen != nullptr ? screen->availableGeometry() : QRect(0, 0, 1024, 768);
    // The box's own rule: its width stays at half the screen, at most 500
    // pixels, while no word of its text is wider; the icon and the margins
    // take their part of it.
    const QStyle* style = owner != nullptr ? owner->style() : QApplication::style();
    const int taken = style->pixelMetric(QStyle::PM_MessageBoxIconSize) +
                      4 * std::max(style->pixelMetric(QStyle::PM_LayoutLeftMargin),
                                   style->pixelMetric(QStyle::PM_LayoutHorizontalSpacing));
    // With a 1280-pixel screen, min(640, 500) leaves 500 before the icon and margins are taken
    // off. The max(1, ...) keeps the width positive, so BreakLongWords still breaks runs.
    return QSize(std::max(1, std::min(available.width() / 2, 500) - taken), available.height() / 2);
}

}  // namespace platform
