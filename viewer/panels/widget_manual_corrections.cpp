/*
 * Edits the main window's parameter set from the step buttons and their key shortcuts, and shows
 * the current values and two previews. Each colour, brightness, contrast, saturation or shadow
 * press builds a seven-entry delta and passes it to addCorrection, which adds it only to an
 * enhanced image, clamps every field, refreshes the controls and then signals the window.
 * updateControls must run before the step buttons are used, because it copies the step sizes and
 * monochrome tones from the settings into m_steps, which starts all zero. The monochrome buttons
 * toggle the mode through setForceMono, and Reset zeroes the values.
 */
#include "viewer/panels/widget_manual_corrections.h"

#include <QKeySequence>
#include <QMessageBox>
#include <cmath>

#include "viewer/driver/enhance.h"
#include "viewer/shell/zirida_viewer.h"

namespace {

// The six colour fields are kept in [-1, 1], the shadow brightening in
// [0, 1].
constexpr float kColorLimit = 1.0f;
constexpr float kShadowMaximum = 1.0f;
// Below this sum of magnitudes the three tones count as neutral; below this
// value the shadow brightening counts as off.
constexpr double kNeutralToneSum = 0.001;
constexpr double kShadowOff = 0.001;

// Field indices of the deltas.
enum Field { Red, Green, Blue, Brightness, Contrast, Saturation, Shadow, FieldCount };

// Sums magnitudes so that tones of opposite sign do not cancel: 0.1, -0.1 and 0 give 0.2, which
// counts as toned.
double ToneSum(const AV_EnhanceParFile& set) {
    return std::fabs(set.MonochromeToneR) + std::fabs(set.MonochromeToneG) + std::fabs(set.MonochromeToneB);
}

}  // namespace

CWidgetManualCorrections::CWidgetManualCorrections(ZiridaViewer* window, QWidget* parent)
    : QWidget(parent), m_window(window) {
    ui.setupUi(this);
    // The flag makes addCorrection warn once per panel, on the first press while the image is not
    // yet enhanced.
    m_firstTime = 1;
    ui.pLabelManCorrCurrSettings->clear();
    // The keys set here are repeated as text in the tool tips in retranslate, so a changed key
    // must be changed in both places.
    ui.pButtonCorrR->setShortcut(QKeySequence(Qt::Key_7));
    ui.pButtonCorrG->setShortcut(QKeySequence(Qt::Key_8));
    ui.pButtonCorrB->setShortcut(QKeySequence(Qt::Key_9));
    ui.pButtonCorrC->setShortcut(QKeySequence(Qt::Key_4));
    ui.pButtonCorrM->setShortcut(QKeySequence(Qt::Key_5));
    ui.pButtonCorrY->setShortcut(QKeySequence(Qt::Key_6));
    ui.pButtonCorrBrightnessPlus->setShortcut(QKeySequence(Qt::Key_Up));
    ui.pButtonCorrBrightnessMinus->setShortcut(QKeySequence(Qt::Key_Down));
    ui.pButtonCorrContrastPlus->setShortcut(QKeySequence(Qt::Key_2));
    ui.pButtonCorrContrastMinus->setShortcut(QKeySequence(Qt::Key_0));
    ui.pButtonCorrSaturationPlus->setShortcut(QKeySequence(Qt::Key_3));
    ui.pButtonCorrSaturationMinus->setShortcut(QKeySequence(Qt::Key_1));
    ui.pButtonReset->setShortcut(QKeySequence::Undo);
    ui.pButtonEnhance->setShortcut(QKeySequence(Qt::KeypadModifier | Qt::Key_Enter));
}

