// Batch processing in the main window: switching between single-image and
// batch mode, starting a run over chosen images or an image-list file, the
// GUI half of the hand-over with the worker thread, the result dialog, and
// stopping the worker before the window's image data goes.
//
// While processingMode is 2 the worker drives the window's load, enhance
// and save operations; the GUI thread touches the image data only inside
// on_BatchProcessingState, between a report and its answer.
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QMessageBox>

#include "viewer/driver/batch_host.h"
#include "viewer/driver/batch_processing.h"
#include "viewer/driver/dlg_batch_proc_res.h"
#include "viewer/driver/enhance.h"
#include "viewer/driver/parameter_set.h"
#include "viewer/panels/image_label.h"
#include "viewer/panels/widget_image_thumbnails.h"
#include "viewer/shell/image_list_file.h"
#include "viewer/shell/zirida_viewer.h"

// The window's side of the worker's calls; runs in the worker thread.
class ZiridaViewer::BatchHost : public CBatchHost {
  public:
    // Lets the worker thread call into the window. It hands over the image list, sets and reads
    // currentImageFile, and runs the window's LoadImage, EnhanceImage and SaveImage on the
    // window's own data. ConnectBatch creates host and worker and routes the worker's state
    // reports to on_BatchProcessingState, which answers each image report with setState or
    // nextImage. The batch button first has the library accept the parameters; StartBatch then
    // gathers images or a list file and starts the thread. DeleteBatchProcessing stops and waits
    // for the worker before freeing it and the host.
    explicit BatchHost(ZiridaViewer& window) : w(window) {}

    // Returned by value, so the worker keeps its own list object and does not share the window's
    // member.
    QStringList BatchImageList() const override { return w.imageList; }
    // The batchOpened branch of on_BatchProcessingState later shows the image named by
    // currentImageFile.
    void SetBatchImageFile(const QString& fileName) override { w.currentImageFile = fileName; }
    QString BatchImageFile() const override { return w.currentImageFile; }
    bool BatchLoadImage(QString& iccInfo, bool& alreadyEnhanced, QString& errMsg) override {
        bool waitCursor = false;
        // Loads the file last set through SetBatchImageFile. The waitCursor flag is local and does
        // not outlive the call.
        return w.LoadImage(w.currentImageFile, false, iccInfo, alreadyEnhanced, waitCursor, errMsg);
    }
    bool BatchEnhanceImage(QString& errMsg) override { return w.EnhanceImage(errMsg); }
    bool BatchSaveImage(QString& errMsg) override { return w.SaveImage(errMsg); }
    // The same setting decides which folder the result dialog names.
    bool BatchSavesImages() const override { return w.settings.batchProcessing.savebatchproc; }

  private:
    // A reference, not a copy: every call acts on the live window, which must outlive the host.
    ZiridaViewer& w;
};

void ZiridaViewer::ConnectBatch() {
    // The host comes first because the worker is constructed with it. With the default automatic
    // connection, a report emitted on the worker thread is queued and handled on the GUI thread.
    batchHost = new BatchHost(*this);
    batchProcessing = new CBatchProcessing(batchHost);
    connect(batchProcessing, SIGNAL(batchProcessingState(int, int, int, QString)), this,
            SLOT(on_BatchProcessingState(int, int, int, QString)));
}

void ZiridaViewer::StopBatchAndWait() {
    // Does nothing while no worker exists, as before ConnectBatch or after DeleteBatchProcessing.
    if (batchProcessing != nullptr) batchProcessing->stopAndWait();
}

void ZiridaViewer::DeleteBatchProcessing() {
    // The worker must be stopped before it and then its host are freed, since the running thread
    // calls through the host into the window.
    StopBatchAndWait();
    delete batchProcessing;
    batchProcessing = nullptr;
    delete batchHost;
    batchHost = nullptr;
}

