// Opening an image: the open flow behind the dialog, drag and drop and the
// folder steps, the load step the batch worker shares, and the texts that
// describe the opened image.
#include <QDir>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFileDialog>
#include <QFileInfo>
#include <QMessageBox>
#include <QMimeData>
#include <QScopedValueRollback>
#include <QStatusBar>
#include <QUrl>
#include <cmath>
#include <cstring>

#include "platform/files/exchange_file.h"
#include "viewer/driver/enhance.h"
#include "viewer/panels/image_label.h"
#include "viewer/panels/one_line_label.h"
#include "viewer/panels/widget_enhancement_results.h"
#include "viewer/panels/widget_image_navigator.h"
#include "viewer/panels/widget_image_thumbnails.h"
#include "viewer/panels/widget_original_image_info.h"
#include "viewer/shell/zirida_viewer.h"

namespace {

// Longest path the image-file code takes, in UTF-16 units, without the
// terminating zero.
constexpr int kMaxPathUnits = AV_TEXT_SIZE - 1;

// The manual-correction values of a set: brightness, contrast, B, G, R,
// saturation and the shadow correction; non-zero above 0.001 in magnitude.
bool HasManualCorrections(const AV_EnhanceParFile& set) {
    // Any of the seven values with a magnitude above 0.001 counts, e.g. brightness 0.0005 alone
    // counts as no correction.
    for (double value :
         {double(set.Pars.brightness), double(set.Pars.contrast), double(set.Pars.b), double(set.Pars.g),
          double(set.Pars.r), double(set.Pars.saturation), double(set.ShadowCorrection)})
        if (std::fabs(value) > 0.001) return true;
    return false;
}

}  // namespace

bool ZiridaViewer::OpenImage(const QString& fileName, QString& errMsg) {
    // openingImage is true for the whole call and gets its earlier value back on every return.
    const QScopedValueRollback<bool> opening(openingImage, true);
    // The folder scan below selects this file's thumbnail; with the name
    // already current the strip's open request is recognised as this one.
    // A failed open gives the name back, so that the window goes on showing
    // and saving the image it had, under that image's name.
    const QString previousFile = currentImageFile;
    // Captured before the load, which sets imageState.
    const bool hadImage = imageState >= 1;
    currentImageFile = fileName;
    cropSelectionActive = 0;
    // Cropping and any crop selection start switched off for each new image, and an active
    // interactive redeye mode is ended before loading.
    settings.resizeCroppingState.cropping = 0;
    if (rerActive == 1) EndInteractiveRER();

    const bool interactive = processingMode == 0;
    bool waitCursor = false;
    if (interactive) ShowStatus(true, false, tr("Opening Image..."), 0, waitCursor);

    // Earlier saves in the target folder are settled only in single-image mode.
    if (interactive) SettleEarlierSaves(fileName, waitCursor);
    QString iccInfo;
    bool alreadyEnhanced = false;
    bool ok = LoadImage(fileName, interactive, iccInfo, alreadyEnhanced, waitCursor, errMsg);
    // The image is shown only after a successful load; a batch open then fails if the image is
    // already marked as enhanced.
    if (ok) ok = ShowOpenedImage(fileName, interactive, iccInfo, alreadyEnhanced, waitCursor, errMsg);

    if (waitCursor) ShowStatus(false, false, tr("Done"), 5000, waitCursor);
    if (ok) {
        UpdateControls();
        UpdateImage();
        // Settings and the parameter file are written after each successful open.
        SaveSettings();
    } else {
        currentImageFile = previousFile;
        // The strip goes back to the folder and thumbnail of the image shown.
        if (hadImage && interactive) {
            bool scanCursor = false;
            QString scanMessage;
            // The rescan runs as interactive; its own cursor flag and message are discarded.
            UpdateImageDirectory(previousFile, true, scanCursor, scanMessage);
        } else if (!hadImage) {
            // No image is shown: there is no position in a folder to give.
            dirIndex = 0;
            dirCount = 0;
        }
        UpdateControls();
        // The box shows errMsg as set by the step that failed.
        QMessageBox::warning(this, tr("Open Image"), tr("Error opening image\n%1").arg(errMsg),
                             QMessageBox::Ok);
    }
    return ok;
}

