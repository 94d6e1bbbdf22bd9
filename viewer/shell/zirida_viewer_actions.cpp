// The main window's answers to the version, enhance and red-eye buttons, the
// mode, language and help actions, and the mouse on the image label.
#include <QDate>
#include <QDesktopServices>
#include <QLocale>
#include <QMessageBox>
#include <QMouseEvent>
#include <QRect>
#include <QUrl>
#include <algorithm>
#include <iterator>

#include "viewer/config/dlg_options.h"
#include "viewer/driver/enhance.h"
#include "viewer/driver/image_helper.h"
#include "viewer/panels/image_label.h"
#include "viewer/panels/widget_enhancement_parameters.h"
#include "viewer/shell/dlg_about.h"
#include "viewer/shell/zirida_viewer.h"

namespace {

// Turns the main window's buttons, menu actions and image-label mouse signals into calls on the
// window's own state. Version browsing and the original/enhanced toggle go through ShowVersion and
// RefreshDisplay. Enhancing and the options dialog write into parameterSet and persist it with
// SaveSettings. While rerActive is 1, rectangles and clicks on the label become red-eye
// corrections instead of crops or a pixel readout. ConnectEnhancing wires the label's three
// signals to the slots at the end of the file.
const QString kSupportMailAddress = QStringLiteral("support@example.com");

// Date and time of the build, from the standard macros, so a support mail names the exact build it
// came from.
QString BuildDate() { return QStringLiteral(__DATE__); }
QString BuildTime() { return QStringLiteral(__TIME__); }

}  // namespace

void ZiridaViewer::ConnectEnhancing() {
    connect(imageLabel, SIGNAL(rubberBandDrawn(QRect)), this, SLOT(on_RubberBandDrawn(QRect)));
    connect(imageLabel, SIGNAL(rightMouseClickOnImage(QRect)), this, SLOT(on_RightMouseClickOnImage(QRect)));
    connect(imageLabel, SIGNAL(leftMouseClickOnImage(QMouseEvent*)), this,
            SLOT(on_LeftMouseClickOnImage(QMouseEvent*)));
}

// Mode 0 is single-image processing; the Single Image menu action reuses this handler.
void ZiridaViewer::on_pButtonLeaveSorvane_clicked() { SetProcessingMode(0); }

// The flag is not recomputed here; it is the value UpdateControls left, true only while
// shownVersion is below versionCounter - 1.
void ZiridaViewer::on_pButtonShowNext_clicked() {
    if (nextVersionAvailable) ShowVersion(shownVersion + 1);
}

// UpdateControls allows a step back only while shownVersion is above both 0 and versionCounter -
// 8. With versionCounter 10, version 3 may step to 2, but version 2 may not step to 1.
void ZiridaViewer::on_pButtonShowPrevious_clicked() {
    if (previousVersionAvailable) ShowVersion(shownVersion - 1);
}

void ZiridaViewer::on_pButtonShowOriginal_clicked() {
    // The first argument is the state being switched to: true while the original is not yet shown.
    // The version number becomes a slot index modulo kVersionSlots, so with N slots version N + 1
    // is slot 1.
    RefreshDisplay(showOriginal != 1, shownVersion % CEnhance::kVersionSlots, false);
    // Toggles between 0 and 1. UpdateControls then swaps the button caption and blocks Save and
    // version stepping while the original is shown.
    showOriginal = showOriginal != 1 ? 1 : 0;
    UpdateControls();
    imageLabel->update();
    update();
}

void ZiridaViewer::on_pButtonInteractiveRER_clicked() {
    // Any nonzero rerActive ends the mode, while the label handlers below react only to the value
    // 1.
    if (rerActive != 0)
        EndInteractiveRER();
    else
        StartInteractiveRER();
}

void ZiridaViewer::on_pButtonEnhance_clicked() {
    QString errMsg;
    EnhanceImage(errMsg);
    // Outside single-image mode the window is neither refreshed nor are settings saved here; batch
    // runs refresh through on_BatchProcessingState.
    if (processingMode != 0) return;
    UpdateControls();
    imageLabel->update();
    update();
    SaveSettings();
}

