// Opening an image: the open flow behind the dialog, drag and drop and the
// folder steps, the load step the batch worker shares, and the texts that
// describe the opened image.
#include <QDragEnterEvent>
#include <QDropEvent>

#include "viewer/shell/zirida_viewer.h"

bool ZiridaViewer::OpenImage(const QString&, QString&) { return false; }
bool ZiridaViewer::LoadImage(const QString&, bool, QString&, bool&, bool&, QString&) { return false; }
bool ZiridaViewer::ShowOpenedImage(const QString&, bool, const QString&, bool, bool&, QString&) {
    return false;
}
bool ZiridaViewer::UpdateImageDirectory(const QString&, bool, bool&, QString&) { return false; }
void ZiridaViewer::AskKeepManualCorrections(bool) {}
void ZiridaViewer::ResetCropArea() {}
void ZiridaViewer::ShowImageInfo(const AV_Image&) {}
void ZiridaViewer::ShowImageSize(double, uint32_t, uint32_t) {}
bool ZiridaViewer::SelectImageFile(const QString&, const QStringList&, QString&, QString&) { return false; }
bool ZiridaViewer::IsSupportedImageFile(const QStringList&, const QString&) const { return false; }

void ZiridaViewer::dragEnterEvent(QDragEnterEvent*) {}
void ZiridaViewer::dropEvent(QDropEvent*) {}
void ZiridaViewer::on_pButtonOpenImage_clicked() {}
void ZiridaViewer::on_pButtonNextImage_clicked() {}
void ZiridaViewer::on_pButtonPreviousImage_clicked() {}
void ZiridaViewer::on_actionOpen_Image_triggered() {}
