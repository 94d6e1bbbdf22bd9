// Size of the image label in the main view's scroll area for a zoom mode,
// and the display size reported to the user. Pure arithmetic over the
// viewport and scroll-bar sizes, so the rules are testable without widgets.
#pragma once

#include <QSize>

// Zoom modes of the main view.
enum ZoomMode : int { kZoomFit = 0, kZoomFill = 1, kZoomOneToOne = 2, kZoomFactor = 3 };

struct ImageLabelGeometry {
    QSize label;
    QSize display;
};

// viewport: the scroll area's maximum viewport size; horizontalBarHeight
// and verticalBarWidth: its scroll bars' sizes; image: the image size;
// factor: the zoom factor of mode 3. In the 1:1 and factor modes the label
// never is smaller than the viewport, and gives room for a scroll bar only
// in a direction in which the image is larger.
ImageLabelGeometry ComputeImageLabelGeometry(int zoomMode, QSize viewport, int horizontalBarHeight,
                                             int verticalBarWidth, QSize image, double factor);