void CWidgetManualCorrections::retranslate() {
    const QString key = QStringLiteral("\n") + tr("Shortcut key") + QStringLiteral(": ");
    ui.pButtonCorrR->setToolTip(tr("Add Red") + key + QStringLiteral("7"));
    ui.pButtonCorrG->setToolTip(tr("Add Green") + key + QStringLiteral("8"));
    ui.pButtonCorrB->setToolTip(tr("Add Blue") + key + QStringLiteral("9"));
    ui.pButtonCorrC->setToolTip(tr("Add Cyan") + key + QStringLiteral("4"));
    ui.pButtonCorrM->setToolTip(tr("Add Magenta") + key + QStringLiteral("5"));
    ui.pButtonCorrY->setToolTip(tr("Add Yellow") + key + QStringLiteral("6"));
    ui.pButtonCorrBrightnessPlus->setToolTip(tr("Increase Brightness") + key + tr("Arrow Up"));
    ui.pButtonCorrBrightnessMinus->setToolTip(tr("Reduce Brightness") + key + tr("Arrow Down"));
    ui.pButtonCorrContrastPlus->setToolTip(tr("Increase Contrast") + key + QStringLiteral("2"));
    ui.pButtonCorrContrastMinus->setToolTip(tr("Reduce Contrast") + key + QStringLiteral("0"));
    ui.pButtonCorrSaturationPlus->setToolTip(tr("Increase Saturation") + key + QStringLiteral("3"));
    ui.pButtonCorrSaturationMinus->setToolTip(tr("Reduce Saturation") + key + QStringLiteral("1"));
    ui.pButtonCorrManShadowPlus->setToolTip(tr("Brighten up dark areas more"));
    ui.pButtonCorrManShadowMinus->setToolTip(tr("Brighten up dark areas less"));
    ui.pButtonCorrManForceMonoNeutral->setToolTip(
        tr("Toggle to convert image to neutral monochrome (black and white) or back to color. "));
    ui.pButtonCorrManForceMonoToned->setToolTip(
        tr("Toggle to convert image to toned (sepia-like) monochrome or back to color.") +
        QStringLiteral("\n") +
        tr("The applied monochrome tone can be modified in the Configuration-Settings menu."));
    ui.pButtonReset->setToolTip(tr("Reset the manual correction parameters to 0") + key +
                                tr("Undo (Ctrl + Z)"));
    ui.pButtonEnhance->setToolTip(tr("Enhance the image with the current manual corrections") + key +
                                  tr("Enter"));
    ui.pLabelOrigImage->setToolTip(tr("Original image without any corrections"));
    ui.pLabelModifiedImage->setToolTip(tr("Preview of image, enhanced and with applied manual corrections"));
    // The form's placeholder would replace the current values, which read
    // the same in every language.
    const QString values = ui.pLabelManCorrCurrSettings->text();
    ui.retranslateUi(this);
    ui.pLabelManCorrCurrSettings->setText(values);
}

void CWidgetManualCorrections::updateControls() {
    const ZiridaViewer& window = *m_window;
    const AV_EnhanceParFile& set = window.parameterSet;
    const AV_EnhancePars& pars = set.Pars;
    // A negative mode compares as a large unsigned value and disables.
    ui.pGroupBoxManCorr->setEnabled(window.enhancementAvailable && window.processingMode == 0 &&
                                    window.rerActive == 0 && window.imageState >= 1 &&
                                    uint32_t(pars.Enhancemode) <= 1u);
    // The button is off once the brightening is at or below 0.001. A press from above can still go
    // below 0, and addCorrection then clamps it.
    ui.pButtonCorrManShadowMinus->setEnabled(set.ShadowCorrection > kShadowOff);

    const CMiscellaneousSettings& misc = window.settings.miscellaneous;
    // The order follows the Step enum. The step buttons read these copies, so a changed setting
    // takes effect only after the next updateControls.
    m_steps = {misc.manualCorrRGBStep,    misc.manualCorrContrastStep, misc.manualCorrSaturationStep,
               misc.manualCorrShadowStep, misc.monochromeToneR,        misc.monochromeToneG,
               misc.monochromeToneB};

    // Each value has two decimals: red 0.1 and contrast -0.25 read "R0.10" and "contr.-0.25".
    ui.pLabelManCorrCurrSettings->setText(QStringLiteral("R%1 G%2 B%3 br.%4 contr.%5 sat.%6")
                                              .arg(double(pars.r), 0, 'f', 2)
                                              .arg(double(pars.g), 0, 'f', 2)
                                              .arg(double(pars.b), 0, 'f', 2)
                                              .arg(double(pars.brightness), 0, 'f', 2)
                                              .arg(double(pars.contrast), 0, 'f', 2)
                                              .arg(double(pars.saturation), 0, 'f', 2));

    QString special = tr("Special Corrections");
    // Shadow 0.3 with toned monochrome reads "Special Corrections: sh.0.30 toned monochr."; with
    // neither active, only the title is shown.
    if (set.ShadowCorrection > 0 || set.MonochromeMode > 0) special += QStringLiteral(": ");
    if (set.ShadowCorrection > 0)
        special += QStringLiteral("sh.%1 ").arg(double(set.ShadowCorrection), 0, 'f', 2);
    if (set.MonochromeMode > 0)
        special +=
            ToneSum(set) > kNeutralToneSum ? QStringLiteral("toned monochr.") : QStringLiteral("neutr.BW");
    ui.pLabelManSpecialCorrCurrSettings->setText(special);

    // The button of the active kind offers "Color" to switch back, and the other button keeps its
    // own label.
    const int mono = currentMonoMode();
    ui.pButtonCorrManForceMonoNeutral->setText(mono == 1 ? tr("Color") : tr("BW"));
    ui.pButtonCorrManForceMonoToned->setText(mono == 2 ? tr("Color") : tr("Sep."));
}

