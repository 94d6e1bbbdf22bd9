// The main window's enhancing: versions of the open image, parameter sets,
// the settings written when work is done and the manual-correction previews.
#include <QFile>
#include <QMessageBox>
#include <QString>

#include "viewer/driver/enhance.h"
#include "viewer/driver/parameter_set.h"
#include "viewer/panels/image_label.h"
#include "viewer/panels/widget_manual_corrections.h"
#include "viewer/shell/zirida_viewer.h"

bool ZiridaViewer::EnhanceImage(QString& errMsg) {
    errMsg.clear();
    cropSelectionActive = 0;
    // The slot wraps around with the counter, so once more versions exist than slots, a new
    // version overwrites the slot of an older one.
    const int slot = versionCounter % CEnhance::kVersionSlots;
    const bool batch = processingMode != 0;
    bool waitCursor = false;
    ShowStatus(true, batch, tr("Enhancing Image..."), 0, waitCursor);

    QString title, detail, hint, location;
    // ResizeOn selects the driver path; both paths take the current set and the work set.
    const bool ok = parameterSet.ResizeOn == 0
                        ? enhance->EnhanceNoResize(slot, batch, parameterSet, workParameterSet, title, detail,
                                                   hint, location)
                        : enhance->EnhanceWithResize(slot, batch, parameterSet, workParameterSet, title,
                                                     detail, hint, location);
    // A warning is reported even when the enhance succeeded; errMsg then holds the reported text.
    if (!title.isEmpty())
        errMsg = ReportError(!batch, tr("Enhance Image"), QMessageBox::Warning, title, detail, hint, location,
                             waitCursor);
    if (ok) {
        enhance->BuildResultText(slot, true, parameterSet.WriteResultFiles);
        // In batch mode the display is not refreshed.
        if (!batch) RefreshDisplay(false, slot, waitCursor);
        // shownVersion takes the counter before the increment, so the new version is the one
        // shown; imageState 2 marks an enhanced image.
        shownVersion = versionCounter;
        ++versionCounter;
        imageState = 2;
        showOriginal = 0;
        NoteFacesWithoutEyes(slot);
    }
    if (waitCursor) ShowStatus(false, batch, tr("Done"), 5000, waitCursor);
    if (!batch) ShowLandmarkNotice();
    return ok;
}

// Runs in the batch worker too: it only notes, the GUI thread shows.
void ZiridaViewer::NoteFacesWithoutEyes(int slot) {
    if (enhance->FaceWithoutEyes(slot)) landmarkNoticeDue = true;
}

void ZiridaViewer::ShowLandmarkNotice() {
    // The shown flag is set before the box opens, and nothing here clears it, so the notice
    // appears at most once.
    if (!landmarkNoticeDue || landmarkNoticeShown) return;
    landmarkNoticeShown = true;
    QMessageBox::warning(
        this, tr("ZIRIDA Viewer"),
        tr("The facial landmark network could not be loaded: faces were found, but not their eyes, so "
           "red eyes are not corrected.") +
            QStringLiteral("\n\n") +
            tr("The network's model files belong in the program's data folder; the environment variable "
               "ZIRIDA_DATA_DIR can name another folder."));
}

void ZiridaViewer::ShowVersion(int version) {
    shownVersion = version;
    const int slot = version % CEnhance::kVersionSlots;
    // The version is drawn first, then its parameter file is copied into parameterSet, so the
    // settings and controls show the parameters that version was made with.
    RefreshDisplay(showOriginal == 1, slot, false);
    viewer::CopyParFile(parameterSet, enhance->GetVersionParFile(slot), false);
    UpdateSettingsFromParameterSet();
    UpdateControls();
    imageLabel->update();
    update();
}

bool ZiridaViewer::SetParameterSet(const AV_EnhanceParFile& set, bool parsOnly) {
    // Both the work set and the current set receive the same copy; parsOnly is passed through
    // unchanged, and the result is always true.
    viewer::CopyParFile(workParameterSet, set, parsOnly);
    viewer::CopyParFile(parameterSet, set, parsOnly);
    UpdateSettingsFromParameterSet();
    return true;
}

void ZiridaViewer::ReloadSettings() {
    settings.readSettings();
    ReadLastParameterSet();
}

void ZiridaViewer::SaveSettings() {
    // The window settings are written first. The manual-corrections question may still change
    // parameterSet, so the parameter file is written only after it.
    settings.writeSettings();
    AskSaveManualCorrections(parameterSet, false);
    viewer::WriteParFile(parameterSet, reinterpret_cast<const char16_t*>(lastParFilePath.utf16()), false);
}

// The manual-corrections panels take their previews through these two.
void ZiridaViewer::SetManCorrResultImages() {
    for (CWidgetManualCorrections* panel : ManCorrPanels())
        panel->setModifiedImage(enhance->GetManCorrResultImage());
}

void ZiridaViewer::SetManCorrOriginalImages() {
    for (CWidgetManualCorrections* panel : ManCorrPanels()) panel->setOriginalImage(enhance->GetInputImage());
}
