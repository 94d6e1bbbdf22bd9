/*
 * Shows the navigator image centred in the label, with a rubber band over the part the main view
 * shows. setVisibleRect places the band from the visible part's ratios to the whole. A left press
 * inside the shown band starts a drag. Each move keeps the band inside the image rectangle and
 * emits its top-left relative to that rectangle together with the rectangle's size. m_imageRect,
 * set by setImage, is the frame that both directions share.
 */
#include "viewer/panels/image_navigator_label.h"

#include <QMouseEvent>
#include <QPainter>
#include <QRubberBand>
#include <algorithm>
#include <cmath>

CImageNavigatorLabel::CImageNavigatorLabel(QWidget* parent)
    : QLabel(parent), m_band(new QRubberBand(QRubberBand::Rectangle, this)) {
    m_band->hide();
}

CImageNavigatorLabel::~CImageNavigatorLabel() { m_display.clear(); }

QRect CImageNavigatorLabel::bandGeometry() const { return m_band->geometry(); }

bool CImageNavigatorLabel::bandVisible() const { return m_band->isVisibleTo(this); }

void CImageNavigatorLabel::setImage(const AV_Image& img) {
    // Integer centring: a 150x100 image in a 200x160 label gets its top-left at (25,30).
    m_imageRect = QRect((width() - img.Width) / 2, (height() - img.Height) / 2, img.Width, img.Height);
    m_display.setImage(img, 0);
    update();
}

void CImageNavigatorLabel::setVisibleRect(QRect visible, QRect whole) {
    // Hides the band when all of the image is visible, and when whole has no area, which would
    // divide by zero below.
    if (visible == whole || whole.width() <= 0 || whole.height() <= 0) {
        m_band->hide();
        return;
    }
    // Ratios in single precision, as the band's position is reported back
    // through the same ratios.
    const float fx = float(visible.x()) / float(whole.width());
    const float fy = float(visible.y()) / float(whole.height());
    const float fw = float(visible.width()) / float(whole.width());
    const float fh = float(visible.height()) / float(whole.height());
    const float w = float(m_imageRect.width());
    const float h = float(m_imageRect.height());
    // Position is truncated and size rounded: x 250 and width 333 of a 1000-wide whole, on a
    // 150-wide picture, give x 37 and width 50.
    m_band->setGeometry(int(std::trunc(w * fx)) + m_imageRect.left(),
                        int(std::trunc(h * fy)) + m_imageRect.top(), int(std::trunc(w * fw + 0.5f)),
                        int(std::trunc(h * fh + 0.5f)));
    m_band->show();
}

void CImageNavigatorLabel::mousePressEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) {
        m_dragging = false;
        return;
    }
    m_pressPoint = event->pos();
    // A hidden band cannot be grabbed; a press elsewhere only cancels the drag.
    if (m_band->isVisibleTo(this) && m_band->geometry().contains(m_pressPoint)) {
        m_bandOrigin = m_band->pos();
        m_dragging = true;
    } else {
        m_dragging = false;
    }
}

void CImageNavigatorLabel::mouseMoveEvent(QMouseEvent* event) {
    if (!m_dragging) return;
    int x = event->pos().x() + m_bandOrigin.x() - m_pressPoint.x();
    int y = event->pos().y() + m_bandOrigin.y() - m_pressPoint.y();
    x = std::max(x, m_imageRect.left());
    y = std::max(y, m_imageRect.top());
    // The right and bottom limits come after the left and top ones, so they decide when the band
    // is larger than the picture.
    if (x + m_band->width() > m_imageRect.left() + m_imageRect.width())
        x = m_imageRect.left() + m_imageRect.width() - m_band->width();
    if (y + m_band->height() > m_imageRect.top() + m_imageRect.height())
        y = m_imageRect.top() + m_imageRect.height() - m_band->height();
    const QPoint relative(x - m_imageRect.left(), y - m_imageRect.top());
    // Pointer moves that leave the band on the same pixel emit nothing.
    if (relative == m_lastPosition) return;
    m_band->move(x, y);
    m_lastPosition = relative;
    emit signalRubberBandMoved(relative, m_imageRect.size());
}

void CImageNavigatorLabel::mouseReleaseEvent(QMouseEvent* event) {
    // Only the left release ends a drag; other buttons already cancelled it on press.
    if (event->button() == Qt::LeftButton) m_dragging = false;
}

void CImageNavigatorLabel::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    m_display.paint(&painter, rect());
}
