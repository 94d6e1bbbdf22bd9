// Composing the picture of the main image label: the original or a version,
// scaled to the zoom mode and combined with the original by the display
// mode, with the texts and panels that depend on it.
#include <QPaintEvent>
#include <QResizeEvent>

#include "viewer/shell/zirida_viewer.h"

bool ZiridaViewer::RefreshDisplay(bool, int, bool) { return false; }
void ZiridaViewer::ShowDisplayModeText(bool) {}
void ZiridaViewer::RefreshDisplayIfPending() { refreshPending = false; }
void ZiridaViewer::RedisplayCurrentImage() {}
void ZiridaViewer::SetNavigatorImages(const AV_Image&) {}
void ZiridaViewer::SetNavigatorVisibleRect(const QRect&, const QRect&) {}
void ZiridaViewer::UpdateImage() {}
void ZiridaViewer::DrawFaces(const AV_Image&, AV_Image&, bool) {}
void ZiridaViewer::DrawRedEyes(const AV_Image&, AV_Image&, bool) {}
void ZiridaViewer::MarkCropArea(AV_Image&) {}

void ZiridaViewer::paintEvent(QPaintEvent* event) { QMainWindow::paintEvent(event); }
void ZiridaViewer::resizeEvent(QResizeEvent* event) { QMainWindow::resizeEvent(event); }
