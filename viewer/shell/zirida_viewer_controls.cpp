// The main window's control state: buttons, actions and captions brought in
// line with the window's state, the texts its panels share, the position
// texts, the wait cursor and the status line.
#include <QApplication>
#include <QPushButton>
#include <QStatusBar>
#include <algorithm>

#include "viewer/driver/enhance.h"
#include "viewer/panels/image_label.h"
#include "viewer/panels/one_line_label.h"
#include "viewer/panels/widget_display_mode.h"
#include "viewer/panels/widget_enhancement_parameters.h"
#include "viewer/panels/widget_enhancement_results.h"
#include "viewer/panels/widget_image_navigator.h"
#include "viewer/panels/widget_manual_corrections.h"
#include "viewer/panels/widget_original_image_info.h"
#include "viewer/panels/widget_process_info.h"
#include "viewer/panels/widget_resize_cropping.h"
#include "viewer/shell/zirida_viewer.h"

void ZiridaViewer::UpdateControls() {
    const bool single = processingMode == 0;
    const bool running = processingMode == 2;
    const bool cropping = settings.resizeCroppingState.cropping != 0;
    const bool rer = rerActive != 0;
    const bool original = showOriginal != 0;

    enhancementParameters->updateControls(parameterSet);
    UpdateResizeCropPanels();
    UpdateDisplayModePanels();
    UpdateNavigatorPanels();
    UpdateManCorrPanels();

    ui.pGroupBoxSelectImages->setEnabled(single);
    ui.pGroupBoxDisplay->setEnabled(single);

    for (QAction* action :
         {ui.actionOpen_Image, ui.actionAbout, ui.actionOpenZiridaHomepage, ui.actionSendSupportEmail,
          ui.actionEnglish, ui.actionGerman, ui.actionFrench, ui.actionSpanish})
        action->setEnabled(!running);
    ui.actionSettings->setEnabled(processingMode == 0 || processingMode == 1);
    ui.actionBatch_Processing->setEnabled(
        (settings.batchProcessing.supportBatchProcMode && single && !cropping && !rer) ||
        processingMode == 1);
    ui.actionSingle_Image_Processing->setEnabled(!running);

    ui.pButtonOpenImage->setEnabled(single);
    ui.pButtonNextImage->setEnabled(single && imageState > 0 && dirIndex < dirCount - 1);
    ui.pButtonPreviousImage->setEnabled(single && imageState > 0 && dirIndex > 0);
    ShowDirectoryPosition(dirIndex, dirCount);

    const bool canEnhance = enhancementAvailable && single && !rer && imageState > 0;
    ui.pButtonEnhance->setEnabled(canEnhance);
    ui.actionEnhance_Image->setEnabled(canEnhance);
    const bool canSave = enhancementAvailable && single && !rer && imageState == 2 && !original;
    ui.pButtonSave->setEnabled(canSave);
    ui.actionSave_Image->setEnabled(canSave);
    ui.actionLoad_Enhancement_Parameter_Set->setEnabled(single);
    ui.actionSave_Enhancement_Parameter_Set->setEnabled(single);

    ui.pButtonShowOriginal->setEnabled(enhancementAvailable && imageState > 1);
    SetShowOriginalButtonText(original);

    previousVersionAvailable = shownVersion > 0 && shownVersion > versionCounter - 8;
    ui.pButtonShowPrevious->setEnabled(enhancementAvailable && previousVersionAvailable && !original);
    nextVersionAvailable = shownVersion < versionCounter - 1;
    ui.pButtonShowNext->setEnabled(nextVersionAvailable && !original);
    // In the red-eye mode the version being corrected is shown and counts
    // as the newest, though it is numbered only when the mode ends.
    ShowVersionPosition(shownVersion, rer ? versionCounter + 1 : versionCounter);

    ui.pButtonBatchProcessing->setEnabled(enhancementAvailable && !rer && !cropping);
    ui.pButtonBatchProcessing->setText(running ? tr("Stop Batch") : tr("Select Images......"));
    ui.pButtonInteractiveRER->setEnabled(enhancementAvailable && single && imageState > 0);
    ui.pButtonInteractiveRER->setText(rer ? tr("Stop RER") : tr("Start RER"));

    imageLabel->setRubberBandMode(cropSelectionActive != 0 || rer);
    // A running batch saves with the options it started with; the worker
    // reads them while this runs on the GUI thread.
    if (!running) enhance->SetSaveOptions(parameterSet);
}

