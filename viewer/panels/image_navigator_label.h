// The navigator's small picture of the whole image, with a rubber band over
// the part the main view shows. Dragging the band reports its new position
// relative to the picture.
#pragma once

#include <QLabel>
#include <QPoint>
#include <QRect>
#include <QSize>

#include "viewer/driver/display_image.h"
#include "zarada_64.h"

class QRubberBand;

class CImageNavigatorLabel : public QLabel {
    Q_OBJECT

  public:
    explicit CImageNavigatorLabel(QWidget* parent = nullptr);
    ~CImageNavigatorLabel() override;

    // Centres the navigator image in the label; transparency over a
    // checkerboard.
    void setImage(const AV_Image& img);
    // Places the band over visible (a part of whole, in displayed-image
    // pixels); hides it when visible is the whole image.
    void setVisibleRect(QRect visible, QRect whole);

    QRect imageRect() const { return m_imageRect; }
    QRect bandGeometry() const;
    bool bandVisible() const;

  signals:
    void signalRubberBandMoved(QPoint rubberBandPos, QSize imageSize);

  protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

  private:
    QRect m_imageRect;
    QPoint m_bandOrigin;
    QPoint m_lastPosition;
    QPoint m_pressPoint;
    CDisplayImage m_display;
    QRubberBand* m_band;
    bool m_dragging = false;
};
