// Saving the shown version next to the original (or where the save options
// say), interactively through the save dialog or for the batch worker.
#include <QDir>
#include <QFileDialog>
#include <QMessageBox>

#include "viewer/driver/enhance.h"
#include "viewer/shell/zirida_viewer.h"

bool ZiridaViewer::SaveImage(QString& errMsg) {
    errMsg.clear();
    const bool batch = processingMode != 0;
    QString fileName;
    const bool named = BuildSaveFileName(batch, fileName, errMsg);
    bool waitCursor = false;
    if (!batch) ShowStatus(true, false, tr("Saving Image..."), 0, waitCursor);
    bool ok = false;
    if (named) {
        // The output profile was attached to the version when it was made.
        QString title, detail, hint, location;
        ok = enhance->SaveImage(shownVersion, fileName, title, detail, hint, location);
        if (!title.isEmpty())
            errMsg = ReportError(!batch, tr("Save Image"), QMessageBox::Warning, title, detail, hint,
                                 location, waitCursor);
    }
    if (!batch) ShowStatus(false, false, tr("Done"), 5000, waitCursor);
    if (ok && !batch) {
        // A file saved into the open image's folder joins its list.
        bool scanCursor = false;
        QString scanMessage;
        UpdateImageDirectory(currentImageFile, true, scanCursor, scanMessage);
        UpdateControls();
    }
    return ok;
}

bool ZiridaViewer::SelectSaveFileName(const QString& caption, const QString& folder,
                                      const QString& proposedName, const QString& extension,
                                      QString& fileName) {
    const QString start = folder.isEmpty() ? QDir::currentPath() : folder;
    const QString proposed = proposedName.isEmpty() ? start : start + QStringLiteral("/") + proposedName;
    QString filter;
    GetSaveFileFilter(extension.toLower(), filter);
    fileName = QFileDialog::getSaveFileName(this, caption, proposed, filter);
    return !fileName.isEmpty();
}

void ZiridaViewer::GetSaveFileFilter(const QString& extension, QString& filter) const {
    if (extension == QLatin1String("jpg") || extension == QLatin1String("jpeg"))
        filter = tr("Image files") + QStringLiteral(" (*.jpg *.jpeg)");
    else if (extension == QLatin1String("png"))
        filter = tr("Image files") + QStringLiteral(" (*.png)");
    else if (extension == QLatin1String("tif") || extension == QLatin1String("tiff"))
        filter = tr("Image files") + QStringLiteral(" (*.tif *.tiff)");
    else if (extension == QLatin1String("bmp"))
        filter = tr("Image files") + QStringLiteral(" (*.bmp)");
    else
        filter = tr("All Files") + QStringLiteral(" (*.*)");
}

void ZiridaViewer::on_pButtonSave_clicked() {
    QString errMsg;
    SaveImage(errMsg);
}

void ZiridaViewer::on_actionSave_Image_triggered() {
    QString errMsg;
    SaveImage(errMsg);
}