void ZiridaViewer::SettleEarlierSaves(const QString& fileName, bool& waitCursor) {
    const QString folder = QFileInfo(fileName).absolutePath();
    std::vector<platform::SettledFile> said;
    // Any files reported for the image's folder are listed in one information box, introduced by
    // EarlierFolderSaveIntro; an empty report shows nothing.
    platform::SettleExchangeNotes(folder.toUtf8().toStdString(), false, &said);
    if (said.empty()) return;
    ReportError(true, tr("Open Image"), QMessageBox::Information, EarlierFolderSaveIntro(folder, said),
                SettledLines(said).join(QLatin1Char('\n')), QString(), QString(), waitCursor);
}

bool ZiridaViewer::LoadImage(const QString& fileName, bool interactive, QString& iccInfo,
                             bool& alreadyEnhanced, bool& waitCursor, QString& errMsg) {
    QString title, detail, hint, location;
    // A name the image-file code cannot take is refused like an unreadable
    // file, rather than cut to another name.
    if (fileName.size() > kMaxPathUnits) {
        errMsg = tr("File name too long: %1").arg(fileName);
        return false;
    }
    // The folder scan runs first, so dirIndex is current when it is passed to the driver's load.
    if (!UpdateImageDirectory(fileName, interactive, waitCursor, errMsg)) return false;
    const bool loaded = enhance->LoadImage(reinterpret_cast<const char16_t*>(fileName.utf16()), dirIndex,
                                           title, detail, hint, location);
    // The thumbnail strip's folder-scan flag is set whether or not the load succeeded.
    thumbnails->setFolderScanFlag(interactive);
    if (!loaded) {
        // The reason; a batch line also names the file it belongs to.
        errMsg = interactive ? detail : FormatBatchMessage(detail, QString(), QString());
        return false;
    }
    // A failed conversion is reported; the image stays loaded, unconverted.
    enhance->ApplyIccInputProfile(alreadyEnhanced, iccInfo, title, detail, hint, location);
    if (!title.isEmpty())
        errMsg = ReportError(interactive, tr("Open Image"), QMessageBox::Warning, title, detail, hint,
                             location, waitCursor);
    // 1 means loaded and not yet enhanced; it is set even after a colour-conversion warning.
    imageState = 1;
    // While a batch runs (mode 2), the manual-corrections question is skipped, so the values are
    // neither asked about nor reset.
    if (processingMode != 2) AskKeepManualCorrections(waitCursor);
    // Each new image starts with zoom mode 0 and alpha mode 0; when resizing is on, the crop area
    // is reset to the whole image.
    zoomMode = 0;
    settings.alphaMode = 0;
    if (parameterSet.ResizeOn > 0) ResetCropArea();
    return true;
}

bool ZiridaViewer::UpdateImageDirectory(const QString& fileName, bool interactive, bool& waitCursor,
                                        QString& errMsg) {
    // Batch loads skip the scan and keep dirIndex and dirCount as they are.
    if (!interactive) return true;
    // A name that is too long fails here without setting errMsg.
    if (fileName.size() > kMaxPathUnits) return false;
    QString folder, name, title, detail, hint, location;
    QStringList files;
    // The working copies start from the current position; dirIndex, dirCount and the strip change
    // only when the scan succeeds.
    int index = dirIndex;
    int count = dirCount;
    const bool ok = enhance->GetImageDirInfo(reinterpret_cast<const char16_t*>(fileName.utf16()), folder,
                                             name, files, index, count, title, detail, hint, location);
    if (!title.isEmpty())
        errMsg = ReportError(interactive, tr("Open Image"), QMessageBox::Warning, title, detail, hint,
                             location, waitCursor);
    if (ok) {
        dirIndex = index;
        dirCount = count;
        thumbnails->setImageFolder(folder, name, files, false);
    }
    return ok;
}

