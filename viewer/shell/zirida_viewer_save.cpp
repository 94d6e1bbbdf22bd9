// Saving the shown version next to the original (or where the save options
// say), interactively through the save dialog or for the batch worker.
#include "viewer/shell/zirida_viewer.h"

bool ZiridaViewer::SaveImage(QString&) { return false; }
bool ZiridaViewer::SelectSaveFileName(const QString&, const QString&, const QString&, const QString&,
                                      QString&) {
    return false;
}
void ZiridaViewer::GetSaveFileFilter(const QString&, QString&) const {}
void ZiridaViewer::on_pButtonSave_clicked() {}
void ZiridaViewer::on_actionSave_Image_triggered() {}
