// Which part of the displayed (zoomed) image the main view's scroll area
// shows. Keeps the relative centre of the view so that a zoom change keeps
// the same spot in the middle, and turns a position of the navigator's
// rubber band into scroll-bar positions. GUI thread only.
#pragma once

#include <QObject>
#include <QPoint>
#include <QRect>
#include <QSize>

class QScrollArea;

class CVisibleImage : public QObject {
  public:
    // The area is not owned and may be null.
    CVisibleImage(QObject* parent, QScrollArea* area);

    void setImageSize(int width, int height);
    // True: the next getVisibleRect moves the view to the stored centre.
    // False: it stores the centre of the current view.
    void setKeepCenter(bool keep) { m_keepCenter = keep; }

    // whole is the displayed image's rectangle; visible its part in view.
    // False (visible untouched) without a scroll area.
    bool getVisibleRect(QRect& visible, QRect& whole);
    // Scrolls to the spot the navigator band's top-left corner marks on a
    // navigator image of navigatorImageSize. Always true.
    bool scrollToNavigatorPosition(QPoint position, QSize navigatorImageSize);
    // Sets both scroll bars off and back to their value, so that their
    // change notifications fire with the current values. Always true.
    bool refreshScrollBars();

    double centerX() const { return m_centerX; }
    double centerY() const { return m_centerY; }
    void setCenter(double x, double y) {
        m_centerX = x;
        m_centerY = y;
    }

  private:
    QSize m_imageSize;
    QScrollArea* m_area;
    bool m_keepCenter = true;
    double m_centerX = 0.5;
    double m_centerY = 0.5;
};
