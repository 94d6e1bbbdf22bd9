// Composing the picture of the main image label: the original or a version,
// scaled to the zoom mode and combined with the original by the display
// mode, with the texts and panels that depend on it. Only the display
// copies are written; the full-size images are read by the scaling alone.
#include <QApplication>
#include <QMessageBox>
#include <QPaintEvent>
#include <QResizeEvent>
#include <QScrollArea>
#include <QScrollBar>
#include <QTimer>
#include <cmath>

#include "viewer/driver/enhance.h"
#include "viewer/panels/image_label.h"
#include "viewer/panels/visible_image.h"
#include "viewer/panels/widget_image_navigator.h"
#include "viewer/shell/image_label_geometry.h"
#include "viewer/shell/zirida_viewer.h"

namespace {

// Values of settings.displaymode. Modes 1 to 4 need an image that has not been resized and is
// shown in Fit-Mode. Modes 5 and 6 need face or redeye detection switched on in the parameter set.
enum DisplayMode {
    kNormal = 0,
    kCurtainLeftRight = 1,
    kCurtainTopBottom = 2,
    kCurtainDiagonal = 3,
    kDifference = 4,
    kFaces = 5,
    kRedEyes = 6,
};

// An image counts only with data and positive width and height; RefreshDisplay returns false early
// for any other image.
bool HasPixels(const AV_Image& image) { return image.Data != nullptr && image.Width > 0 && image.Height > 0; }

// The alpha plane counts only when its size equals width times height; the product is computed in
// 64 bits, so large images cannot overflow it.
bool HasAlphaPlane(const AV_Image& image) {
    return image.Info.AlphaData != nullptr &&
           int64_t(image.Info.AlphaSize) == int64_t(image.Width) * int64_t(image.Height);
}

}  // namespace

