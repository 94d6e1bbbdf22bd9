// Error reports (a box interactively, a batch text otherwise), the open
// dialogs' filters, the save name of the shown version, the crop checks and
// the question about storing manual corrections.
#include <QApplication>
#include <QFileInfo>
#include <QMessageBox>
#include <QRegularExpression>
#include <cmath>

#include "platform/files/exchange_file.h"
#include "platform/files/same_entry.h"
#include "platform/window/message_text.h"
#include "viewer/driver/enhance.h"
#include "viewer/panels/image_label.h"
#include "viewer/shell/save_name.h"
#include "viewer/shell/zirida_viewer.h"

// In batch mode nothing is shown: the message comes back as one text line for the caller's log.
// Interactively a box is shown, with the wait cursor lifted for its duration, and the result is
// empty. libraryText is used only in the box and is not included in the batch line.
QString ZiridaViewer::ReportError(bool interactive, const QString& title, int icon, const QString& text,
                                  const QString& additional, const QString& libraryText,
                                  const QString& location, bool waitCursor) {
    if (!interactive) return FormatBatchMessage(text, additional, location);
    RestoreCursor(waitCursor);
    ShowMessageBox(icon, title, text, {additional, libraryText});
    SetWaitCursor(waitCursor);
    return QString();
}

// Joins first and each non-empty further part with a blank line between them; for example "A" with
// {"", "B"} gives "A\n\nB". The box then waits for OK.
void ZiridaViewer::ShowMessageBox(int icon, const QString& windowTitle, const QString& first,
                                  std::initializer_list<QString> further) {
    QString message = first;
    for (const QString& part : further)
        if (!part.isEmpty()) message += QStringLiteral("\n\n") + part;
    // The text is set after construction because breaking it needs this box's own font metrics.
    QMessageBox box(QMessageBox::Icon(icon), windowTitle, QString(), QMessageBox::Ok, this);
    // A long path would widen the box past the screen or be cut off at its
    // edge, with the cause after it: it is broken into lines the box shows.
    box.setText(platform::BreakLongWords(message, box.fontMetrics(), platform::MessageTextRoom(this)));
    box.setDefaultButton(QMessageBox::Ok);
    box.exec();
}

// Builds one readable line per settled file: back under its name, kept beside a name that holds
// another file, or left hidden with its cause. Only the last case also names the cause, and the
// lock failure adds its detail.
QStringList ZiridaViewer::SettledLines(const std::vector<platform::SettledFile>& settled) const {
    QStringList lines;
    for (const platform::SettledFile& file : settled) {
        const QString path = QString::fromStdString(file.path);
        switch (file.kind) {
            case platform::SettledFile::Kind::kPutBack:
                lines << tr("%1: put back under its name").arg(path);
                break;
            case platform::SettledFile::Kind::kKeptBeside:
                lines << tr("%1: kept beside %2, which holds another file")
                             .arg(path, QString::fromStdString(file.name));
                break;
            case platform::SettledFile::Kind::kLeft: {
                const QString name = QString::fromStdString(file.name);
                switch (file.cause) {
                    case platform::SettledFile::Cause::kNone:
                        lines << tr("%1: stays hidden, not put back under %2").arg(path, name);
                        break;
                    case platform::SettledFile::Cause::kReadOnly:
                        lines << tr("%1: stays hidden, not put back under %2 (the volume is read-only)")
                                     .arg(path, name);
                        break;
                    case platform::SettledFile::Cause::kNoteUnreadable:
                        lines << tr("%1: stays hidden, not put back under %2 (its note cannot be read)")
                                     .arg(path, name);
                        break;
                    case platform::SettledFile::Cause::kNoLock:
                        lines
                            << tr("%1: stays hidden, not put back under %2 (the folder cannot be locked for "
                                  "settling: %3)")
                                   .arg(path, name, QString::fromStdString(file.detail));
                        break;
                }
                break;
            }
        }
    }
    return lines;
}

namespace {

// True as soon as one file stayed hidden; this picks the "not all ... is back" wording of the
// intros.
bool AnyLeft(const std::vector<platform::SettledFile>& settled) {
    for (const platform::SettledFile& file : settled)
        if (file.kind == platform::SettledFile::Kind::kLeft) return true;
    return false;
}

}  // namespace

// Only the file name of path is shown, not its folder, since the lines that follow carry the full
// paths.
QString ZiridaViewer::EarlierSaveIntro(const QString& path,
                                       const std::vector<platform::SettledFile>& settled) const {
    const QString name = QFileInfo(path).fileName();
    if (AnyLeft(settled))
        return tr("An earlier save to %1 was cut off before it finished; not all it had taken from under "
                  "that "
                  "name is back:")
            .arg(name);
    return tr("An earlier save to %1 was cut off before it finished; the file it had taken from under that "
              "name is back:")
        .arg(name);
}

