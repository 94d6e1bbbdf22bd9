// The main window's interactive red-eye mode: its start with the flash
// question, one marked region at a time and its end as a new version, and
// the conversion of a rectangle on the image label into image pixels.
#include <QApplication>
#include <QMessageBox>
#include <QRect>
#include <QStatusBar>
#include <QString>
#include <cstring>

#include "viewer/driver/enhance.h"
#include "viewer/panels/image_label.h"
#include "viewer/shell/image_region.h"
#include "viewer/shell/zirida_viewer.h"

namespace {

// The EXIF flash value the driver reports when the tag is absent.
constexpr int16_t kFlashAbsent = -32768;

}  // namespace

// Maps a rectangle in the image label's coordinates into pixel bounds of the given image, or of
// the original image when image is null, using the label size, zoomFactor and that image's width
// and height. region receives the bounds and the return is MapLabelRectToImage's result; without a
// label it returns false and leaves region untouched.
bool ZiridaViewer::GetImageRegion(QRect screenRect, AV_ProcessOptions& region, const AV_Image* image) {
    if (imageLabel == nullptr) return false;
    const AV_Image& target = image != nullptr ? *image : enhance->GetOriginalImage();
    return viewer::MapLabelRectToImage(screenRect, imageLabel->size(), zoomFactor, target.Width,
                                       target.Height, region);
}

// Each red-eye report appears as a warning box under the red-eye title, with detail and hint added
// as separate paragraphs only when they are non-empty.
void ZiridaViewer::ReportRerError(const QString& title, const QString& detail, const QString& hint) {
    ShowMessageBox(QMessageBox::Warning, tr("Interactive Red Eye Reduction"), title, {detail, hint});
}

void ZiridaViewer::StartInteractiveRER() {
    bool waitCursor = false;
    ShowStatus(true, false, tr("Starting Interactive RedEye reduction mode..."), 0, waitCursor);
    // The correction is built in the slot of the next version; versions rotate through
    // kVersionSlots slots, so the counter is reduced modulo that count.
    const int slot = versionCounter % CEnhance::kVersionSlots;

    bool ok = true;
    const int16_t flash = enhance->GetExifFlash();
    // Only non-negative values are tested, so kFlashAbsent never prompts. For example, 16 is even
    // and asks the question, while 25 is odd and goes straight on.
    if (flash >= 0 && flash % 2 == 0) {
        // An even value: the flash did not fire, and the library would skip
        // the analysis.
        RestoreCursor(waitCursor);
        // The wait cursor is taken down around each modal box and put back afterwards, so the user
        // answers with a normal pointer.
        const int answer = QMessageBox::warning(
            this, tr("RedEye detection"),
            tr("Exif flash tag (%1) indicates that flash did NOT fire! Force RE analysis anyway?").arg(flash),
            QMessageBox::Yes | QMessageBox::No, QMessageBox::No);
        SetWaitCursor(waitCursor);
        if (answer == QMessageBox::Yes) {
            // Once the tag is reported as absent, the check above no longer applies and the
            // analysis runs despite the recorded flash value.
            enhance->SetExifFlash(kFlashAbsent);
        } else if (answer == QMessageBox::No) {
            RestoreCursor(waitCursor);
            QMessageBox::information(this, tr("RedEye detection"),
                                     tr("Redeye analysis aborted on this image."));
            SetWaitCursor(waitCursor);
            ok = false;
        }
    }

    if (ok) {
        QString title, detail, hint, location;
        ok =
            enhance->StartInteractiveRER(slot, parameterSet, workParameterSet, title, detail, hint, location);
        // A non-empty title means the driver has something to report, whether or not it succeeded;
        // only ok decides whether the mode starts.
        if (!title.isEmpty()) {
            RestoreCursor(waitCursor);
            ReportRerError(title, detail, hint);
            SetWaitCursor(waitCursor);
        }
    }

    if (ok) {
        cropSelectionActive = 0;
        RefreshDisplay(false, slot, waitCursor);
        // shownVersion takes the counter that EndInteractiveRER increments, so after a successful
        // end it names the new version.
        shownVersion = versionCounter;
        imageState = 2;
        showOriginal = 0;
        RestoreCursor(waitCursor);
        waitCursor = false;
        NoteFacesWithoutEyes(slot);
        ShowLandmarkNotice();
        // Set only after the notices have been shown; DoInteractiveRER ignores every region until
        // this is 1.
        rerActive = 1;
        QMessageBox::information(
            this, tr("RedEye detection"),
            tr("Select rectangle or point for redeye correction\n(Undo with right-click on image frame.)"));
        statusBar()->showMessage(tr("RedEye Reduction mode"));
    } else {
        RestoreCursor(waitCursor);
        waitCursor = false;
        statusBar()->showMessage(tr("Starting RedEye Reduction mode FAILED"));
    }
    UpdateControls();
    imageLabel->update();
    update();
}

void ZiridaViewer::DoInteractiveRER(QRect screenRect, int regionKind) {
    if (rerActive != 1) return;
    const int slot = versionCounter % CEnhance::kVersionSlots;
    AV_ProcessOptions region;
    // Zeroing first leaves each option not set below at zero, so only the strength, mode, undo
    // flag and the mapped bounds reach the driver.
    std::memset(&region, 0, sizeof(region));
    region.RedEyeStrength = parameterSet.Pars.rerstrength;
    region.RedEyeMode = parameterSet.Pars.RERmode;
    // regionKind is passed as the undo flag; the start message tells the user that a right-click
    // on the image undoes.
    region.RedEyeUndo = regionKind;
    GetImageRegion(screenRect, region, nullptr);

    QString title, detail, hint, location;
    const bool ok = enhance->DoInteractiveRER(slot, region, parameterSet, title, detail, hint, location);
    if (!title.isEmpty()) ReportRerError(title, detail, hint);
    if (ok) {
        RefreshDisplay(false, slot, false);
        UpdateControls();
        imageLabel->update();
        update();
    }
}

void ZiridaViewer::EndInteractiveRER() {
    const int slot = versionCounter % CEnhance::kVersionSlots;
    QString title, detail, hint, location;
    const bool ok = enhance->EndInteractiveRER(slot, parameterSet, title, detail, hint, location);
    if (!title.isEmpty()) ReportRerError(title, detail, hint);
    if (ok) {
        RefreshDisplay(false, slot, false);
        // The finished correction becomes a version; shownVersion, set to the old counter at
        // start, now names this newest version.
        ++versionCounter;
        imageState = 2;
        showOriginal = 0;
    } else if (versionCounter > 0) {
        // The slot holds an unfinished correction that is no version: show
        // (and save) the newest version instead.
        shownVersion = versionCounter - 1;
        RefreshDisplay(false, shownVersion % CEnhance::kVersionSlots, false);
    } else {
        // With no version yet, the original is shown instead.
        shownVersion = 0;
        showOriginal = 1;
        imageState = 1;
        RefreshDisplay(true, 0, false);
    }
    // The mode ends in every branch, whatever the driver returned.
    rerActive = 0;
    statusBar()->showMessage(tr("RedEye Reduction mode left"), 5000);
    UpdateControls();
    imageLabel->update();
    update();
}

void ZiridaViewer::SetRERButtonText(bool start) {
    ui.pButtonInteractiveRER->setText(start ? tr("Start RER") : tr("Stop RER"));
}