void ZiridaViewer::SetProcessingMode(int mode) {
    // Mode 1 is batch mode while idle: the batch group replaces the single-image groups. Mode 2
    // only unchecks both actions and flips the stacked page, leaving processingMode and the groups
    // as they were. The default case restores the single-image settings without touching
    // processingMode or the groups.
    switch (mode) {
        case 0:
            settings.mode = 0;
            ui.actionSingle_Image_Processing->setChecked(true);
            ui.actionBatch_Processing->setChecked(false);
            ui.pStackedWidgetViewerMode->setCurrentIndex(0);
            processingMode = 0;
            ui.pGroupBoxBatchProcessing->hide();
            ui.pGroupBoxSelectImages->show();
            ui.pGroupBoxEnhancementOperations->show();
            ui.pGroupBoxDisplay->show();
            break;
        case 1:
            settings.mode = 1;
            ui.actionSingle_Image_Processing->setChecked(false);
            ui.actionBatch_Processing->setChecked(true);
            processingMode = 1;
            ui.pLabelBatchProcessing->clear();
            ui.pLabelBatchProcessingNrFailed->clear();
            ui.pGroupBoxBatchProcessing->show();
            ui.pGroupBoxSelectImages->hide();
            ui.pGroupBoxEnhancementOperations->hide();
            ui.pGroupBoxDisplay->hide();
            break;
        case 2:
            settings.mode = 2;
            ui.actionSingle_Image_Processing->setChecked(false);
            ui.actionBatch_Processing->setChecked(false);
            ui.pStackedWidgetViewerMode->setCurrentIndex(1);
            break;
        default:
            settings.mode = 0;
            ui.actionSingle_Image_Processing->setChecked(true);
            ui.actionBatch_Processing->setChecked(false);
            ui.pStackedWidgetViewerMode->setCurrentIndex(0);
            break;
    }
}

void ZiridaViewer::SetBatchButtonText(int mode) {
    ui.pButtonBatchProcessing->setText(mode == 2 ? tr("Stop Batch") : tr("Select Images......"));
}

void ZiridaViewer::GetBatchFileFilter(const QStringList& extensions, QString& filter) {
    const QString all = tr("All Files (*.*)");
    // With no extensions only All Files is offered. Otherwise, for {"jpg", "txt"}, the image
    // filter comes first, then the list filter, then All Files. The list filter appears only when
    // lst or txt is among the extensions.
    if (extensions.isEmpty()) {
        filter = all;
        return;
    }
    QString images, lists;
    BuildImageFileFilter(extensions, images);
    if (extensions.contains(QStringLiteral("lst")) || extensions.contains(QStringLiteral("txt")))
        BuildImageListFileFilter(extensions, lists);
    filter = images + lists + all;
}

bool ZiridaViewer::SelectBatchFiles(const QString& caption, const QStringList& extensions, QString& folder,
                                    QStringList& files) {
    // folder is both input and output: it is the start directory, and on success it becomes the
    // folder of the first chosen file. On cancel, files and folder stay unchanged.
    const QString start = folder.isEmpty() ? QDir::currentPath() : folder;
    QString filter;
    GetBatchFileFilter(extensions, filter);
    const QStringList chosen = QFileDialog::getOpenFileNames(this, caption, start, filter);
    if (chosen.isEmpty()) return false;
    files = chosen;
    folder = QFileInfo(chosen.first()).absolutePath();
    return true;
}

void ZiridaViewer::StartBatch() {
    // The previous run's results are cleared before the dialog, so a cancelled selection also
    // leaves them empty.
    imageList.clear();
    enhancedImages.clear();
    failedImages.clear();
    QString folder = settings.imagesPath.isEmpty() ? QDir::homePath() : settings.imagesPath;
    // folder is a local copy, so settings.imagesPath keeps its value. On cancel, the mode stays 1.
    if (!SelectBatchFiles(tr("Start Process Batch..."), batchExtensions, folder, imageList)) return;

    // Only a single .txt or .lst choice is read as a list of images; several chosen files are all
    // taken as images.
    if (imageList.size() == 1) {
        const QString suffix = QFileInfo(imageList.first()).suffix().toLower();
        if (suffix == QStringLiteral("txt") || suffix == QStringLiteral("lst")) {
            const QString listFile = imageList.first();
            imageList.clear();
            // After the warning the code goes on with an empty imageList.
            if (!ReadImageListFile(listFile, imageList)) {
                imageList.clear();
                QMessageBox::warning(this, tr("Process Batch..."),
                                     tr("Could not open image list\n%1\nSelect other text filelist or "
                                        "multiple image files")
                                         .arg(listFile),
                                     QMessageBox::Ok);
            }
        }
    }

    // Mode 2 is set before the thread starts, so UpdateControls has already locked the
    // single-image controls and shown Stop Batch when the first report arrives.
    processingMode = 2;
    UpdateControls();
    thumbnails->clearThumbnails();
    // The thumbnail strip shows the batch list, with its first entry highlighted.
    thumbnails->setImageFolder(QString(), imageList.isEmpty() ? QString() : imageList.first(), imageList,
                               false);
    // The previous run has sent its last report, but its thread may not
    // have returned yet; starting a thread that still runs does nothing.
    batchProcessing->wait();
    batchProcessing->start(QThread::InheritPriority);
}

void ZiridaViewer::StopBatch() {
    if (batchProcessing != nullptr) batchProcessing->requestStop();
}

