// Error reports (a box interactively, a batch text otherwise), the open
// dialogs' filters, the save name of the shown version, the crop checks and
// the question about storing manual corrections.
#include "viewer/shell/zirida_viewer.h"

QString ZiridaViewer::ReportError(bool, const QString&, int, const QString&, const QString&, const QString&,
                                  const QString&, bool) {
    return QString();
}
QString ZiridaViewer::FormatBatchMessage(const QString&, const QString&, const QString&) const {
    return QString();
}
bool ZiridaViewer::BuildImageFileFilter(const QStringList&, QString&) const { return false; }
bool ZiridaViewer::BuildImageListFileFilter(const QStringList&, QString&) const { return false; }
bool ZiridaViewer::BuildSaveFileName(bool, QString&, QString&) { return false; }
void ZiridaViewer::CheckCroppingValues() {}
void ZiridaViewer::ApplyCropRectangle(const QRect&) {}
bool ZiridaViewer::AskSaveManualCorrections(const AV_EnhanceParFile&, bool) { return false; }