void ZiridaViewer::on_actionBatch_Processing_triggered() {
    SetProcessingMode(1);
    UpdateControls();
}

void ZiridaViewer::on_actionSingle_Image_Processing_triggered() {
    on_pButtonLeaveSorvane_clicked();
    UpdateControls();
}

void ZiridaViewer::on_actionSpanish_triggered() {
    // Stored in settings before SetLanguage applies it, so the next SaveSettings keeps the choice.
    settings.language = kSpanish;
    SetLanguage(kSpanish);
}

void ZiridaViewer::on_actionFrench_triggered() {
    settings.language = kFrench;
    SetLanguage(kFrench);
}

void ZiridaViewer::on_actionGerman_triggered() {
    settings.language = kGerman;
    SetLanguage(kGerman);
}

void ZiridaViewer::on_actionEnglish_triggered() {
    settings.language = kEnglish;
    SetLanguage(kEnglish);
}

void ZiridaViewer::on_actionSettings_triggered() {
    CDlgOptions dialog(this);
    dialog.setSettings(settings);
    // Cancel leaves settings untouched. On accept, the tabs are rebuilt before the library-facing
    // fields are copied into parameterSet, and settings are saved last.
    if (dialog.exec() != QDialog::Accepted) return;
    dialog.getSettings(settings);
    BuildLeftTab();
    UpdateLeftTabFrames();
    BuildRightTab();
    UpdateRightTabFrames();
    UpdateBarVisibility();

    // parameterSet carries these options to the library; UpdateControls hands them on through
    // SetSaveOptions whenever no batch runs.
    parameterSet.ResizeFacDetMode = settings.resizeCropping.resizeMode;
    parameterSet.OutputProfileMode = settings.saveOptions.outputColorSpace;
    parameterSet.JpegComprQuality = settings.saveOptions.jpegQuality;
    parameterSet.DPIResolutionSaveDefault = settings.saveOptions.dpiResolution;
    parameterSet.DPIResolutionSaveMode = settings.saveOptions.dpiSaveMode;
    // The field holds at most AV_TEXT_SIZE - 1 units and a terminating zero;
    // a longer path is cut there.
    std::fill(std::begin(parameterSet.OutputProfilePath), std::end(parameterSet.OutputProfilePath), 0);
    const QString& profile = settings.saveOptions.outputProfilePath;
    // Counts UTF-16 units, not characters. For a field of 8 units, a 10-unit path copies 7 and the
    // zero from the fill ends it, while a 3-unit path copies all 3.
    const int units = std::min(profile.size(), int(std::size(parameterSet.OutputProfilePath)) - 1);
    std::copy(profile.utf16(), profile.utf16() + units, parameterSet.OutputProfilePath);
    parameterSet.WriteResultFiles = settings.miscellaneous.writeResultFiles;

    SaveSettings();
    UpdateControls();
}

void ZiridaViewer::on_actionAbout_triggered() {
    CDlgAbout about(this, AboutText());
    about.exec();
}

void ZiridaViewer::on_actionOpenZiridaHomepage_triggered() {
    const QString address = MakerWebAddress();
    if (QDesktopServices::openUrl(QUrl(address, QUrl::TolerantMode))) return;
    // Without a browser the address is shown instead. RemoveScheme leaves it starting with two
    // slashes, which remove(0, 2) drops.
    const QString shown = QUrl(address, QUrl::TolerantMode).toString(QUrl::RemoveScheme).remove(0, 2);
    QMessageBox box(QMessageBox::Warning, tr("Open Homepage"),
                    tr("Could not open web browser.\nTo visit our homepage, go to \n%1").arg(shown),
                    QMessageBox::Ok, this);
    box.setDefaultButton(QMessageBox::Ok);
    box.exec();
}