// Each refresher calls updateControls on the left and the right copy of its
// panel.
void ZiridaViewer::UpdateDisplayModePanels() {
    ForEachDisplayModePanel([](CWidgetDisplayMode& panel) { panel.updateControls(); });
}
void ZiridaViewer::UpdateNavigatorPanels() {
    ForEachNavigatorPanel([](CWidgetImageNavigator& panel) { panel.updateControls(); });
}
void ZiridaViewer::UpdateManCorrPanels() {
    for (CWidgetManualCorrections* panel : ManCorrPanels()) panel->updateControls();
}
void ZiridaViewer::UpdateResizeCropPanels() {
    for (CWidgetResizeCropping* panel : ResizeCropPanels()) panel->updateControls();
}

void ZiridaViewer::ShowDirectoryPosition(int index, int count) {
    ui.pLabelImageOfImage->setText(count > 0 ? QStringLiteral("%1/%2").arg(index + 1).arg(count)
                                             : QStringLiteral("0/0"));
}

void ZiridaViewer::ShowVersionPosition(int shown, int count) {
    ui.pLabelEnhancedImageOfImage->setText(count > 0 ? QStringLiteral("%1/%2").arg(shown + 1).arg(count)
                                                     : QStringLiteral("0/0"));
}

void ZiridaViewer::SetShowOriginalButtonText(bool originalShown) {
    QPushButton* button = ui.pButtonShowOriginal;
    // At least the form's width, and wide enough for either caption in the
    // current language, so that switching never cuts or resizes it.
    int width = 0;
    for (const QString& caption : {tr("Show Enhanced"), tr("Show Original")}) {
        button->setText(caption);
        width = std::max(width, button->sizeHint().width());
    }
    button->setMaximumWidth(std::max(width, button->minimumWidth()));
    button->setMinimumWidth(button->maximumWidth());
    button->setText(originalShown ? tr("Show Enhanced") : tr("Show Original"));
}

// Each text goes to the form's label and to both copies of its panel.
void ZiridaViewer::SetEnhanceResultText(const QString& text) {
    ui.pLabelImageEnhanceResults->setText(text);
    ForEachEnhancementResultsPanel([&](CWidgetEnhancementResults& panel) { panel.setEnhanceResults(text); });
}
void ZiridaViewer::SetColorInfoText(const QString& text) {
    profileLine->setText(text);
    ForEachOriginalInfoPanel([&](CWidgetOriginalImageInfo& panel) { panel.setProfileInfo(text); });
}
void ZiridaViewer::SetProcessInfoText(const QString& text) {
    ForEachProcessInfoPanel([&](CWidgetProcessInfo& panel) { panel.setProcessInfo(text); });
}

void ZiridaViewer::SetWaitCursor(bool set) {
    if (set) QApplication::setOverrideCursor(Qt::WaitCursor);
}

void ZiridaViewer::RestoreCursor(bool restore) {
    if (restore) QApplication::restoreOverrideCursor();
}

void ZiridaViewer::ShowStatus(bool wait, bool quiet, const QString& text, int timeout, bool& waitCursor) {
    if (quiet) return;
    if (wait && !waitCursor) {
        SetWaitCursor(true);
        waitCursor = true;
    } else if (!wait && waitCursor) {
        RestoreCursor(true);
        waitCursor = false;
    }
    statusBar()->showMessage(text, timeout);
    // The work that follows runs on this thread: its text is painted now,
    // beside the wait cursor, not once the work is over.
    if (wait) statusBar()->repaint();
}