// Returns true when the aspect ratio of the shown picture differs from that of the previous call;
// returns false when nothing was drawn or the ratio is unchanged.
bool ZiridaViewer::RefreshDisplay(bool showOriginal, int slot, bool waitCursor) {
    const bool single = processingMode == 0;
    // A refused mode falls back to "Normal"; single-image mode says why.
    auto refuse = [&](const QString& message) {
        settings.displaymode = kNormal;
        // In the batch modes the fallback to Normal is silent; only single-image mode lifts the
        // cursor for the box and sets it again afterwards.
        if (!single) return;
        RestoreCursor(waitCursor);
        QMessageBox::warning(this, tr("ZIRIDA Viewer"), message, QMessageBox::Ok);
        SetWaitCursor(waitCursor);
    };
    const int mode = settings.displaymode;
    if (mode == kFaces && parameterSet.Pars.FDmode == 0) {
        refuse(tr("To use this display mode, please activate face detection \n") +
               tr("in the enhancement parameter settings."));
    } else if (mode == kRedEyes && parameterSet.Pars.RERmode == 0) {
        refuse(tr("To use this display mode, please activate redeye detection \n") +
               tr("in the enhancement parameter settings."));
    } else if (mode >= kCurtainLeftRight && mode <= kDifference) {
        const QString first = mode == kDifference ? tr("Difference to original can only be displayed, ")
                                                  : tr("Curtain display modes can only be displayed, ");
        // The resize check comes first, so a resized image outside Fit-Mode gets only the resize
        // message, and the display-mode panels are updated only in the Fit-Mode case.
        if (parameterSet.ResizeOn > 0) {
            refuse(first + tr("if enhanced image \nhas not been resized or cropped.\n") +
                   tr("To use this display mode, switch off resize mode."));
        } else if (zoomMode != kZoomFit) {
            refuse(first + tr("if image is displayed in Fit-Mode.\n") +
                   tr("To use this display mode, switch to Fit-Mode."));
            UpdateDisplayModePanels();
        }
    }

    AV_Image* full = nullptr;
    AV_Image* display = nullptr;
    // The original's display copy is the drawing target when the original is shown, and the
    // comparison base for the curtain and difference modes when a version is shown.
    AV_Image& originalDisplay = enhance->GetOriginalDisplayImage();
    if (showOriginal) {
        full = &enhance->GetInputImage();
        display = &originalDisplay;
        // -1 marks that no version's result text is shown.
        resultTextSlot = -1;
        SetEnhanceResultText(QString());
    } else {
        full = &enhance->GetVersionImage(slot);
        display = &enhance->GetVersionDisplayImage(slot);
        resultTextSlot = slot;
        SetEnhanceResultText(enhance->GetVersionText(slot));
        QString text, title, detail, hint, location;
        // A failed process-info query shows its title, detail and hint instead of setting the
        // text, and the wait cursor is lifted while that box is open.
        if (enhance->GetProcessInfo(!single, text, title, detail, hint, location)) {
            SetProcessInfoText(text);
        } else {
            RestoreCursor(waitCursor);
            ShowMessageBox(QMessageBox::Warning, tr("ZIRIDA Viewer"), title, {detail, hint});
            SetWaitCursor(waitCursor);
        }
    }
    ShowDisplayModeText(showOriginal);
    // The mode caption is already set at this point, so an empty source leaves the old picture
    // under the new caption.
    if (!HasPixels(*full)) return false;

    int width = 0;
    int height = 0;
    // The label size follows from the zoom mode and the full-size image, and ScaleImage writes the
    // display copy at that size.
    ComputeImageLabelGeometry(zoomMode, QSize(full->Width, full->Height), width, height);
    enhance->ScaleImage(*full, *display, width, height);

    visibleImage->setImageSize(display->Width, display->Height);
    QRect visible, whole;
    if (visibleImage->getVisibleRect(visible, whole)) SetNavigatorVisibleRect(visible, whole);

    if (!showOriginal) {
        // The comparison modes set the version against the input the
        // version was made from (the colour-converted original).
        if (originalDisplay.Width != display->Width || originalDisplay.Height != display->Height)
            enhance->ScaleImage(enhance->GetInputImage(), originalDisplay, width, height);
        // The screen shows the colours of the file a save would write.
        if (full->Info.IccOutputProfileSize > 0)
            enhance->ApplyIccProfileData(*display, full->Info.IccOutputProfile,
                                         full->Info.IccOutputProfileSize);
    }
    SetNavigatorImages(*display);

    // Display height over full height, e.g. a 3000-pixel-high image shown 750 high gives 0.25
    // (shown as 25%). DrawFaces, DrawRedEyes and MarkCropArea use it to map full-image coordinates
    // onto the display copy.
    zoomFactor = full->Height > 0 ? double(display->Height) / double(full->Height) : 0.0;
    ShowImageSize(zoomFactor, uint32_t(full->Width), uint32_t(full->Height));

    if (!showOriginal) {
        // This reads settings.displaymode again rather than mode, so a mode refused above (now
        // kNormal) falls through to default and leaves the version unmodified.
        switch (settings.displaymode) {
            case kDifference:
                enhance->MakeDifferenceImage(*display, originalDisplay, 128, 1.0);
                break;
            case kCurtainLeftRight:
            case kCurtainTopBottom:
            case kCurtainDiagonal:
                enhance->ComposeCurtain(*display, originalDisplay,
                                        settings.resizeCroppingState.curtainFraction, settings.displaymode);
                break;
            case kFaces:
                // With unscaled false the markers pass through the version's ROI offset and resize
                // factors before the zoom.
                DrawFaces(*full, *display, false);
                break;
            case kRedEyes:
                DrawRedEyes(*full, *display, false);
                break;
            default:
                break;
        }
    } else if (parameterSet.ResizeOn > 0 && settings.resizeCroppingState.cropping > 0) {
        MarkCropArea(*display);
    }

    imageLabel->setImage(*display, settings.alphaMode);

    if (HasAlphaPlane(*display)) {
        // The captions are indexed by settings.alphaMode; any value outside 0 to 2 gives an empty
        // text. QT_TR_NOOP only marks them for translation, and tr translates them at run time.
        static const char* const captions[] = {
            QT_TR_NOOP("RGB data shown with Alpha channel"),
            QT_TR_NOOP("RGB data shown without Alpha channel"),
            QT_TR_NOOP("Only Alpha channel shown"),
        };
        const int alpha = settings.alphaMode;
        ui.pLabelDisplayModeInfo->setText(alpha >= 0 && alpha <= 2 ? tr(captions[alpha]) : QString());
        ui.pLabelDisplayModeInfo->show();
    } else {
        ui.pLabelDisplayModeInfo->hide();
    }

    const double aspect = double(display->Width) / double(display->Height);
    // The 0.0001 tolerance ignores rounding noise, e.g. 1000x750 and 1600x1200 both give 1.3333
    // and do not count as a change.
    const bool changed = std::fabs(aspect - displayAspect) > 0.0001;
    displayAspect = aspect;
    visibleImage->refreshScrollBars();
    return changed;
}

