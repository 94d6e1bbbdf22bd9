// Saving the shown version next to the original (or where the save options
// say), interactively through the save dialog or for the batch worker.
#include <QCursor>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QGridLayout>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <cerrno>
#include <utility>
#include <vector>

#include "viewer/driver/enhance.h"
#include "viewer/shell/save_name.h"
#include "viewer/shell/zirida_viewer.h"

bool ZiridaViewer::SaveImage(QString& errMsg) {
    errMsg.clear();
    const bool batch = processingMode != 0;
    QString fileName;
    const bool named = BuildSaveFileName(batch, fileName, errMsg);
    if (!named) settledBeforeSave.clear();
    bool waitCursor = false;
    if (!batch) ShowStatus(true, false, tr("Saving Image..."), 0, waitCursor);
    bool ok = false;
    // The name is taken only while it is free or still holds the file the
    // user agreed to replace: a file that came under it since (another
    // program's, another save's) is asked about as any existing file, and
    // kept when the answer is No; a batch keeps it and says so.
    platform::ExistingFile agreed = saveAgreed;
    // A file that a save to this name, killed before it was done, had taken
    // from under the name is put back (or beside the file that holds the
    // name now) before the save writes: said at once, before anything is
    // asked about the name, or in the batch's line.
    QString settled;
    while (named) {
        // The output profile was attached to the version when it was made.
        QString title, detail, hint, location;
        ok = enhance->SaveImage(shownVersion, fileName, title, detail, hint, location, &agreed);
        std::vector<platform::SettledFile> putBack = std::move(settledBeforeSave);
        settledBeforeSave.clear();
        putBack.insert(putBack.end(), enhance->LastSaveSettled().begin(), enhance->LastSaveSettled().end());
        if (!putBack.empty()) {
            const QString text = EarlierSaveIntro(fileName, putBack);
            if (batch)
                settled = EarlierSaveText(fileName, putBack);
            else
                ReportError(true, tr("Save Image"), QMessageBox::Information, text,
                            SettledLines(putBack).join(QLatin1Char('\n')), QString(), QString(), waitCursor);
        }
        if (!ok && enhance->LastSaveError() == EEXIST) {
            if (batch) {
                errMsg = FormatBatchMessage(tr("File already exists, it will not be overwritten."), settled,
                                            QStringLiteral("SaveImage"));
                break;
            }
            if (waitCursor) QGuiApplication::restoreOverrideCursor();
            QMessageBox box(
                QMessageBox::Warning, tr("Save Image"),
                tr("%1 already exists.\nDo you want to replace it?").arg(QFileInfo(fileName).fileName()),
                QMessageBox::Yes | QMessageBox::No, this);
            box.setDefaultButton(QMessageBox::No);
            agreed = platform::ExistingFileAt(fileName.toUtf8().toStdString());
            const bool replace = box.exec() == QMessageBox::Yes;
            if (waitCursor) QGuiApplication::setOverrideCursor(QCursor(Qt::WaitCursor));
            if (replace) continue;
            break;
        }
        // The batch's one-line report has no room for the box's last
        // paragraph: the cause follows the detail there.
        if (batch && !hint.isEmpty()) detail += QStringLiteral(" ") + hint;
        if (batch && !settled.isEmpty()) detail += QStringLiteral(" ") + settled;
        if (!title.isEmpty())
            errMsg = ReportError(!batch, tr("Save Image"), QMessageBox::Warning, title, detail, hint,
                                 location, waitCursor);
        break;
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

QString ZiridaViewer::LongNameReason(const QString& name, const QString& folder) const {
    const QString written = enhance->NameAsSaved(shownVersion, name);
    const int bytes = FileNameBytes(written);
    const int limit = FileNameLimit(folder);
    if (bytes <= limit) return QString();
    if (written == name)
        return tr("This name is %1 bytes long; the file system takes names of at most %2 bytes.")
            .arg(bytes)
            .arg(limit);
    return tr("With the extension %1 that saving adds, this name is %2 bytes long; the file system takes "
              "names of at most %3 bytes.")
        .arg(written.mid(name.size()))
        .arg(bytes)
        .arg(limit);
}

bool ZiridaViewer::SelectSaveFileName(const QString& caption, const QString& folder,
                                      const QString& proposedName, const QString& extension,
                                      QString& fileName) {
    const QString start = folder.isEmpty() ? QDir::currentPath() : folder;
    const QString proposed = proposedName.isEmpty() ? start : start + QStringLiteral("/") + proposedName;
    QString filter;
    GetSaveFileFilter(extension.toLower(), filter);
    QFileDialog dialog(this, caption, proposed, filter);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setFileMode(QFileDialog::AnyFile);
    // Qt's own dialog greys Save out for a name over the limit without a
    // word: a line under the name says why.
    auto* nameEdit = dialog.findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
    auto* grid = qobject_cast<QGridLayout*>(dialog.layout());
    if (nameEdit != nullptr && grid != nullptr) {
        auto* reason = new QLabel(&dialog);
        reason->setObjectName(QStringLiteral("longNameReason"));
        reason->setWordWrap(true);
        reason->hide();
        grid->addWidget(reason, grid->rowCount(), 0, 1, grid->columnCount());
        connect(nameEdit, &QLineEdit::textChanged, reason, [this, reason, &dialog](const QString& text) {
            reason->setText(LongNameReason(QFileInfo(text).fileName(), dialog.directory().absolutePath()));
            reason->setVisible(!reason->text().isEmpty());
        });
    }
    // The dialog asks before it lets an existing name through: what is
    // under the name then is the file agreed to.
    saveAgreed = platform::ExistingFile();
    connect(&dialog, &QFileDialog::fileSelected, this, [this](const QString& file) {
        saveAgreed = platform::ExistingFileAt(file.toUtf8().toStdString());
    });
    fileName.clear();
    if (dialog.exec() == QDialog::Accepted && !dialog.selectedFiles().isEmpty())
        fileName = dialog.selectedFiles().constFirst();
    if (fileName.isEmpty()) return false;
    // A name the dialog let through (its check counts characters, the file
    // system bytes, and it does not know the extension the save adds) is
    // refused here with the reason.
    const QFileInfo chosen(fileName);
    const QString tooLong = LongNameReason(chosen.fileName(), chosen.absolutePath());
    if (!tooLong.isEmpty()) {
        QMessageBox box(QMessageBox::Warning, tr("Save Image"), tooLong, QMessageBox::Ok, this);
        box.setDefaultButton(QMessageBox::Ok);
        box.exec();
        fileName.clear();
        return false;
    }
    // The dialog asked about replacing the name typed; a file under the name
    // the save writes is asked about here. That name is the one chosen, so
    // the save-name step compares it with the original's.
    const QString written = enhance->NameAsSaved(shownVersion, fileName);
    if (written != fileName) saveAgreed = platform::ExistingFile();
    if (written != fileName && QFileInfo::exists(written)) {
        saveAgreed = platform::ExistingFileAt(written.toUtf8().toStdString());
        QMessageBox box(
            QMessageBox::Warning, caption,
            tr("%1 already exists.\nDo you want to replace it?").arg(QFileInfo(written).fileName()),
            QMessageBox::Yes | QMessageBox::No, this);
        box.setDefaultButton(QMessageBox::No);
        if (box.exec() != QMessageBox::Yes) {
            fileName.clear();
            return false;
        }
    }
    fileName = written;
    return true;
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