bool ZiridaViewer::ShowOpenedImage(const QString& fileName, bool interactive, const QString& iccInfo,
                                   bool alreadyEnhanced, bool& waitCursor, QString& errMsg) {
    Q_UNUSED(fileName);
    SetColorInfoText(iccInfo);
    SetManCorrOriginalImages();
    // The original is drawn first, so ShowImageSize below gets the zoomFactor computed for it.
    RefreshDisplay(true, 0, waitCursor);
    showOriginal = 1;
    versionCounter = 0;
    shownVersion = 0;
    AV_Image& original = enhance->GetOriginalImage();
    ShowImageInfo(original);
    ShowImageSize(zoomFactor, uint32_t(original.Width), uint32_t(original.Height));
    SetEnhanceResultText(QString());

    if (!alreadyEnhanced) return true;
    // In batch mode an image already marked as enhanced is refused. Single-image mode asks, with
    // No as the default; only Yes clears the marker.
    if (processingMode != 0) {
        errMsg = ReportError(interactive, tr("Open Image"), QMessageBox::Warning,
                             tr("Image already enhanced by ZIRIDA, it will not be enhanced."), QString(),
                             QString(), QString(), waitCursor);
        return false;
    }
    RestoreCursor(waitCursor);
    QMessageBox box(
        QMessageBox::Question, tr("Open Image"),
        tr("This image appears to have been already enhanced by ZIRIDA!\nDo you really want to allow "
           "enhancing the image a second time?\n\nClick YES if you are sure you need to enhance the "
           "image\na second time (generally not recommended).\nIf NO is clicked (recommended), "
           "enhancing the image will\nnot be possible and generate an error message."),
        QMessageBox::Yes | QMessageBox::No, this);
    box.setDefaultButton(QMessageBox::No);
    if (box.exec() == QMessageBox::Yes) enhance->SetAlreadyEnhancedMarker(0);
    SetWaitCursor(waitCursor);
    return true;
}

void ZiridaViewer::AskKeepManualCorrections(bool waitCursor) {
    AV_EnhanceParFile& set = parameterSet;
    bool reset = true;
    if (HasManualCorrections(set)) {
        // keepManCorrState 0 means not yet asked, 1 means reset, and 2 means keep, as stored
        // below. The first open with non-zero values asks, and later opens follow the stored
        // answer.
        if (keepManCorrState == 0) {
            const QString question = tr("When a new image is opened, do you want to keep the non-zero manual "
                                        "correction settings for "
                                        "R, G, B, brightness, contrast and saturation") +
                                     QStringLiteral("\n(") + tr("currently") +
                                     QStringLiteral(" R %1, G %2, B %3, br. %4, contr. %5, sat. %6) ?")
                                         .arg(set.Pars.r, 0, 'f', 2)
                                         .arg(set.Pars.g, 0, 'f', 2)
                                         .arg(set.Pars.b, 0, 'f', 2)
                                         .arg(set.Pars.brightness, 0, 'f', 2)
                                         .arg(set.Pars.contrast, 0, 'f', 2)
                                         .arg(set.Pars.saturation, 0, 'f', 2);
            RestoreCursor(waitCursor);
            QMessageBox box(QMessageBox::Question, tr("Information"), question,
                            QMessageBox::Yes | QMessageBox::No, this);
            box.setInformativeText(
                tr("Select 'No' (default) to reset them to 0, 'Yes' to keep the\ncurrent manual "
                   "correction settings."));
            box.setDefaultButton(QMessageBox::No);
            const bool keep = box.exec() == QMessageBox::Yes;
            keepManCorrState = keep ? 2 : 1;
            reset = !keep;
            const QString confirmation =
                keep
                    ? tr("Non-zero manual correction settings for R,G,B, brightness,\ncontrast and "
                         "saturation will "
                         "be preserved (not reset to 0)\nwhen new images are opened.")
                    : tr("Manual correction settings for R,G,B, brightness,\ncontrast and saturation will be "
                         "reset to 0\nwhen new images are opened.");
            QMessageBox info(QMessageBox::Information, tr("Open Image"), confirmation, QMessageBox::Ok, this);
            info.exec();
            SetWaitCursor(waitCursor);
        } else {
            reset = keepManCorrState != 2;
        }
    } else if (keepManCorrState == 2) {
        keepManCorrState = 0;
    }
    // The reset also clears the shadow correction, which HasManualCorrections counts as well.
    if (reset) {
        set.Pars.brightness = 0;
        set.Pars.contrast = 0;
        set.Pars.b = 0;
        set.Pars.g = 0;
        set.Pars.r = 0;
        set.Pars.saturation = 0;
        set.ShadowCorrection = 0;
    }
    // Monochrome mode is cleared on every open, and the previous manual-correction result is freed
    // before the panels are refreshed.
    set.MonochromeMode = 0;
    enhance->FreeManCorrImages();
    SetManCorrResultImages();
}

