// The main window's side of the thumbnail strip: a chosen thumbnail opens
// its file unless it is the open one.
#include "viewer/driver/enhance.h"
#include "viewer/panels/widget_image_thumbnails.h"
#include "viewer/shell/zirida_viewer.h"

void ZiridaViewer::ConnectThumbnails() {
    connect(thumbnails, SIGNAL(signalOpenImage(QString)), this, SLOT(on_ImageThumbnailsOpenImage(QString)));
}

void ZiridaViewer::on_ImageThumbnailsOpenImage(QString rImageFilename) {
    // While a batch runs, the worker alone opens images; the strip then
    // shows the batch list, and selecting its first row must not start a
    // second open beside the worker's.
    if (processingMode == 2) return;
    if (openingImage) return;
    if (enhance->ShowImageInDirectory(rImageFilename) < 0 || rImageFilename == currentImageFile) return;
    QString errMsg;
    OpenImage(rImageFilename, errMsg);
}
