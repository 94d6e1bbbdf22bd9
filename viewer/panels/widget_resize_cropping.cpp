/*
 * Shows and edits the resize and cropping part of the main window's parameter set and of the
 * stored resize-cropping settings. updateControls reads both into the widgets and enables them
 * according to the processing mode and the image state. Each edit handler parses its widget and
 * writes the value back. It then emits signalUpdateDisplay for resize values, or
 * signalResizeCroppingItemChanged for the two toggles and the crop coordinates. The area button
 * only forwards a signal, and retranslate refills the combo texts while keeping their selections.
 */
#include "viewer/panels/widget_resize_cropping.h"

#include <QSignalBlocker>
#include <QStringList>
#include <cmath>
#include <cstdint>
#include <limits>

#include "viewer/driver/parameter_set.h"
#include "viewer/shell/zirida_viewer.h"

namespace {

// The typed resize factor is kept within these bounds.
constexpr double kMinimumFactor = 0.0;
constexpr double kMaximumFactor = 10000.0;

// A crop coordinate as a signed decimal number, 0 when the text is not one.
int32_t CoordinateOf(const QString& text) {
    bool ok = false;
    // "-12" gives -12, while "12px" or an empty field gives 0.
    const int value = text.toInt(&ok, 10);
    return ok ? int32_t(value) : 0;
}

}  // namespace

CWidgetResizeCropping::CWidgetResizeCropping(ZiridaViewer* window, QWidget* parent)
    : QWidget(parent), m_window(window) {
    ui.setupUi(this);
}

void CWidgetResizeCropping::retranslate() {
    ui.pGroupBoxResizeOptions->setToolTip(
        tr("Check this to modify image size of enhanced image (resampling and cropping)."));
    ui.pLineEditResizeFactor->setToolTip(
        tr("Specify the factor, the image will be resized (1.0 =  same size)"));
    ui.pLineEditResizeOutputPixelSize->setToolTip(tr("Define the width/height of the output image in pixel"));
    ui.pComboBoxResizeMode->setToolTip(tr("Define the mode for specifying the resize data"));
    ui.pComboBoxResamplingMethod->setToolTip(tr("Define the method for resampling"));
    ui.pGroupBoxCroppingOptions->setToolTip(tr(
        "Check this for being able to crop the image. After range has been selected, \npress Enhance to crop "
        "the image."));
    ui.pButtonSelectArea->setToolTip(tr("draw the section to be cropped"));
    ui.pGroupBoxCroppingCoordinates->setToolTip(tr("pixel coordinates of the cropped section"));

    // The refills run with the combos' signals blocked, so the transient
    // indices of clearing and refilling never reach the set or the state.
    const int32_t mode = m_window->parameterSet.ResizeFacDetMode;
    {
        const QSignalBlocker blocker(ui.pComboBoxResizeMode);
        ui.pComboBoxResizeMode->clear();
        ui.pComboBoxResizeMode->addItems(QStringList{tr("Resampling Factor"), tr("Small Side [Pixel]"),
                                                     tr("Image Width [Pixel]"), tr("Image Height [Pixel]")});
        // A negative stored mode leaves the combo on its first entry, which the refill has made
        // current.
        if (mode >= 0) ui.pComboBoxResizeMode->setCurrentIndex(mode);
    }
    // The method is read before the clear, because clearing the combo drops its current index to
    // -1.
    const int method = ui.pComboBoxResamplingMethod->currentIndex();
    {
        const QSignalBlocker blocker(ui.pComboBoxResamplingMethod);
        ui.pComboBoxResamplingMethod->clear();
        ui.pComboBoxResamplingMethod->addItems(QStringList{tr("Default"), tr("Bicubic"), tr("Biquadratic"),
                                                           tr("Bilinear"), tr("Nearest Neighbor")});
        if (method >= 0) ui.pComboBoxResamplingMethod->setCurrentIndex(method);
    }
    ui.retranslateUi(this);
}

