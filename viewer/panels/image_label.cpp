/*
 * Draws the image through the display member and turns mouse presses into signals: a right press
 * reports the label's whole rectangle, a left press outside selection mode forwards the event, and
 * in selection mode a left press starts a rubber band or grabs the last one. Moves then reshape or
 * drag the band, and the left release hides it and reports the final rectangle. The band is
 * created on the first selection press and kept while hidden, so its geometry remembers the last
 * selection.
 */
#include "viewer/panels/image_label.h"

#include <QMouseEvent>
#include <QPainter>
#include <QRubberBand>
#include <QToolTip>

CImageLabel::CImageLabel(QWidget* parent) : QLabel(parent) {}

CImageLabel::~CImageLabel() { m_display.clear(); }

void CImageLabel::setImage(const AV_Image& img, int alphaMode) {
    m_display.setImage(img, alphaMode);
    update();
}

void CImageLabel::showToolTipText(const QString& text, QPoint globalPosition) {
    QToolTip::showText(globalPosition, text, this);
}

void CImageLabel::mousePressEvent(QMouseEvent* event) {
    if (event->button() == Qt::RightButton) {
        // The rectangle is the label's own area, not a selection.
        emit rightMouseClickOnImage(QRect(0, 0, width(), height()));
        return;
    }
    if (event->button() != Qt::LeftButton) return;
    if (!m_selectionMode) {
        emit leftMouseClickOnImage(event);
        return;
    }
    if (m_band == nullptr)
        m_band = new QRubberBand(QRubberBand::Rectangle, this);
    else
        m_band->hide();
    // A press on the last selection (kept while hidden) moves it.
    const QRect last = m_band->geometry();
    const QPoint press = event->pos();
    // A press that was released without dragging leaves an invalid geometry, so the next press
    // starts a new rectangle instead of grabbing it.
    if (last.isValid() && last.contains(press)) {
        m_moving = true;
        m_anchor = last.topLeft();
        m_grab = press;
    } else {
        m_moving = false;
        m_anchor = press;
        m_band->setGeometry(QRect(m_anchor, QSize()));
    }
    m_band->show();
}

void CImageLabel::mouseMoveEvent(QMouseEvent* event) {
    if (m_band == nullptr) return;
    // Keeps the grab offset: with top-left (30,30) grabbed at (50,40), the pointer at (60,45) puts
    // the top-left at (40,35).
    if (m_moving)
        m_band->move(event->pos() + m_anchor - m_grab);
    else
        m_band->setGeometry(QRect(m_anchor, event->pos()).normalized());
}

void CImageLabel::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) return;
    if (m_band != nullptr) m_band->hide();
    if (!m_selectionMode) return;
    // A drawn rectangle is rebuilt from the anchor and the release point, normalised so that a
    // drag up and to the left still has a positive size.
    if (m_moving && m_band != nullptr)
        emit rubberBandDrawn(m_band->geometry());
    else
        emit rubberBandDrawn(QRect(m_anchor, event->pos()).normalized());
}

void CImageLabel::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    m_display.paint(&painter, rect());
}
