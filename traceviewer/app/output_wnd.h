// COutputWnd: the scrolling, custom-painted list of coloured trace lines.
// Its lines, layout and search live in a COutputBuffer owned by the window
// output; the widget paints them in a fixed-pitch font on silver, found
// text on white, and turns the scroll bar and keys into scroll actions.
#pragma once

#include <QAbstractScrollArea>

#include "window/output_buffer.h"

class COutputWnd : public QAbstractScrollArea {
    Q_OBJECT
  public:
    static constexpr uint32_t kBackground = 0xC0C0C0;
    static constexpr uint32_t kFoundBackground = 0xFFFFFF;

    COutputWnd(COutputBuffer& buffer, QWidget* parent);
    ~COutputWnd() override;

    // After lines were added or removed: updates the scroll bar, repaints.
    void Refresh();
    // Page Up, Page Down, Home, End, Up and Down; false for other keys.
    bool HandleKey(int key);

  protected:
    void paintEvent(QPaintEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

  private:
    // Columns and rows from the font and the viewport; the buffer's layout
    // and the scroll bar follow.
    void Relayout();
    void SyncScrollBar();
    void OnScrollValue(int value);

    COutputBuffer& buffer_;
    bool syncing_ = false;
    int char_width_ = 1, line_height_ = 1;
};
