// The label that shows the displayed image in the main view (and the
// previews of the manual corrections). It reports left and right clicks and,
// in selection mode, lets the user draw a new rectangle or move the last one
// with a rubber band.
#pragma once

#include <QLabel>
#include <QPoint>
#include <QRect>
#include <QString>

#include "viewer/driver/display_image.h"
#include "zarada_64.h"

class QRubberBand;

class CImageLabel : public QLabel {
    Q_OBJECT

  public:
    explicit CImageLabel(QWidget* parent = nullptr);
    ~CImageLabel() override;

    void setImage(const AV_Image& img, int alphaMode);
    bool hasImage() const { return m_display.hasImage(); }
    // While on, a left drag selects a rectangle (crop area, red-eye region).
    void setRubberBandMode(bool on) { m_selectionMode = on; }
    bool rubberBandMode() const { return m_selectionMode; }
    void showToolTipText(const QString& text, QPoint globalPosition);

  signals:
    void rubberBandDrawn(QRect rect);
    void rightMouseClickOnImage(QRect rect);
    void leftMouseClickOnImage(QMouseEvent* pEvent);

  protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

  private:
    CDisplayImage m_display;
    bool m_selectionMode = false;
    bool m_moving = false;
    QRubberBand* m_band = nullptr;
    QPoint m_anchor;
    QPoint m_grab;
};