void CWidgetManualCorrections::setOriginalImage(const AV_Image& image) {
    // The driver's record is filled in place so that the preview computation reads it. An image
    // without pixels leaves the previous content, which is shown again.
    AV_Image& source = m_window->enhance->GetManCorrSourceImage();
    const QSize box = ui.pLabelOrigImage->size();
    if (image.Data != nullptr) m_imageHelper.ScaleImage(image, source, box.width(), box.height());
    ui.pLabelOrigImage->setImage(source, 0);
    update();
}

void CWidgetManualCorrections::setModifiedImage(const AV_Image& image) {
    ui.pLabelModifiedImage->setImage(image, 0);
    update();
}

int CWidgetManualCorrections::currentMonoMode() const {
    const AV_EnhanceParFile& set = m_window->parameterSet;
    // Mode 1 with tones 0.05, 0.02 and -0.03 sums to 0.10, which is above 0.001, so the result is
    // 2 (toned). All-zero tones give 1.
    if (set.MonochromeMode <= 0) return 0;
    return ToneSum(set) > kNeutralToneSum ? 2 : 1;
}

void CWidgetManualCorrections::warn(const QString& text) {
    // The box is modal: the call returns only after the user closes it.
    QMessageBox::warning(this, tr("Manual Correction"), text, QMessageBox::Ok);
}

void CWidgetManualCorrections::addCorrection(const Deltas& deltas) {
    AV_EnhanceParFile& set = m_window->parameterSet;
    AV_EnhancePars& pars = set.Pars;
    // Shadow lives in the set, not in Pars, so a pointer table lets one loop add and clamp all
    // seven fields.
    float* const fields[FieldCount] = {
        &pars.r, &pars.g, &pars.b, &pars.brightness, &pars.contrast, &pars.saturation, &set.ShadowCorrection};
    // Only an enhanced image (state 2) takes the deltas. Otherwise the press only asks for the
    // first enhancement, and the deltas are dropped.
    const bool enhanced = m_window->imageState == 2;
    if (enhanced) {
        for (int i = 0; i < FieldCount; ++i) *fields[i] += deltas[size_t(i)];
    } else if (m_firstTime == 1) {
        warn(tr(
            "This image has not been enhanced without manual correction.\nThis first time the image will be "
            "enhanced without manual correction."));
        m_firstTime = 0;
    }

    // Every field is limited, also one that arrived out of range from a
    // parameter file.
    int limited = 0;
    // Red 0.95 plus a step of 0.1 gives 1.05, which is set to 1 and counted, so the limit warning
    // follows. Shadow uses [0, 1] and the others use [-1, 1].
    for (int i = 0; i < FieldCount; ++i) {
        const float low = i == Shadow ? 0.0f : -kColorLimit;
        const float high = i == Shadow ? kShadowMaximum : kColorLimit;
        if (*fields[i] > high) {
            *fields[i] = high;
            ++limited;
        } else if (*fields[i] < low) {
            *fields[i] = low;
            ++limited;
        }
    }

    // The controls are refreshed before the enhancement signal and before the warning box, so the
    // texts already show the clamped values.
    updateControls();
    if (!enhanced) emit signalManCorrEnhance();
    if (limited > 0) warn(tr("Manual correction limit (stronger manual corrections are not possible)"));
}

void CWidgetManualCorrections::setForceMono(int mode) {
    AV_EnhanceParFile& set = m_window->parameterSet;
    const int current = currentMonoMode();
    // Neutral zeroes the tones and toned copies them from the settings. Toned with all-zero tones
    // in the settings therefore reads back as neutral.
    if (mode == 1) {
        set.MonochromeToneR = set.MonochromeToneG = set.MonochromeToneB = 0.0;
    } else {
        set.MonochromeToneR = m_steps[ToneR];
        set.MonochromeToneG = m_steps[ToneG];
        set.MonochromeToneB = m_steps[ToneB];
    }
    // With toned active (2), pressing neutral zeroes the tones and keeps the mode on, now as
    // neutral. Pressing neutral again finds current equal to 1, so the mode goes off.
    set.MonochromeMode = current == mode ? 0 : 1;
    updateControls();
    if (m_window->imageState != 2) emit signalManCorrEnhance();
}