void ZiridaViewer::on_pButtonBatchProcessing_clicked() {
    // In mode 1 the click starts a run and in mode 2 it stops one; in mode 0 it does nothing.
    if (processingMode == 1) {
        // The library gets a fresh copy in workParameterSet; a non-empty title means it refused
        // the set.
        viewer::CopyParFile(workParameterSet, parameterSet, false);
        QString title, detail, hint, location;
        enhance->SetEnhanceParameters(workParameterSet, title, detail, hint, location);
        if (!title.isEmpty()) {
            ShowMessageBox(QMessageBox::Warning, tr("Start BatchProcessing"), title, {detail, hint});
            // A run with parameters the library did not take would enhance
            // every image with whatever set it held before.
            return;
        }
        StartBatch();
    } else if (processingMode == 2) {
        StopBatch();
    }
}

void ZiridaViewer::on_BatchProcessingState(int runningState, int imageCount, int nrImages, QString errMsg) {
    // After the close event the image data is gone; the worker has been
    // told to stop and is no longer answered.
    if (closing) return;
    const QString failedText = tr("FAILED: %1");
    auto showFailureCount = [&] {
        ui.pLabelBatchProcessingNrFailed->setText(failedText.arg(failedImages.size()));
    };
    // Each report about an image is answered with exactly one of setState(batchEnhance) or
    // nextImage.
    switch (runningState) {
        case batchOpenNext:
            ui.pLabelBatchProcessing->setText(tr("Opening image %1/%2...").arg(imageCount).arg(nrImages));
            showFailureCount();
            break;
        case batchOpened: {
            // A batch image comes from a list, not from a scanned folder:
            // the position in the folder of an earlier image no longer
            // applies.
            dirIndex = 0;
            dirCount = 0;
            const QString iccInfo = batchProcessing->loadMessage();
            const bool alreadyEnhanced = batchProcessing->loadFlag();
            bool waitCursor = false;
            QString errText;
            const bool shown =
                ShowOpenedImage(currentImageFile, false, iccInfo, alreadyEnhanced, waitCursor, errText);
            // The strip's highlight follows the image on display; the list
            // stays the batch's.
            thumbnails->setImageFolder(QString(), currentImageFile, imageList, false);
            if (shown) {
                ui.pLabelBatchProcessing->setText(
                    tr("Processing image %1/%2...").arg(imageCount).arg(nrImages));
                showFailureCount();
                setWindowTitle(windowTitleText);
                batchProcessing->setState(batchEnhance);
            } else {
                // Here the failure text is ShowOpenedImage's own; the report's errMsg is not used.
                failedImages << errText;
                showFailureCount();
                batchProcessing->nextImage();
            }
            break;
        }
        case batchOpenFailed:
        case batchEnhanceFailed:
        case batchSaveFailed:
            failedImages << errMsg;
            showFailureCount();
            batchProcessing->nextImage();
            break;
        case batchImageDone:
            // The finished version is shown before moving on. For this state, errMsg carries the
            // entry listed among the enhanced images.
            RefreshDisplay(false, shownVersion, false);
            enhancedImages << errMsg;
            batchProcessing->nextImage();
            break;
        case batchAllDone:
        // Both end states show the dialog modally, and processingMode returns to 1 only after it
        // closes.
        case batchAborted: {
            CDlgBatchProcRes dialog(this);
            QString result;
            // Abort takes precedence: an aborted run with failures still reads as aborted.
            if (runningState == batchAborted)
                result = tr("Batch-Processing aborted by user");
            else if (failedImages.isEmpty())
                result = tr("Batch-Processing successfully done");
            else
                result = tr("Batch-Processing done, not all images processed correctly");
            dialog.setResultText(result);
            QString saveDirectory;
            if (!settings.batchProcessing.savebatchproc)
                saveDirectory = tr("Enhanced images are not saved!");
            else if (settings.saveOptions.usesavepath != 0)
                saveDirectory = settings.saveOptions.savepath;
            else if (!imageList.isEmpty())
                saveDirectory = QFileInfo(imageList.first()).absolutePath();
            // A run over an empty list saved nothing and names no folder.
            dialog.setSaveDirectory(saveDirectory);
            // For example, 10 listed, 8 enhanced and 2 failed. After an abort, enhanced plus
            // failed can be fewer than listed.
            dialog.setImageCounts(imageList.size(), enhancedImages.size(), failedImages.size());
            dialog.addEnhancedImages(enhancedImages);
            dialog.addFailedImages(failedImages);
            dialog.exec();
            ShowLandmarkNotice();
            ui.pLabelBatchProcessing->setText(result);
            showFailureCount();
            processingMode = 1;
            break;
        }
        default:
            break;
    }
    // Every report that arrives before closing ends here, including unknown states, so controls
    // and image are refreshed each time.
    UpdateControls();
    imageLabel->update();
    update();
}
