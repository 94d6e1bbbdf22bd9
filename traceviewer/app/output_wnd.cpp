// Painting and scrolling of the output window.
#include "output_wnd.h"

#include <QFontDatabase>
#include <QKeyEvent>
#include <QPainter>
#include <QScrollBar>

namespace {

QColor ToColor(uint32_t bgr) {
    // The value keeps red in its low byte and blue in the third: 0x00FF8000 gives red 0, green 128
    // and blue 255.
    return QColor(int(bgr & 0xFF), int((bgr >> 8) & 0xFF), int((bgr >> 16) & 0xFF));
}

}  // namespace

COutputWnd::COutputWnd(COutputBuffer& buffer, QWidget* parent)
    : QAbstractScrollArea(parent), buffer_(buffer) {
    // Columns follow from the character width: the font must be fixed-pitch
    // even where the platform names no fixed font of its own.
    QFont fixed = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    // Only a font that is not fixed-pitch is replaced with a generic monospace one.
    if (!QFontInfo(fixed).fixedPitch()) {
        fixed.setFamily(QStringLiteral("monospace"));
        fixed.setStyleHint(QFont::TypeWriter);
        fixed.setFixedPitch(true);
    }
    setFont(fixed);
    // The vertical bar always shows, so the text width does not change when it appears; lines get
    // no horizontal scrolling.
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // Strong focus lets the window take keyboard focus, so keyPressEvent receives the scrolling
    // keys.
    setFocusPolicy(Qt::StrongFocus);
    connect(verticalScrollBar(), &QScrollBar::valueChanged, this, &COutputWnd::OnScrollValue);
    // The buffer is told that a window shows it; the destructor takes that back.
    buffer_.SetReady(true);
}

COutputWnd::~COutputWnd() { buffer_.SetReady(false); }

void COutputWnd::Refresh() {
    Relayout();
    viewport()->update();
}

void COutputWnd::Relayout() {
    const QFontMetrics metrics(font());
    // Both sizes are at least 1, so the divisions below never divide by zero.
    char_width_ = std::max(metrics.averageCharWidth(), 1);
    line_height_ = std::max(metrics.height() + metrics.leading(), 1);
    // One pixel is kept free at the right: a viewport 801 pixels wide with 8-pixel characters
    // gives 100 columns, and 480 pixels high with 16-pixel lines gives 30 rows.
    buffer_.Layout((viewport()->width() - 1) / char_width_, viewport()->height() / line_height_);
    SyncScrollBar();
}

void COutputWnd::SyncScrollBar() {
    // While true, OnScrollValue ignores the bar's own valueChanged, so setting the bar from the
    // buffer does not scroll the buffer back.
    syncing_ = true;
    QScrollBar* bar = verticalScrollBar();
    bar->setRange(0, buffer_.ScrollRange());
    bar->setPageStep(std::max(buffer_.Rows(), 1));
    bar->setValue(buffer_.ScrollPosition());
    syncing_ = false;
}

void COutputWnd::OnScrollValue(int value) {
    if (syncing_) return;
    if (buffer_.ScrollTo(value)) viewport()->update();
}

void COutputWnd::resizeEvent(QResizeEvent* event) {
    QAbstractScrollArea::resizeEvent(event);
    Refresh();
}

void COutputWnd::paintEvent(QPaintEvent*) {
    // The layout is redone on every paint, so lines added since the last one are fitted to the
    // current size.
    Relayout();
    QPainter painter(viewport());
    const int char_width = char_width_, line_height = line_height_;
    painter.fillRect(viewport()->rect(), ToColor(kBackground));
    painter.setFont(font());
    int y = 0;
    for (const CDisplayLine& line : buffer_.Visible()) {
        const QColor ink = ToColor(line.color);
        auto draw = [&](int from, int to, uint32_t background) {
            if (from >= to) return;
            const QRect box(from * char_width, y, (to - from) * char_width, line_height);
            painter.fillRect(box, ToColor(background));
            painter.setPen(ink);
            painter.drawText(box, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextDontClip,
                             line.text.mid(from, to - from));
        };
        const int length = int(line.text.size());
        // A line with a match is drawn as three runs: with 10 characters and a match from 3 to 6
        // they are 0 to 3, 3 to 6 on the found background, and 6 to 10; empty runs are skipped.
        if (line.found_from >= 0) {
            draw(0, line.found_from, kBackground);
            draw(line.found_from, line.found_to, kFoundBackground);
            draw(line.found_to, length, kBackground);
        } else {
            draw(0, length, kBackground);
        }
        y += line_height;
    }
}

bool COutputWnd::HandleKey(int key) {
    bool moved = false;
    switch (key) {
        case Qt::Key_PageUp:
            moved = buffer_.PageUp();
            break;
        case Qt::Key_PageDown:
            moved = buffer_.PageDown();
            break;
        case Qt::Key_Home:
            moved = buffer_.Home();
            break;
        case Qt::Key_End:
            moved = buffer_.End();
            break;
        case Qt::Key_Up:
            moved = buffer_.LineUp();
            break;
        case Qt::Key_Down:
            moved = buffer_.LineDown();
            break;
        default:
            // Only other keys go to the base class; a handled key returns true even when the
            // buffer did not move.
            return false;
    }
    if (moved) Refresh();
    return true;
}

void COutputWnd::keyPressEvent(QKeyEvent* event) {
    if (!HandleKey(event->key())) QAbstractScrollArea::keyPressEvent(event);
}
