// The main window's side of the manual-corrections and resize/crop panels:
// the connections of both copies of each panel, their re-translation, and
// the slots their signals reach (preview of the manual corrections,
// enhancing on request, the crop check after an edit, the start of the crop
// selection).
#include <QApplication>
#include <QMessageBox>

#include "viewer/driver/enhance.h"
#include "viewer/panels/widget_manual_corrections.h"
#include "viewer/panels/widget_resize_cropping.h"
#include "viewer/shell/zirida_viewer.h"

// Both copies of the manual-corrections panel, left entry first; the callers below use each
// element directly, so both entries must hold a panel of this type.
std::array<CWidgetManualCorrections*, 2> ZiridaViewer::ManCorrPanels() const {
    return {qobject_cast<CWidgetManualCorrections*>(LeftEntry(ManualCorrections)->panel),
            qobject_cast<CWidgetManualCorrections*>(RightEntry(ManualCorrections)->panel)};
}

std::array<CWidgetResizeCropping*, 2> ZiridaViewer::ResizeCropPanels() const {
    return {qobject_cast<CWidgetResizeCropping*>(LeftEntry(ResizeCropping)->panel),
            qobject_cast<CWidgetResizeCropping*>(RightEntry(ResizeCropping)->panel)};
}

// Both copies send each signal to the same slot, so an edit in the left or the right copy has the
// same effect; a second call would connect everything again, and each slot would then run twice
// per signal.
void ZiridaViewer::ConnectCorrectionPanels() {
    for (CWidgetResizeCropping* panel : ResizeCropPanels()) {
        connect(panel, SIGNAL(signalUpdateDisplay()), this, SLOT(on_UpdateDisplay()));
        connect(panel, SIGNAL(signalResizeCroppingItemChanged()), this, SLOT(on_ResizeCroppingItemChanged()));
        connect(panel, SIGNAL(signalSelectCroppingAreaClicked()), this, SLOT(on_SelectCroppingAreaClicked()));
    }
    for (CWidgetManualCorrections* panel : ManCorrPanels()) {
        connect(panel, SIGNAL(signalManCorrChanged()), this, SLOT(on_ManualCorrectionChanged()));
        connect(panel, SIGNAL(signalManCorrEnhance()), this, SLOT(on_ManualCorrectionEnhance()));
    }
}

void ZiridaViewer::RetranslateCorrectionPanels() {
    for (CWidgetResizeCropping* panel : ResizeCropPanels()) panel->retranslate();
    for (CWidgetManualCorrections* panel : ManCorrPanels()) panel->retranslate();
}

void ZiridaViewer::on_ResizeCroppingItemChanged() {
    // The crop rectangle is edited on the original.
    if (showOriginal == 0) on_pButtonShowOriginal_clicked();
    CheckCroppingValues();
}

void ZiridaViewer::on_SelectCroppingAreaClicked() {
    // The first click starts the selection and switches to the original image; further clicks
    // while it is active only refresh the controls.
    if (cropSelectionActive == 0) {
        if (showOriginal == 0) on_pButtonShowOriginal_clicked();
        cropSelectionActive = 1;
    }
    UpdateControls();
}

void ZiridaViewer::on_ManualCorrectionChanged() {
    // imageState reaches 1 once an image has loaded; until then there is nothing to preview, and
    // only the controls are refreshed.
    if (imageState >= 1) {
        QApplication::setOverrideCursor(Qt::WaitCursor);
        QString title, detail, hint, location;
        enhance->EnhanceManCorr(parameterSet, title, detail, hint, location);
        // A non-empty title means the driver has a warning. The wait cursor is lifted while the
        // box is open and set again afterwards, so the single restore after it stays balanced. The
        // preview images are passed on even after a warning.
        if (!title.isEmpty()) {
            QApplication::restoreOverrideCursor();
            ShowMessageBox(QMessageBox::Warning, tr("Manual Correction"), title, {detail, hint});
            QApplication::setOverrideCursor(Qt::WaitCursor);
        }
        QApplication::restoreOverrideCursor();
        SetManCorrResultImages();
    }
    UpdateControls();
}

void ZiridaViewer::on_ManualCorrectionEnhance() {
    // The controls update first, and the enhance is only requested once an image has loaded.
    UpdateControls();
    if (imageState >= 1) on_pButtonEnhance_clicked();
}
