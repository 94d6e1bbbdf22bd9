// Conversion of a rectangle drawn on the image label into a region of the
// image it shows: the label shows the image centred and scaled by a zoom
// factor (display pixels per image pixel).
#pragma once

#include <QRect>
#include <QSize>

#include "zarada_64.h"

namespace viewer {

// Fills the region's centre (RegionCenterX, RegionCenterY), its size
// (RegionWidth, RegionHeight; left as they are for a click of 1 x 1 pixel)
// and its bounds, clamped to the image and ordered, in CropTop, CropLeft,
// CropBottom and CropRight. Other fields stay. False, and the region
// unchanged, when zoom is not positive or the image is empty.
bool MapLabelRectToImage(const QRect& screenRect, const QSize& labelSize, double zoom, int32_t imageWidth,
                         int32_t imageHeight, AV_ProcessOptions& region);

}  // namespace viewer