QString ZiridaViewer::EarlierFolderSaveIntro(const QString& folder,
                                             const std::vector<platform::SettledFile>& settled) const {
    if (AnyLeft(settled))
        return tr("An earlier save into %1 was cut off before it finished; not all it had taken from under a "
                  "name there is back:")
            .arg(folder);
    return tr("An earlier save into %1 was cut off before it finished; what it had taken from under a name "
              "there is back:")
        .arg(folder);
}

// Returns empty when nothing was settled, so a caller can pass it on as an extra paragraph that
// ShowMessageBox drops. Otherwise it gives the intro, a space and the lines joined by "; ".
QString ZiridaViewer::EarlierSaveText(const QString& path,
                                      const std::vector<platform::SettledFile>& settled) const {
    if (settled.empty()) return QString();
    return EarlierSaveIntro(path, settled) + QStringLiteral(" ") +
           SettledLines(settled).join(QStringLiteral("; "));
}

QString ZiridaViewer::FormatBatchMessage(const QString& text, const QString& additional,
                                         const QString& location) const {
    QString line = currentImageFile + QStringLiteral(" : ") + text;
    if (!additional.isEmpty()) line += QStringLiteral(" add=") + additional;
    if (!location.isEmpty()) line += QStringLiteral(" [") + location + QStringLiteral("]");
    return line;
}

// For example, {"png", "jpg", "gif"} gives "Image files (*.png *.jpg *.jpeg);;Png files
// (*.png);;Jpg files (*.jpg *.jpeg);;". Unknown extensions are skipped, and the per-type entries
// follow the caller's order.
bool ZiridaViewer::BuildImageFileFilter(const QStringList& extensions, QString& filter) const {
    struct Type {
        const char* extension;
        const char* patterns;
        const char* name;
    };
    // QT_TR_NOOP only marks the names for translation; they are translated by tr when the filter
    // is built.
    static const Type types[] = {
        {"jpg", "*.jpg *.jpeg", QT_TR_NOOP("Jpg files")},
        {"tif", "*.tif *.tiff", QT_TR_NOOP("Tif files")},
        {"bmp", "*.bmp", QT_TR_NOOP("Bmp files")},
        {"png", "*.png", QT_TR_NOOP("Png files")},
    };
    // Matching is exact and case-sensitive, so extensions must be lower-case and given without a
    // dot.
    auto find = [](const QString& extension) -> const Type* {
        for (const Type& type : types)
            if (extension == QLatin1String(type.extension)) return &type;
        return nullptr;
    };
    bool first = true;
    for (const QString& extension : extensions) {
        const Type* type = find(extension);
        if (type == nullptr) continue;
        // The first known type replaces whatever filter held, and later types are appended into
        // the same combined entry.
        if (first)
            filter = tr("Image files") + QStringLiteral(" (") + QLatin1String(type->patterns);
        else
            filter += QStringLiteral(" ") + QLatin1String(type->patterns);
        first = false;
    }
    if (filter.isEmpty()) return false;
    filter += QStringLiteral(");;");
    for (const QString& extension : extensions) {
        const Type* type = find(extension);
        if (type != nullptr)
            filter +=
                tr(type->name) + QStringLiteral(" (") + QLatin1String(type->patterns) + QStringLiteral(");;");
    }
    return true;
}

bool ZiridaViewer::BuildImageListFileFilter(const QStringList& extensions, QString& filter) const {
    bool first = true;
    for (const QString& extension : extensions) {
        if (extension != QLatin1String("lst") && extension != QLatin1String("txt")) continue;
        const QString pattern = QStringLiteral("*.") + extension;
        if (first)
            filter = tr("Image text files") + QStringLiteral(" (") + pattern;
        else
            filter += QStringLiteral(" ") + pattern;
        first = false;
    }
    if (filter.isEmpty()) return false;
    filter += QStringLiteral(");;");
    return true;
}