void ZiridaViewer::ResetCropArea() {
    // The crop edges are inclusive pixel indices, e.g. a 4000x3000 image gives right 3999 and
    // bottom 2999; the parameter set and the panel state get the same values.
    const int32_t bottom = enhance->GetOriginalHeight() - 1;
    const int32_t right = enhance->GetOriginalWidth() - 1;
    parameterSet.CropTop = 0;
    parameterSet.CropLeft = 0;
    parameterSet.CropBottom = bottom;
    parameterSet.CropRight = right;
    CResizeCroppingState& state = settings.resizeCroppingState;
    state.cropTop = 0;
    state.cropLeft = 0;
    state.cropBottom = bottom;
    state.cropRight = right;
}

void ZiridaViewer::ShowImageInfo(const AV_Image& original) {
    char name[AV_TEXT_SIZE];
    // The copy is terminated at the last byte, so a name that fills the buffer is still a bounded
    // string.
    std::memcpy(name, original.FileName, sizeof name);
    name[AV_TEXT_SIZE - 1] = '\0';
    fileNameLine->setText(QString::fromUtf8(name));
    ForEachOriginalInfoPanel(
        [&](CWidgetOriginalImageInfo& panel) { panel.setFileName(QString::fromUtf8(name)); });
    // Megapixels here are units of 1048576 pixels, e.g. 4000x3000 shows 11.44 MPixel.
    const double megapixels = double(original.Width) * double(original.Height) / 1048576.0;
    ui.pLabelImageInfo->setText(tr("Size: %1x%2 Pixel, %3 MPixel")
                                    .arg(original.Width)
                                    .arg(original.Height)
                                    .arg(megapixels, 0, 'f', 2));
    // The panels show the value beside their own "Size:" caption.
    const QString size =
        tr("%1x%2 Pixel, %3 MPixel").arg(original.Width).arg(original.Height).arg(megapixels, 0, 'f', 2);
    ForEachOriginalInfoPanel([&](CWidgetOriginalImageInfo& panel) { panel.setImageInfo(size); });

    const AV_ImageInfo& info = original.Info;
    QString lines;
    const std::pair<const char*, int16_t> shorts[] = {
        {"\nflash  %1", info.Flash},           {"\nlightsource  %1", info.LightSource},
        {"\nsharpness  %1", info.Sharpness},   {"\ncontrast  %1", info.Contrast},
        {"\nsaturation  %1", info.Saturation}, {"\nisospeedratings  %1", info.ISOSpeedRatings},
    };
    for (const auto& [format, value] : shorts)
        if (value != -32768) lines += QString::fromLatin1(format).arg(int(value));
    const std::pair<const char*, float> floats[] = {
        {"\nshutterspeed  %1", info.ShutterSpeedValue}, {"\nexposuretime  %1", info.ExposureTime},
        {"\naperture  %1", info.ApertureValue},         {"\nfnumber  %1", info.FNumber},
        {"\nbrightness  %1", info.BrightnessValue},
    };
    for (const auto& [format, value] : floats)
        if (value > -32768.0f) lines += QString::fromLatin1(format).arg(double(value), 0, 'f', 3);
    // This uses the same alpha test as the display; the navigators get alpha mode 0 when a plane
    // exists and -1 otherwise.
    const bool alpha = original.Info.AlphaData != nullptr &&
                       int64_t(original.Info.AlphaSize) == int64_t(original.Width) * int64_t(original.Height);
    if (alpha) lines += tr("\nAlpha Channel available");
    ForEachNavigatorPanel([&](CWidgetImageNavigator& panel) { panel.setAlphaDisplayMode(alpha ? 0 : -1); });
    const QString text =
        lines.isEmpty() ? tr("No Image metadata available") : tr("Available image metadata: ") + lines;
    // The metadata tooltip is set only in single-image mode.
    if (processingMode == 0) fileNameLine->setToolTip(text);
    if (processingMode == 0)
        ForEachOriginalInfoPanel([&](CWidgetOriginalImageInfo& panel) { panel.setFileNameToolTip(text); });
}

