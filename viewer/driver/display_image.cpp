#include "viewer/driver/display_image.h"

#include <QPainter>

void CDisplayImage::setImage(const AV_Image&, int) { clear(); }

void CDisplayImage::paint(QPainter*, const QRect&) const {}

void CDisplayImage::clear() {
    m_image.reset();
    m_width = 0;
    m_height = 0;
}
