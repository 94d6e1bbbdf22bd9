/*
 * Computes, for each zoom mode, the size of the image label in the scroll area and the display
 * size reported to the user. Fill mode fits the image to one side of the viewport. The 1:1 and
 * factor modes size the label through ScrolledLabel. Fit mode and any unknown mode use the
 * viewport for both sizes.
 */
#include "viewer/shell/image_label_geometry.h"

#include <cmath>

namespace {

int Nearest(double value) { return int(value + 0.5); }

// The label for a display of (w, h) pixels that is scrolled, not scaled.
QSize ScrolledLabel(QSize viewport, int hs, int vs, int w, int h) {
    const int vw = viewport.width();
    const int vh = viewport.height();
    if (vw < w) {
        if (vh < h) return QSize(w, h);
        // Only a horizontal bar is needed here. For example, viewport 800x600, hs 17 and image
        // 1000x500 give 1000x583, since 583 >= 500.
        return QSize(w, vh - hs >= h ? vh - hs : vh);
    }
    if (vh < h) return QSize(vw - vs >= w ? vw - vs : vw, h);
    return viewport;
}

}  // namespace

ImageLabelGeometry ComputeImageLabelGeometry(int zoomMode, QSize viewport, int hs, int vs, QSize image,
                                             double factor) {
    const int vw = viewport.width();
    const int vh = viewport.height();
    const int w = image.width();
    const int h = image.height();
    ImageLabelGeometry result;
    switch (zoomMode) {
        case kZoomFill: {
            if (vw <= 0 || vh <= 0 || w <= 0 || h <= 0) {
                result.label = viewport;
            } else {
                // The ratios are compared in single precision.
                const float rx = float(w) / float(vw);
                const float ry = float(h) / float(vh);
                const double aspect = double(h) / double(w);
                if (rx == ry)
                    result.label = viewport;
                else if (rx > ry)
                    result.label = QSize(Nearest((vh - hs) / aspect), vh - hs);
                else
                    result.label = QSize(vw - vs, Nearest((vw - vs) * aspect));
            }
            result.display = result.label;
            break;
        }
        case kZoomOneToOne:
            result.label = ScrolledLabel(viewport, hs, vs, w, h);
            result.display = image;
            break;
        case kZoomFactor: {
            const int dw = Nearest(w * factor);
            const int dh = Nearest(h * factor);
            result.label = ScrolledLabel(viewport, hs, vs, dw, dh);
            result.display = QSize(dw, dh);
            break;
        }
        // kZoomFit (0) lands here.
        default:
            result.label = viewport;
            result.display = viewport;
            break;
    }
    return result;
}