void ZiridaViewer::ShowImageSize(double zoom, uint32_t width, uint32_t height) {
    const QString size = tr("%1x%2").arg(width).arg(height);
    // The percentage is rounded to the nearest whole number, e.g. zoom 0.2537 shows 25%.
    const QString percentage = tr("%1%").arg(int(zoom * 100 + 0.5));
    ui.pLabelImageEnhanceSize->setText(tr("Size: %1 Pixel").arg(size));
    ForEachNavigatorPanel([&](CWidgetImageNavigator& panel) { panel.setPercentageText(percentage); });
    // The results panels copy the label's text after it has been set just above.
    ForEachEnhancementResultsPanel(
        [&](CWidgetEnhancementResults& panel) { panel.setEnhanceSize(ui.pLabelImageEnhanceSize->text()); });
    ui.pLineEditDisplayPercentage->setText(percentage);
    ui.pLineEditDisplaySize->setText(tr("%1 Px").arg(size));
}

bool ZiridaViewer::SelectImageFile(const QString& caption, const QStringList& extensions, QString& folder,
                                   QString& fileName) {
    const QString start = folder.isEmpty() ? QDir::currentPath() : folder;
    QString filter;
    // "All Files" is always appended after the image filters, so it is the last entry in the list.
    if (!extensions.isEmpty()) BuildImageFileFilter(extensions, filter);
    filter += tr("All Files (*.*)");
    const QString chosen = QFileDialog::getOpenFileName(this, caption, start, filter);
    if (chosen.isEmpty()) return false;
    fileName = chosen;
    folder = QFileInfo(chosen).absolutePath();
    return true;
}

bool ZiridaViewer::IsSupportedImageFile(const QStringList& extensions, const QString& suffix) const {
    const QString lower = suffix.toLower();
    for (const QString& entry : extensions) {
        // An entry "jpg" also accepts "jpeg", and "tif" also accepts "tiff"; these two entries are
        // matched only in lower case, and other entries are compared without regard to case.
        if (entry == QLatin1String("jpg")) {
            if (lower == QLatin1String("jpg") || lower == QLatin1String("jpeg")) return true;
        } else if (entry == QLatin1String("tif")) {
            if (lower == QLatin1String("tif") || lower == QLatin1String("tiff")) return true;
        } else if (entry.toLower() == lower) {
            return true;
        }
    }
    return false;
}

void ZiridaViewer::dragEnterEvent(QDragEnterEvent* event) {
    // Drops are accepted only in single-image mode, and only when URLs are offered; dropEvent
    // opens only the first one.
    if (processingMode == 0 && event->mimeData()->hasFormat(QStringLiteral("text/uri-list")))
        event->acceptProposedAction();
}

void ZiridaViewer::dropEvent(QDropEvent* event) {
    const QMimeData* data = event->mimeData();
    if (!data->hasUrls() || data->urls().isEmpty()) return;
    const QString file = data->urls().first().toLocalFile();
    if (IsSupportedImageFile(imageExtensions, QFileInfo(file).suffix())) {
        QString errMsg;
        OpenImage(file, errMsg);
    } else {
        QMessageBox::warning(this, tr("Open Image"), tr("Not supported image format, image cannot be opened"),
                             QMessageBox::Ok);
    }
}

void ZiridaViewer::on_pButtonOpenImage_clicked() {
    QString folder = settings.imagesPath.isEmpty() ? QDir::homePath() : settings.imagesPath;
    QString file;
    if (!SelectImageFile(tr("Open Image"), imageExtensions, folder, file)) return;
    if (IsSupportedImageFile(imageExtensions, QFileInfo(file).suffix())) {
        // The start folder is remembered only when the chosen file is supported.
        settings.imagesPath = folder;
        QString errMsg;
        OpenImage(file, errMsg);
    } else {
        QMessageBox::warning(this, tr("Open Image"), tr("Not supported image format, image cannot be opened"),
                             QMessageBox::Ok);
    }
}

void ZiridaViewer::on_pButtonNextImage_clicked() {
    QString file;
    // A negative result means there was no step to make, and nothing is opened.
    if (enhance->StepImageInDirectory(file, 1) < 0) return;
    QString errMsg;
    OpenImage(file, errMsg);
}

void ZiridaViewer::on_pButtonPreviousImage_clicked() {
    QString file;
    if (enhance->StepImageInDirectory(file, -1) < 0) return;
    QString errMsg;
    OpenImage(file, errMsg);
}

void ZiridaViewer::on_actionOpen_Image_triggered() {
    // Any settings.mode other than 0 routes the Open action to batch processing.
    if (settings.mode != 0)
        on_pButtonBatchProcessing_clicked();
    else
        on_pButtonOpenImage_clicked();
}