void CWidgetResizeCropping::updateControls() {
    ZiridaViewer& window = *m_window;
    AV_EnhanceParFile& set = window.parameterSet;
    const CResizeCroppingState& state = window.settings.resizeCroppingState;
    // Resizing applies in processing modes 0 and 1 and cropping only in mode 0. Both also need the
    // resize box on and rerActive at 0.
    const bool resizable = window.processingMode == 0 || window.processingMode == 1;
    const bool resizeActive = resizable && window.rerActive == 0 && set.ResizeOn != 0;
    const bool cropActive = resizeActive && window.processingMode == 0 && state.cropping != 0;

    ui.pGroupBoxResizeOptions->setEnabled(resizable);
    ui.pLineEditResizeFactor->setEnabled(resizeActive && set.ResizeFacDetMode == 0);
    ui.pLineEditResizeOutputPixelSize->setEnabled(resizeActive && set.ResizeFacDetMode != 0);
    ui.pComboBoxResamplingMethod->setEnabled(resizeActive);
    ui.pComboBoxResizeMode->setEnabled(resizeActive);
    ui.pGroupBoxCroppingOptions->setEnabled(resizeActive && window.processingMode == 0);
    for (QLineEdit* field : {ui.pLineEditCroppingCoordLeft, ui.pLineEditCroppingCoordTop,
                             ui.pLineEditCroppingCoordRight, ui.pLineEditCroppingCoordBottom})
        field->setEnabled(cropActive);
    // This writes window state: the mouse selection flag is cleared whenever cropping is
    // unavailable.
    if (!cropActive) window.cropSelectionActive = 0;
    // The button also needs an image and no selection already in progress.
    ui.pButtonSelectArea->setEnabled(cropActive && window.imageState >= 1 && window.cropSelectionActive == 0);

    ui.pLabelSelectAreaMouse->setText(window.cropSelectionActive != 0 ? tr("Area selectable with mouse")
                                                                      : QString());
    ui.pGroupBoxResizeOptions->setChecked(set.ResizeOn != 0);

    // Uses 'g' with six significant digits, so 1.25 reads "1.25" and 2.0 reads "2".
    ui.pLineEditResizeFactor->setText(tr("%1").arg(set.ResizeFactor, 0, 'g', 6));
    ui.pLineEditResizeOutputPixelSize->setText(tr("%1").arg(set.ResizePixSize));

    // Mode 0 shows the factor field. Modes 1, 2 and any other value show the pixel-size field,
    // captioned for the small side, the width or the height.
    if (set.ResizeFacDetMode == 0) {
        ui.pLabelResizeFactor->show();
        ui.pLineEditResizeFactor->show();
        ui.pLabelResizeOutputPixelSize->hide();
        ui.pLineEditResizeOutputPixelSize->hide();
    } else {
        ui.pLabelResizeFactor->hide();
        ui.pLineEditResizeFactor->hide();
        if (set.ResizeFacDetMode == 1)
            ui.pLabelResizeOutputPixelSize->setText(tr("Output pixel size small side"));
        else if (set.ResizeFacDetMode == 2)
            ui.pLabelResizeOutputPixelSize->setText(tr("Output pixel width"));
        else
            ui.pLabelResizeOutputPixelSize->setText(tr("Output pixel height"));
        ui.pLabelResizeOutputPixelSize->show();
        ui.pLineEditResizeOutputPixelSize->show();
    }

    ui.pComboBoxResizeMode->setCurrentIndex(set.ResizeFacDetMode);
    ui.pComboBoxResamplingMethod->setCurrentIndex(state.resizeMode);

    if (window.imageState >= 1) viewer::UpdateResizeFactor(set);

    ui.pGroupBoxCroppingOptions->setChecked(state.cropping != 0);
    ui.pLineEditCroppingCoordTop->setText(QString::number(state.cropTop));
    ui.pLineEditCroppingCoordBottom->setText(QString::number(state.cropBottom));
    ui.pLineEditCroppingCoordLeft->setText(QString::number(state.cropLeft));
    ui.pLineEditCroppingCoordRight->setText(QString::number(state.cropRight));

    if (resizeActive && window.imageState >= 1) {
        int32_t width = 0;
        int32_t height = 0;
        viewer::GetOutputSize(set, width, height);
        // The divisor is 2^20 pixels: 4000 by 3000 gives 12,000,000 / 1,048,576, shown as 11.44
        // MPixel.
        const double megapixels = double(width) * double(height) / 1048576.0;
        ui.pLabelResizeImageSize->setText(tr("Output image width %1, height %2, %3 MPixel")
                                              .arg(QString::number(uint32_t(width)),
                                                   QString::number(uint32_t(height)),
                                                   QString::number(megapixels, 'f', 2)));
    } else {
        ui.pLabelResizeImageSize->clear();
    }
}

void CWidgetResizeCropping::on_pComboBoxResizeMode_currentIndexChanged(int index) {
    // An emptied combo has no choice to store.
    if (index < 0) return;
    // Index 0 selects the factor field, and 1 to 3 select a pixel size for the small side, width
    // or height, as updateControls shows them.
    m_window->settings.resizeCropping.resizeMode = index;
    m_window->parameterSet.ResizeFacDetMode = index;
    emit signalUpdateDisplay();
}