void ZiridaViewer::ShowDisplayModeText(bool showOriginal) {
    QString caption;
    if (showOriginal) {
        caption = tr("Original Image");
    } else {
        // Normal, Faces and RedEyes all fall to the default caption.
        switch (settings.displaymode) {
            case kCurtainLeftRight:
                caption = tr("Enhanced Image on left side");
                break;
            case kCurtainTopBottom:
                caption = tr("Enhanced Image in top part");
                break;
            case kCurtainDiagonal:
                caption = tr("Enhanced Image in bottom left part");
                break;
            case kDifference:
                caption = tr("Diff.Enh - Orig.Image");
                break;
            default:
                caption = tr("Enhanced Image");
                break;
        }
    }
    ui.pLabelImageVersion->setText(caption);
}

void ZiridaViewer::DrawFaces(const AV_Image& version, AV_Image& display, bool unscaled) {
    // Positions are shifted by the ROI origin and scaled by the resize factor times zoomFactor.
    // Example: centre x 1200, RoiLeft 200, ResizeFactorX 0.5 and zoom 0.25 give (1200-200)*0.125 =
    // 125 px. With unscaled set, only zoomFactor applies.
    const double sx = unscaled ? zoomFactor : zoomFactor * version.ResizeFactorX;
    const double sy = unscaled ? zoomFactor : zoomFactor * version.ResizeFactorY;
    const int top = unscaled ? 0 : version.RoiTop;
    const int left = unscaled ? 0 : version.RoiLeft;
    // The count is clamped to the array's capacity, so a larger FaceCount cannot read past Faces.
    const uint32_t count = std::min<uint32_t>(version.FaceCount, AV_MAX_FACES);
    for (uint32_t i = 0; i < count; ++i) {
        const AV_FaceResult& face = version.Faces[i];
        const int x = int((face.CenterX - left) * sx + 0.5);
        const int y = int((face.CenterY - top) * sy + 0.5);
        const int rx = int(face.SizeX * sx * 0.5 + 0.5);
        const int ry = int(face.SizeY * sy * 0.5 + 0.5);
        enhance->DrawEllipse(display, x, y, rx, ry, 0, 128, 255, 1.0, 0);
        // The orientation line points to the top of the face, as long as
        // the detection is reliable; a face of unknown orientation gets
        // none.
        const int p = int(face.Reliability * 100);
        int endX = x;
        int endY = y;
        switch (face.FaceOrientation) {
            case 0:
                endY = y - ry * p / 100;
                break;
            case 1:
                endX = x - rx * p / 100;
                break;
            case 2:
                endY = y + ry * p / 100;
                break;
            case 3:
                endX = x + rx * p / 100;
                break;
            default:
                continue;
        }
        enhance->DrawLine(display, x, y, endX, endY, 0, 128, 255, 1.0, 0);
    }
}

void ZiridaViewer::DrawRedEyes(const AV_Image& version, AV_Image& display, bool unscaled) {
    // One scale for both axes: the mean of the two resize factors times zoomFactor, so each eye
    // becomes a circle with its Size as the radius.
    const double s =
        unscaled ? zoomFactor : (version.ResizeFactorX + version.ResizeFactorY) * zoomFactor * 0.5;
    const int top = unscaled ? 0 : version.RoiTop;
    const int left = unscaled ? 0 : version.RoiLeft;
    const uint32_t count = std::min<uint32_t>(version.RedEyeCount, AV_MAX_REDEYES);
    for (uint32_t i = 0; i < count; ++i) {
        const AV_RedEyeResult& eye = version.RedEyes[i];
        const int x = int((eye.CenterX - left) * s + 0.5);
        const int y = int((eye.CenterY - top) * s + 0.5);
        const int r = int(eye.Size * s + 0.5);
        // Processed eyes are drawn pure red and the others grey; the weight passed maps
        // reliability 0 to 0.25 and 1 to 1.0.
        const unsigned char red = eye.Processed == 1 ? 255 : 128;
        const unsigned char other = eye.Processed == 1 ? 0 : 128;
        enhance->DrawEllipse(display, x, y, r, r, red, other, other, eye.Reliability * 0.75 + 0.25, 0);
    }
}