// Proposes the original's folder, or the configured save folder, with the stem, tag and suffix.
// Interactively the user picks the final name; in batch mode an existing file is refused. Either
// way, a path that names or leads to the original is refused. On success saveName holds the path.
bool ZiridaViewer::BuildSaveFileName(bool batch, QString& saveName, QString& errMsg) {
    saveName.clear();
    // Any agreement to overwrite left from an earlier save is dropped, so each call starts without
    // one.
    saveAgreed = platform::ExistingFile();
    const QString original = enhance->GetOriginalFileName();
    const QFileInfo info(original);
    QString folder = info.absolutePath();
    const QString base = info.baseName();
    const QString suffix = info.completeSuffix();
    // The tag may change neither the file type nor the folder.
    QString tag = settings.saveOptions.defaultextension;
    // Cuts the tag at its first dot, slash or backslash; for example "_enh.jpg" becomes "_enh" and
    // "x/y" becomes "x".
    const int cut = tag.indexOf(QRegularExpression(QStringLiteral("[./\\\\]")));
    if (cut >= 0) tag.truncate(cut);
    if (settings.saveOptions.usesavepath != 0) folder = settings.saveOptions.savepath;
    // A long original's stem is shortened so that the proposal fits the
    // file system's limit on names.
    const QString fitted = FitSaveName(base, tag, suffix, FileNameLimit(folder));
    // When no fitted name comes back, the plain stem, tag and suffix are used.
    const QString name = fitted.isEmpty() ? base + tag + QStringLiteral(".") + suffix : fitted;
    QString path = folder + QStringLiteral("/") + name;

    if (!batch) {
        SaveSettings();
        QString chosen;
        // A cancelled dialog returns false with errMsg left as it was.
        if (!SelectSaveFileName(tr("Save Image"), folder, name, suffix, chosen)) return false;
        path = chosen;
    } else if (QFileInfo::exists(path)) {
        // What a killed save to the name left under it (a copy of its photo
        // cut off, or the whole photo in place of the user's file) is
        // settled before the name is judged; a free name is settled by the
        // save.
        settledBeforeSave.clear();
        platform::SettleExchangeNotesOf(path.toUtf8().toStdString(), &settledBeforeSave);
        // Checked again because settling may have moved the file away from the name, which frees
        // it for this save.
        if (QFileInfo::exists(path)) {
            errMsg = FormatBatchMessage(tr("File already exists, it will not be overwritten."),
                                        EarlierSaveText(path, settledBeforeSave),
                                        QStringLiteral("BuildSaveFileName"));
            // The settled list has already gone into the message, so it is cleared before the
            // refusal.
            settledBeforeSave.clear();
            return false;
        }
    }

    // The same name in any case, or any other path to the same file (through
    // a linked folder, a hard link, another spelling on a folder that
    // ignores case) would replace the original.
    const bool sameName = path.toLower() == original.toLower();
    // The case-insensitive comparison catches the same name in another spelling; SameEntry catches
    // other paths to the same file.
    if (sameName || platform::SameEntry(path.toUtf8().toStdString(), original.toUtf8().toStdString())) {
        // Another name for the photo's own file (a hard link, a linked
        // folder) is named as chosen, with the photo it leads to.
        const QString message =
            sameName ? tr("Image will not be saved, as chosen filename \n%1\n is identical to original "
                          "filename.\n Change default extension or select different destination path.")
                           .arg(original)
                     : tr("Image will not be saved, as chosen filename\n%1\nleads to the open image\n%2\nand "
                          "would replace it.\nChange default extension or select different destination "
                          "path.")
                           .arg(path, original);
        if (batch) {
            errMsg = FormatBatchMessage(message, QString(), QStringLiteral("BuildSaveFileName"));
        } else {
            QMessageBox box(QMessageBox::Warning, tr("Save Image"), message, QMessageBox::Ok, this);
            box.setDefaultButton(QMessageBox::Ok);
            box.exec();
            // Interactively the box is the whole report, so errMsg is left empty for the caller.
            errMsg.clear();
        }
        return false;
    }
    saveName = path;
    return true;
}