void CWidgetManualCorrections::colorStep(int field, double step, double sign) {
    Deltas deltas{};
    // The sign picks the direction: a step of 0.05 with sign -1 adds -0.05 to the one field, and
    // the other six deltas stay zero.
    deltas[size_t(field)] = float(sign * step);
    addCorrection(deltas);
    emit signalManCorrChanged();
}

void CWidgetManualCorrections::on_pButtonReset_clicked() {
    AV_EnhanceParFile& set = m_window->parameterSet;
    AV_EnhancePars& pars = set.Pars;
    // The monochrome tones are left as they are; only the mode is switched off. No enhancement is
    // requested, only the changed signal.
    pars.r = pars.g = pars.b = 0.0f;
    pars.brightness = pars.contrast = pars.saturation = 0.0f;
    set.ShadowCorrection = 0.0f;
    set.MonochromeMode = 0;
    updateControls();
    emit signalManCorrChanged();
}

void CWidgetManualCorrections::on_pButtonEnhance_clicked() { emit signalManCorrEnhance(); }

void CWidgetManualCorrections::on_pButtonCorrManForceMonoToned_clicked() {
    setForceMono(2);
    emit signalManCorrChanged();
    emit signalManCorrEnhance();
}

void CWidgetManualCorrections::on_pButtonCorrManForceMonoNeutral_clicked() {
    setForceMono(1);
    emit signalManCorrChanged();
    emit signalManCorrEnhance();
}

void CWidgetManualCorrections::on_pButtonCorrManShadowMinus_clicked() {
    Deltas deltas{};
    // Subtracts one shadow step. addCorrection raises a negative result to 0 and warns.
    deltas[Shadow] = -float(m_steps[ShadowStep]);
    addCorrection(deltas);
    emit signalManCorrChanged();
    emit signalManCorrEnhance();
}

void CWidgetManualCorrections::on_pButtonCorrManShadowPlus_clicked() {
    Deltas deltas{};
    deltas[Shadow] = float(m_steps[ShadowStep]);
    addCorrection(deltas);
    emit signalManCorrChanged();
    emit signalManCorrEnhance();
}

void CWidgetManualCorrections::on_pButtonCorrSaturationMinus_clicked() {
    colorStep(Saturation, m_steps[SaturationStep], -1.0);
}
void CWidgetManualCorrections::on_pButtonCorrSaturationPlus_clicked() {
    colorStep(Saturation, m_steps[SaturationStep], 1.0);
}
void CWidgetManualCorrections::on_pButtonCorrBrightnessMinus_clicked() {
    colorStep(Brightness, m_steps[RgbStep], -1.0);
}
void CWidgetManualCorrections::on_pButtonCorrContrastPlus_clicked() {
    colorStep(Contrast, m_steps[ContrastStep], 1.0);
}
void CWidgetManualCorrections::on_pButtonCorrContrastMinus_clicked() {
    colorStep(Contrast, m_steps[ContrastStep], -1.0);
}
void CWidgetManualCorrections::on_pButtonCorrBrightnessPlus_clicked() {
    colorStep(Brightness, m_steps[RgbStep], 1.0);
}
// Yellow, magenta and cyan are the complements of blue, green and red, so each subtracts one step
// from that channel.
void CWidgetManualCorrections::on_pButtonCorrY_clicked() { colorStep(Blue, m_steps[RgbStep], -1.0); }
void CWidgetManualCorrections::on_pButtonCorrB_clicked() { colorStep(Blue, m_steps[RgbStep], 1.0); }
void CWidgetManualCorrections::on_pButtonCorrM_clicked() { colorStep(Green, m_steps[RgbStep], -1.0); }
void CWidgetManualCorrections::on_pButtonCorrG_clicked() { colorStep(Green, m_steps[RgbStep], 1.0); }
void CWidgetManualCorrections::on_pButtonCorrC_clicked() { colorStep(Red, m_steps[RgbStep], -1.0); }
void CWidgetManualCorrections::on_pButtonCorrR_clicked() { colorStep(Red, m_steps[RgbStep], 1.0); }
