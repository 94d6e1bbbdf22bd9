// The main window's control state: buttons, actions and captions brought in
// line with the window's state, the texts its panels share, the position
// texts, the wait cursor and the status line.
#include <QApplication>
#include <QStatusBar>

#include "viewer/shell/zirida_viewer.h"

void ZiridaViewer::UpdateControls() {}
void ZiridaViewer::UpdateDisplayModePanels() {}
void ZiridaViewer::UpdateNavigatorPanels() {}
void ZiridaViewer::UpdateManCorrPanels() {}
void ZiridaViewer::UpdateResizeCropPanels() {}

void ZiridaViewer::ShowDirectoryPosition(int index, int count) {
    ui.pLabelImageOfImage->setText(count > 0 ? QStringLiteral("%1/%2").arg(index + 1).arg(count)
                                             : QStringLiteral("0/0"));
}

void ZiridaViewer::ShowVersionPosition(int shown, int count) {
    ui.pLabelEnhancedImageOfImage->setText(count > 0 ? QStringLiteral("%1/%2").arg(shown + 1).arg(count)
                                                     : QStringLiteral("0/0"));
}

void ZiridaViewer::SetShowOriginalButtonText(bool originalShown) {
    ui.pButtonShowOriginal->setText(originalShown ? tr("Show Enhanced") : tr("Show Original"));
}

void ZiridaViewer::SetEnhanceResultText(const QString& text) { ui.pLabelImageEnhanceResults->setText(text); }
void ZiridaViewer::SetColorInfoText(const QString& text) { ui.pLabelImageCCInfo->setText(text); }
void ZiridaViewer::SetProcessInfoText(const QString&) {}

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
}