// Fixes at most one out-of-range crop value per call, the first rule broken, and shows one
// message. For example, top 500 with bottom 300 sets top to 300. The image bounds are checked only
// when imageState is 1 or more.
void ZiridaViewer::CheckCroppingValues() {
    if (closing) return;
    UpdateResizeCropPanels();
    const int32_t width = enhance->GetOriginalWidth();
    const int32_t height = enhance->GetOriginalHeight();
    CResizeCroppingState& state = settings.resizeCroppingState;

    QString message;
    if (state.cropTop > state.cropBottom) {
        state.cropTop = state.cropBottom;
        message = tr("Top value cannot be greater than bottom value\n");
    } else if (state.cropLeft > state.cropRight) {
        state.cropLeft = state.cropRight;
        message = tr("Left value cannot be greater than right value\n");
    } else if (imageState >= 1) {
        if (state.cropBottom >= height) {
            state.cropBottom = height - 1;
            message = tr("Maximum value for Bottom is %1 (height - 1)\n").arg(height - 1);
        } else if (state.cropTop >= height) {
            state.cropTop = height - 1;
            message = tr("Maximum value for Top is %1 (height - 1)\n").arg(height - 1);
        } else if (state.cropRight >= width) {
            state.cropRight = width - 1;
            message = tr("Maximum value for Right is %1 (width - 1)\n").arg(width - 1);
        } else if (state.cropLeft >= width) {
            state.cropLeft = width - 1;
            message = tr("Maximum value for Left is %1 (width - 1)\n").arg(width - 1);
        }
    }

    parameterSet.ResizeMode = state.resizeMode;
    // With cropping on, the checked values go to the processing parameters; with it off and an
    // image present, the crop area is reset instead.
    if (state.cropping > 0) {
        parameterSet.CropTop = state.cropTop;
        parameterSet.CropLeft = state.cropLeft;
        parameterSet.CropBottom = state.cropBottom;
        parameterSet.CropRight = state.cropRight;
    } else if (imageState >= 1) {
        ResetCropArea();
    }
    RefreshDisplay(true, 0, false);
    UpdateControls();
    // The warning comes after the refresh, so it appears over the corrected display.
    if (!message.isEmpty())
        QMessageBox::warning(this, tr("Checking Resize parameter"), message, QMessageBox::Ok);
    UpdateImage();
}

void ZiridaViewer::ApplyCropRectangle(const QRect& rect) {
    // A rectangle of zero width or height, such as a click without dragging, clears the crop.
    if (rect.right() == rect.left() || rect.bottom() == rect.top()) {
        ResetCropArea();
    } else {
        // The same bounds are written to the processing parameters and to the stored crop state,
        // so both hold the same crop.
        AV_ProcessOptions region{};
        GetImageRegion(rect, region);
        parameterSet.CropTop = region.CropTop;
        parameterSet.CropLeft = region.CropLeft;
        parameterSet.CropBottom = region.CropBottom;
        parameterSet.CropRight = region.CropRight;
        CResizeCroppingState& state = settings.resizeCroppingState;
        state.cropTop = region.CropTop;
        state.cropLeft = region.CropLeft;
        state.cropBottom = region.CropBottom;
        state.cropRight = region.CropRight;
    }
    RefreshDisplay(true, 0, false);
    UpdateControls();
    UpdateImage();
}

bool ZiridaViewer::AskSaveManualCorrections(const AV_EnhanceParFile& set, bool ask) {
    bool any = false;
    // Any of the seven values beyond ±0.001 counts as a manual correction. Shadow correction
    // counts too, though it is not listed in the question.
    for (double value :
         {double(set.Pars.r), double(set.Pars.g), double(set.Pars.b), double(set.Pars.brightness),
          double(set.Pars.contrast), double(set.Pars.saturation), double(set.ShadowCorrection)})
        if (std::fabs(value) > 0.001) any = true;
    // Nothing to store, so no question and no notice.
    if (!any) return false;
    if (ask) {
        const QString values = QStringLiteral("\nR %1, G %2, B %3, br. %4, contr. %5, sat. %6\n")
                                   .arg(set.Pars.r, 0, 'f', 2)
                                   .arg(set.Pars.g, 0, 'f', 2)
                                   .arg(set.Pars.b, 0, 'f', 2)
                                   .arg(set.Pars.brightness, 0, 'f', 2)
                                   .arg(set.Pars.contrast, 0, 'f', 2)
                                   .arg(set.Pars.saturation, 0, 'f', 2);
        QMessageBox box(QMessageBox::Question, tr("Information"),
                        tr("Do you want to save the non-zero manual correction values") + values +
                            tr("as global R,G,B, brightness, contrast and saturation values") +
                            QStringLiteral(" ") + tr("in the ini-file") + QStringLiteral("?"),
                        QMessageBox::Yes | QMessageBox::No, this);
        box.setInformativeText(QStringLiteral("(") + tr("Click No for 0 default values.") +
                               QStringLiteral(")"));
        box.setDefaultButton(QMessageBox::No);
        // True only on Yes; No is the default and keeps the default values of 0.
        return box.exec() == QMessageBox::Yes;
    }
    // Without asking, the notice that manual corrections are not stored appears at most once while
    // manCorrNoticeShown stays set, and the result is always false.
    if (manCorrNoticeShown == 0) {
        QMessageBox::warning(
            this, tr("ZIRIDA Viewer"),
            tr("By default, non-zero manual correction settings for R,G,B, brightness, contrast "
               "and saturation will NOT be stored in parameter ini files.") +
                QStringLiteral("\n") +
                tr("However, non-zero manual corrections can be saved as global parameters if "
                   "specifically requested when saving ini files."),
            QMessageBox::Ok);
        manCorrNoticeShown = 1;
    }
    return false;
}
