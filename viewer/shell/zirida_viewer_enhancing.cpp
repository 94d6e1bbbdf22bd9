// The main window's enhancing: versions of the open image, parameter sets,
// the settings written when work is done and the manual-correction previews.
#include <QString>

#include "viewer/shell/zirida_viewer.h"

bool ZiridaViewer::EnhanceImage(QString& errMsg) {
    errMsg.clear();
    return false;
}

void ZiridaViewer::ShowVersion(int version) { shownVersion = version; }

bool ZiridaViewer::SetParameterSet(const AV_EnhanceParFile&, bool) { return true; }

void ZiridaViewer::ReloadSettings() {}

void ZiridaViewer::SaveSettings() {}

void ZiridaViewer::SetManCorrResultImages() {}

void ZiridaViewer::SetManCorrOriginalImages() {}