QString ZiridaViewer::SupportMailText() const {
    // A mailto URL whose subject and body come from translated texts. The body ends in a support
    // block fenced by dash lines: today's date in English long format whatever the UI language,
    // then program version with build date and time, then libraryVersionText.
    QString text = QStringLiteral("mailto:") + kSupportMailAddress + QStringLiteral("?subject=") +
                   tr("Support request ZIRIDA image enhancement");
    text += QStringLiteral("&body=\n\n*** ") +
            tr("Please type your problem description here. If necessary, you may attach an image file.") +
            QStringLiteral(" ***\n\n\n\n------- ") + tr("Support Info (do not remove)") +
            QStringLiteral(" ") + QString(32, QLatin1Char('-')) + QStringLiteral("\n");
    text +=
        QLocale(QLocale::English, QLocale::AnyCountry).toString(QDate::currentDate(), QLocale::LongFormat);
    text += QStringLiteral("\nZiridaViewer ") + programVersion + QStringLiteral("   (") + BuildDate() +
            QStringLiteral(" ") + BuildTime() + QStringLiteral(")");
    text += QStringLiteral("\n") + libraryVersionText;
    text += QStringLiteral("\n") + QString(80, QLatin1Char('-')) + QStringLiteral("\n");
    return text;
}

void ZiridaViewer::on_actionSendSupportEmail_triggered() {
    // The text goes in unencoded, parsed in TolerantMode. If no mail client opens, only the bare
    // address is shown and the prepared body is lost.
    if (QDesktopServices::openUrl(QUrl(SupportMailText(), QUrl::TolerantMode))) return;
    QMessageBox box(QMessageBox::Warning, tr("Send Support Email"),
                    tr("Could not open email client.\nPlease email your support request to \n%1")
                        .arg(kSupportMailAddress),
                    QMessageBox::Ok, this);
    box.setDefaultButton(QMessageBox::Ok);
    box.exec();
}

void ZiridaViewer::on_actionExit_triggered() { close(); }

void ZiridaViewer::on_actionEnhance_Image_triggered() { on_pButtonEnhance_clicked(); }

// The enhancement-parameters panel reads and writes parameter files itself.
void ZiridaViewer::on_actionLoad_Enhancement_Parameter_Set_triggered() {
    enhancementParameters->on_pButtonEnhReadFromFile_clicked();
}

void ZiridaViewer::on_actionSave_Enhancement_Parameter_Set_triggered() {
    enhancementParameters->saveParameterSet();
}

void ZiridaViewer::on_UpdateDisplay() { UpdateControls(); }

void ZiridaViewer::on_RubberBandDrawn(QRect rect) {
    // Red-eye mode takes precedence: with rerActive 1 a drawn rectangle goes to DoInteractiveRER
    // with 0 and never reaches the crop, while a right click passes 1.
    if (rerActive == 1) {
        DoInteractiveRER(rect, 0);
        return;
    }
    if (cropSelectionActive == 1) ApplyCropRectangle(rect);
}

void ZiridaViewer::on_RightMouseClickOnImage(QRect rect) {
    if (rerActive == 1) DoInteractiveRER(rect, 1);
}

void ZiridaViewer::on_LeftMouseClickOnImage(QMouseEvent* event) {
    // Pixel readout happens only outside red-eye mode.
    if (rerActive == 1 || event == nullptr) return;
    // The pixel is read from whichever image is on screen: the original while showOriginal is 1,
    // otherwise the shown version.
    const AV_Image& image =
        showOriginal == 1 ? enhance->GetOriginalImage() : enhance->GetVersionImage(shownVersion);
    AV_ProcessOptions region{};
    // A zero-size rectangle at the click point is mapped into image coordinates, and its centre is
    // the pixel read. If GetImageRegion returns false or GetPixel returns a negative value, no
    // tooltip appears.
    if (!GetImageRegion(QRect(event->pos(), event->pos()), region, &image)) return;
    uint8_t red = 0, green = 0, blue = 0;
    if (CImageHelper::GetPixel(image, region.RegionCenterX, region.RegionCenterY, red, green, blue) < 0)
        return;
    // Appears next to the cursor as, for example, "XY = (120,45), RGB = (200,180,90)".
    const QString text = QStringLiteral("XY = (%1,%2), RGB = (%3,%4,%5)")
                             .arg(region.RegionCenterX)
                             .arg(region.RegionCenterY)
                             .arg(red)
                             .arg(green)
                             .arg(blue);
    imageLabel->showToolTipText(text, event->globalPos());
}
