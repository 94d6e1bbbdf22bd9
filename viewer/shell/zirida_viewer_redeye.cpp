// The main window's interactive red-eye mode: its start with the flash
// question, one marked region at a time and its end as a new version, and
// the conversion of a rectangle on the image label into image pixels.
#include <QRect>
#include <QString>

#include "viewer/shell/zirida_viewer.h"

void ZiridaViewer::GetImageRegion(QRect, AV_ProcessOptions&, const AV_Image*) {}

void ZiridaViewer::StartInteractiveRER() {}

void ZiridaViewer::DoInteractiveRER(QRect, int) {}

void ZiridaViewer::EndInteractiveRER() {}

void ZiridaViewer::SetRERButtonText(bool) {}

void ZiridaViewer::ReportRerError(const QString&, const QString&, const QString&) {}