void ZiridaViewer::MarkCropArea(AV_Image& display) {
    const double zoom = zoomFactor;
    // The crop edges are kept in full-image pixels and are scaled by zoomFactor and rounded to the
    // nearest pixel, e.g. CropRight 3999 at zoom 0.25 becomes 1000.
    enhance->MarkCropArea(display, int(parameterSet.CropLeft * zoom + 0.5),
                          int(parameterSet.CropTop * zoom + 0.5), int(parameterSet.CropRight * zoom + 0.5),
                          int(parameterSet.CropBottom * zoom + 0.5), 0.5);
}

// While a batch runs the worker owns the driver and the library: window
// events only mark the display, and the first paint after the run redraws.
void ZiridaViewer::RefreshDisplayIfPending() {
    if (processingMode == 2) return;
    // The version number is reduced modulo 8 to a slot; the pending flag is cleared even when no
    // image is loaded, so a stale request never redraws later.
    if (refreshPending && imageState > 0) RefreshDisplay(showOriginal == 1, shownVersion % 8, false);
    refreshPending = false;
}

void ZiridaViewer::RedisplayCurrentImage() {
    // During a batch run only the request is noted; the next paint after the run carries it out.
    if (processingMode == 2) {
        refreshPending = true;
        return;
    }
    if (imageState >= 1) RefreshDisplay(showOriginal == 1, shownVersion % 8, false);
}

void ZiridaViewer::SetNavigatorImages(const AV_Image& display) {
    ForEachNavigatorPanel([&](CWidgetImageNavigator& panel) { panel.setNavigatorImage(display); });
}
void ZiridaViewer::SetNavigatorVisibleRect(const QRect& visible, const QRect& whole) {
    ForEachNavigatorPanel([&](CWidgetImageNavigator& panel) { panel.setVisibleRect(visible, whole); });
}

void ZiridaViewer::UpdateImage() {
    imageLabel->update();
    update();
}

void ZiridaViewer::paintEvent(QPaintEvent* event) {
    // The pending refresh runs before the base paint, so the frame being painted already shows the
    // updated label.
    RefreshDisplayIfPending();
    QMainWindow::paintEvent(event);
}

void ZiridaViewer::resizeEvent(QResizeEvent* event) {
    // The base class runs first, so the new window size is in effect before the redisplay computes
    // the label size.
    QMainWindow::resizeEvent(event);
    RedisplayCurrentImage();
    UpdateControls();
    UpdateImage();
}

bool ZiridaViewer::eventFilter(QObject* watched, QEvent* event) {
    // The check runs once the layout has settled, after every resize that
    // the same layout pass brings.
    if (watched == ui.pImageScrollArea && event->type() == QEvent::Resize) QueueImageAreaCheck();
    return QMainWindow::eventFilter(watched, event);
}

void ZiridaViewer::RequestNavigatorImages() {
    navigatorImagesPending = true;
    QueueImageAreaCheck();
}

void ZiridaViewer::QueueImageAreaCheck() {
    // Several resizes in one layout pass queue a single zero-delay call; the flag is cleared when
    // FollowImageArea runs.
    if (imageAreaCheckPending) return;
    imageAreaCheckPending = true;
    QTimer::singleShot(0, this, &ZiridaViewer::FollowImageArea);
}

void ZiridaViewer::FollowImageArea() {
    // Both flags are cleared before any work, so a resize caused by the redisplay can queue a new
    // check.
    imageAreaCheckPending = false;
    const bool navigators = navigatorImagesPending;
    navigatorImagesPending = false;
    if (closing || imageState < 1) return;
    // A navigator request always redraws; otherwise the picture is redrawn only when the settled
    // viewport would give the label another size.
    if (navigators) {
        RedisplayCurrentImage();
        return;
    }
    const AV_Image& full =
        showOriginal == 1 ? enhance->GetInputImage() : enhance->GetVersionImage(shownVersion % 8);
    if (!HasPixels(full)) return;
    QScrollArea* area = ui.pImageScrollArea;
    // The label size is computed from the viewport's maximum size and the scroll bars' size hints,
    // and then compared with the label's current size.
    const ImageLabelGeometry geometry = ::ComputeImageLabelGeometry(
        zoomMode, area->maximumViewportSize(), area->horizontalScrollBar()->sizeHint().height(),
        area->verticalScrollBar()->sizeHint().width(), QSize(full.Width, full.Height), zoomModeFactor);
    if (geometry.label != imageLabel->size()) RedisplayCurrentImage();
}
