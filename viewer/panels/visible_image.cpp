/*
 * Works out which part of the scroll area's displayed image is in view and keeps a relative
 * centre, 0 to 1 per axis, across zoom changes. With m_keepCenter false, getVisibleRect records
 * the centre of the current view. With it true, it scrolls the bars so the stored centre is back
 * in the middle. scrollToNavigatorPosition turns navigator coordinates into scroll-bar values and
 * updates the stored centre to match.
 */
#include "viewer/panels/visible_image.h"

#include <QScrollArea>
#include <QScrollBar>
#include <algorithm>
#include <cmath>

namespace {

// A bar whose range is 0 to 0 cannot scroll, so that axis of the image fits the viewport.
bool HasRange(const QScrollBar* bar) { return !(bar->minimum() == 0 && bar->maximum() == 0); }

// Start of a view of `extent` pixels centred on `center` (relative) within
// `total` pixels, kept inside the image.
int CenteredStart(int total, int extent, double center) {
    // Example: total 1000, extent 300, centre 0.5 gives trunc(500 - 150 + 0.5) = 350; centre 0.95
    // gives 800, which runs past the end and is pulled back to 700; an extent larger than the
    // total gives a negative start, raised to 0.
    int start = int(std::trunc(total * center - extent * 0.5 + 0.5));
    if (start + extent > total) start = total - extent;
    return std::max(0, start);
}

}  // namespace

CVisibleImage::CVisibleImage(QObject* parent, QScrollArea* area) : QObject(parent), m_area(area) {}

void CVisibleImage::setImageSize(int width, int height) { m_imageSize = QSize(width, height); }

bool CVisibleImage::getVisibleRect(QRect& visible, QRect& whole) {
    const int width = m_imageSize.width();
    const int height = m_imageSize.height();
    whole = QRect(0, 0, width, height);
    if (m_area == nullptr) return false;

    QScrollBar* hbar = m_area->horizontalScrollBar();
    QScrollBar* vbar = m_area->verticalScrollBar();
    const QSize viewport = m_area->viewport()->size();
    const bool hrange = HasRange(hbar);
    const bool vrange = HasRange(vbar);
    int x = hrange ? hbar->value() : 0;
    // Without a range the whole axis is in view, so its extent is the image size rather than the
    // viewport.
    int w = hrange ? viewport.width() : width;
    int y = vrange ? vbar->value() : 0;
    int h = vrange ? viewport.height() : height;
    visible = QRect(x, y, w, h);

    if (!m_keepCenter) {
        // Example: x 200, w 400, width 1000 gives (200 + 200) / 1000 = 0.4; an axis without range
        // is centred at 0.5.
        m_centerX = (hrange && width != 0) ? double(x + w / 2) / width : 0.5;
        m_centerY = (vrange && height != 0) ? double(y + h / 2) / height : 0.5;
        return true;
    }
    // When the axis fits, w equals width and the bar is left alone.
    if (width != w) {
        x = CenteredStart(width, w, m_centerX);
        hbar->setValue(x);
    }
    if (height != h) {
        y = CenteredStart(height, h, m_centerY);
        vbar->setValue(y);
    }
    visible = QRect(x, y, w, h);
    return true;
}

bool CVisibleImage::scrollToNavigatorPosition(QPoint position, QSize navigatorImageSize) {
    const int width = m_imageSize.width();
    const int height = m_imageSize.height();
    if (navigatorImageSize.width() <= 0 || navigatorImageSize.height() <= 0 || m_area == nullptr) return true;
    // Ratio and product in single precision, rounding in double precision.
    const float fx = float(width) * (float(position.x()) / float(navigatorImageSize.width()));
    const float fy = float(height) * (float(position.y()) / float(navigatorImageSize.height()));
    // Example: width 2000, navigator width 200, x 50 gives 2000 × 0.25 = 500.
    const int x = int(std::trunc(double(fx) + 0.5));
    const int y = int(std::trunc(double(fy) + 0.5));
    m_area->horizontalScrollBar()->setValue(x);
    m_area->verticalScrollBar()->setValue(y);
    const QSize viewport = m_area->viewport()->size();
    // The stored centre follows the new position: with a viewport 400 wide, (500 + 200) / 2000 =
    // 0.35.
    if (width != 0) m_centerX = double(x + viewport.width() / 2) / width;
    if (height != 0) m_centerY = double(y + viewport.height() / 2) / height;
    return true;
}

bool CVisibleImage::refreshScrollBars() {
    if (m_area == nullptr) return true;
    for (QScrollBar* bar : {m_area->horizontalScrollBar(), m_area->verticalScrollBar()}) {
        const int value = bar->value();
        // The two calls must stay in this order so that each bar ends on its original value.
        bar->setValue(value - 1);
        bar->setValue(value);
    }
    return true;
}