void CWidgetResizeCropping::on_pLineEditResizeOutputPixelSize_editingFinished() {
    bool ok = false;
    const uint value = ui.pLineEditResizeOutputPixelSize->text().toUInt(&ok, 10);
    // The set holds the size as a signed 32-bit number; a larger one counts
    // as not a number.
    const bool fits = ok && value <= uint(std::numeric_limits<int32_t>::max());
    // "3000000000" exceeds 2147483647 and "-5" fails toUInt, so both store 0.
    m_window->parameterSet.ResizePixSize = fits ? int32_t(value) : 0;
    emit signalUpdateDisplay();
}

void CWidgetResizeCropping::on_pLineEditCroppingCoordBottom_editingFinished() {
    const int32_t value = CoordinateOf(ui.pLineEditCroppingCoordBottom->text());
    // Each coordinate is written to both the set and the stored state, so the two stay equal.
    m_window->parameterSet.CropBottom = value;
    m_window->settings.resizeCroppingState.cropBottom = value;
    emit signalResizeCroppingItemChanged();
}

void CWidgetResizeCropping::on_pLineEditCroppingCoordTop_editingFinished() {
    const int32_t value = CoordinateOf(ui.pLineEditCroppingCoordTop->text());
    m_window->parameterSet.CropTop = value;
    m_window->settings.resizeCroppingState.cropTop = value;
    emit signalResizeCroppingItemChanged();
}

void CWidgetResizeCropping::on_pLineEditCroppingCoordRight_editingFinished() {
    const int32_t value = CoordinateOf(ui.pLineEditCroppingCoordRight->text());
    m_window->parameterSet.CropRight = value;
    m_window->settings.resizeCroppingState.cropRight = value;
    emit signalResizeCroppingItemChanged();
}

void CWidgetResizeCropping::on_pLineEditCroppingCoordLeft_editingFinished() {
    const int32_t value = CoordinateOf(ui.pLineEditCroppingCoordLeft->text());
    m_window->parameterSet.CropLeft = value;
    m_window->settings.resizeCroppingState.cropLeft = value;
    emit signalResizeCroppingItemChanged();
}

void CWidgetResizeCropping::on_pButtonSelectArea_clicked() { emit signalSelectCroppingAreaClicked(); }

void CWidgetResizeCropping::on_pGroupBoxCroppingOptions_toggled(bool) {
    // The group's own state is compared with the stored flag, so setting
    // the stored value from updateControls emits nothing.
    const bool checked = ui.pGroupBoxCroppingOptions->isChecked();
    CResizeCroppingState& state = m_window->settings.resizeCroppingState;
    if (checked == (state.cropping != 0)) return;
    state.cropping = checked ? 1 : 0;
    emit signalResizeCroppingItemChanged();
}

void CWidgetResizeCropping::on_pComboBoxResamplingMethod_currentIndexChanged(int index) {
    if (index < 0) return;
    // The method index goes into both the stored state and the set, in the combo's order from
    // retranslate: 0 is Default and 4 is Nearest Neighbor.
    m_window->settings.resizeCroppingState.resizeMode = index;
    m_window->parameterSet.ResizeMode = index;
    emit signalUpdateDisplay();
}

void CWidgetResizeCropping::on_pLineEditResizeFactor_editingFinished() {
    bool ok = false;
    double factor = ui.pLineEditResizeFactor->text().toDouble(&ok);
    // "nan" converts; it would make every output size undefined.
    if (!ok || std::isnan(factor)) factor = 0.0;
    // "-2" becomes 0 and "20000" becomes 10000; unreadable text also gives 0.
    if (factor < kMinimumFactor) factor = kMinimumFactor;
    if (factor > kMaximumFactor) factor = kMaximumFactor;
    m_window->parameterSet.ResizeFactor = factor;
    emit signalUpdateDisplay();
}

void CWidgetResizeCropping::on_pGroupBoxResizeOptions_toggled(bool) {
    const bool checked = ui.pGroupBoxResizeOptions->isChecked();
    AV_EnhanceParFile& set = m_window->parameterSet;
    // This is the same guard as for the cropping box: a state that already matches the set emits
    // nothing.
    if (checked == (set.ResizeOn != 0)) return;
    set.ResizeOn = checked ? 1 : 0;
    // Turning resize on or off also copies the set's resampling method into the stored state.
    m_window->settings.resizeCroppingState.resizeMode = set.ResizeMode;
    emit signalResizeCroppingItemChanged();
}
