// Screen rectangle of the image label to image pixels.
#include "viewer/shell/image_region.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace viewer {

bool MapLabelRectToImage(const QRect& screenRect, const QSize& labelSize, double zoom, int32_t imageWidth,
                         int32_t imageHeight, AV_ProcessOptions& region) {
    // Nothing has been displayed yet (or the image holds no pixels): there
    // is no scale to divide by.
    if (!(zoom > 0.0) || imageWidth <= 0 || imageHeight <= 0) return false;
    const QRect label(QPoint(0, 0), labelSize);
    const int dx = screenRect.center().x() - label.center().x();
    const int dy = screenRect.center().y() - label.center().y();
    // Rounded to the nearest pixel on both sides of the centre; truncating
    // v + 0.5 would move every point left of or above it by one pixel.
    region.RegionCenterX = imageWidth / 2 + int(std::floor(dx / zoom + 0.5));
    region.RegionCenterY = imageHeight / 2 + int(std::floor(dy / zoom + 0.5));

    const int w = std::abs(screenRect.width());
    const int h = std::abs(screenRect.height());
    if (w * h > 1) {
        region.RegionWidth = int(w / zoom + 0.5);
        region.RegionHeight = int(h / zoom + 0.5);
    }

    // The bounds are truncated toward the centre.
    int top = imageHeight / 2 + int((dy - h / 2.0) / zoom);
    int bottom = imageHeight / 2 + int((dy + h / 2.0) / zoom);
    int left = imageWidth / 2 + int((dx - w / 2.0) / zoom);
    int right = imageWidth / 2 + int((dx + w / 2.0) / zoom);
    top = std::clamp(top, 0, imageHeight - 1);
    bottom = std::clamp(bottom, 0, imageHeight - 1);
    left = std::clamp(left, 0, imageWidth - 1);
    right = std::clamp(right, 0, imageWidth - 1);
    if (top > bottom) std::swap(top, bottom);
    if (left > right) std::swap(left, right);
    region.CropTop = top;
    region.CropBottom = bottom;
    region.CropLeft = left;
    region.CropRight = right;
    return true;
}

}  // namespace viewer
