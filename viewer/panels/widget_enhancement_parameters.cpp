/*
 * Binds the enhancement-parameter form to the main window's live parameter set. updateControls
 * pushes a record into the widgets with their signals blocked, then sets enabled states, values
 * and the group title. User edits flow back: a line edit moves its slider, and a slider writes its
 * field as float and rewrites the text. A combo or check box writes its mode field, and each write
 * emits signalUpdateDisplay. The reset, read and save buttons replace or write the whole set
 * through the main window and record a reference copy, which the title compares against to mark
 * changes.
 */
#include "viewer/panels/widget_enhancement_parameters.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QMessageBox>
#include <QSignalBlocker>
#include <QStandardPaths>
#include <utility>

#include "viewer/driver/parameter_set.h"
#include "viewer/shell/zirida_viewer.h"

namespace {

// Texts of the file steps that the main window's other file texts share.
QString WindowText(const char* text) { return QCoreApplication::translate("ZiridaViewer", text); }

// One filter serves both the read and the save dialog.
QString ParameterFileFilter() {
    return CWidgetEnhancementParameters::tr("Parameter ini files (*.ini);;All Files (*.*)");
}

// Sets a widget value with its signals blocked for the length of the call, so slots that write the
// parameter set and emit signalUpdateDisplay do not run for values the program sets. Widget names
// the class that declares the setter, e.g. QAbstractButton for setChecked on a check box.
template <typename Widget, typename Value>
void SetSilently(Widget* widget, void (Widget::*setter)(Value), Value value) {
    const QSignalBlocker blocker(widget);
    (widget->*setter)(value);
}

}  // namespace

// setupUi also connects the on_<object>_<signal> slots below by name, so renaming a form object or
// a slot cuts its connection without a compile error.
CWidgetEnhancementParameters::CWidgetEnhancementParameters(ZiridaViewer* window, QWidget* parent)
    : QWidget(parent), m_window(window) {
    ui.setupUi(this);
}

// Takes the panel state from the main window's current flags; the two-argument overload does the
// work.
void CWidgetEnhancementParameters::updateControls(const AV_EnhanceParFile& record) {
    updateControls(record, {m_window->enhancementAvailable, m_window->processingMode, m_window->rerActive});
}

void CWidgetEnhancementParameters::updateControls(const AV_EnhanceParFile& record,
                                                  const viewer::ParameterPanelState& state) {
    // A mode that no item shows would reach the library unseen.
    const AV_EnhancePars& defaults = m_window->initParameterSet.Pars;
    // This call changes the window's live set, not only the shown copy, so both keep only modes
    // that some combo item can show, with the initial set supplying the limits.
    viewer::LimitModesToComboItems(m_window->parameterSet.Pars, defaults);
    // The record itself stays untouched; only a copy is limited and displayed.
    AV_EnhancePars pars = record.Pars;
    viewer::LimitModesToComboItems(pars, defaults);

    SetSilently<QComboBox, int>(ui.pComboBoxEnhanceMode, &QComboBox::setCurrentIndex, pars.Enhancemode);
    // SKIPmode counts as on only when exactly 1, while the other switches treat any non-zero value
    // as on.
    SetSilently<QAbstractButton, bool>(ui.pCheckBoxEnhArtificial, &QAbstractButton::setChecked,
                                       pars.SKIPmode == 1);
    SetSilently<QAbstractButton, bool>(ui.pCheckBoxLocalSharpening, &QAbstractButton::setChecked,
                                       pars.SHPmode != 0);
    SetSilently<QComboBox, int>(ui.pComboBoxRERMode, &QComboBox::setCurrentIndex, pars.RERmode);
    SetSilently<QComboBox, int>(ui.pComboBoxGAMode, &QComboBox::setCurrentIndex, pars.GAmode);
    SetSilently<QComboBox, int>(ui.pComboBoxNRMode, &QComboBox::setCurrentIndex, pars.NoiseRedMode);
    SetSilently<QComboBox, int>(ui.pComboBoxProcSeq, &QComboBox::setCurrentIndex, pars.ProcessingSequence);
    SetSilently<QGroupBox, bool>(ui.pGroupBoxFaceCorrection, &QGroupBox::setChecked, pars.FDmode != 0);

    // Enabled states and values both work from the limited copy, so they agree with what the
    // combos show.
    setEnabledStates(pars, state);
    fillValues(pars);

    // The reference is the set as last reset, read or saved; any difference from it is flagged in
    // the title.
    const bool differs = viewer::ParametersDiffer(pars, m_referenceSet);
    // The title carries only the file name without its folder, or no name after a reset.
    ui.pGroupBoxEnhancementParameters->setTitle(viewer::ParameterPanelTitle(
        tr("Enhancement Parameters"),
        m_parameterFileName.isEmpty() ? QString() : QFileInfo(m_parameterFileName).fileName(), differs));
}

void CWidgetEnhancementParameters::setEnabledStates(const AV_EnhancePars& pars,
                                                    const viewer::ParameterPanelState& state) {
    const viewer::ParameterPanelEnabled enabled = viewer::EnabledControls(pars, state);
    // EnabledControls gives one flag per group of controls, and this table fans each flag out to
    // its widgets; a widget missing here keeps whatever enabled state it had.
    const std::pair<QWidget*, bool> widgets[] = {
        {ui.pGroupBoxEnhancementParameters, enabled.content},
        {ui.pGroupBoxGlobalCorrection, enabled.corrections},
        {ui.pGroupBoxLocalCorrection, enabled.corrections},
        {ui.pGroupBoxLocalSkinCorrection, enabled.corrections},
        {ui.pGroupBoxLocalSkyCorrection, enabled.corrections},
        {ui.pGroupBoxLocalVegetationCorrection, enabled.corrections},
        {ui.pLineEditRedeyeCorrStrength, enabled.redeyeStrength},
        {ui.pSliderRedeyeCorrStrength, enabled.redeyeStrength},
        {ui.pLabel_RERstrength, enabled.redeyeStrength},
        {ui.pLineEditLocalSharpening, enabled.localSharpening},
        {ui.pSliderLocalSharpening, enabled.localSharpening},
        {ui.pLabel_NRstrength, enabled.noiseReduction},
        {ui.pLineEditNoiseReductionStrength, enabled.noiseReduction},
        {ui.pSliderNoiseReductionStrength, enabled.noiseReduction},
        {ui.pLabel_NRmonostrength, enabled.noiseReduction},
        {ui.pLineEditNoiseReductionMonoStrength, enabled.noiseReduction},
        {ui.pSliderNoiseReductionMonoStrength, enabled.noiseReduction},
        {ui.pLineEditNoiseAddStrength, enabled.noiseAddStrength},
        {ui.pSliderNoiseAddStrength, enabled.noiseAddStrength},
        {ui.pComboBoxEnhanceMode, enabled.sequenceCombos},
        {ui.pComboBoxProcSeq, enabled.sequenceCombos},
        {ui.pCheckBoxEnhArtificial, enabled.modeCheckBoxes},
        {ui.pCheckBoxLocalSharpening, enabled.modeCheckBoxes},
        {ui.pGroupBoxRedeyeCorrection, enabled.redeyeGroup},
        {ui.pGroupBoxNoiseAddition, enabled.noiseGroups},
        {ui.pGroupBoxNoiseReduction, enabled.noiseGroups},
        {ui.pLineEditGlobalSharpening, enabled.globalSharpening},
        {ui.pSliderGlobalSharpening, enabled.globalSharpening},
    };
    // Every widget gets an explicit state on each call, so a group switched off earlier comes back
    // on once its flag is true again.
    for (const auto& [widget, on] : widgets) widget->setEnabled(on);
}

// values is a non-const copy because row.field yields an assignable field (sliderMoved writes
// through it), while pars is const.
void CWidgetEnhancementParameters::fillValues(const AV_EnhancePars& pars) {
    AV_EnhancePars values = pars;
    // Every row in kParameterRows needs a line edit and a slider of those names in the form, since
    // the findChild results are used without a check.
    for (const viewer::ParameterRow& row : viewer::kParameterRows) {
        // The slider follows the value as the line edit shows it.
        const QString text = viewer::ValueText(row.field(values));
        findChild<QLineEdit*>(QLatin1String(row.lineEdit))->setText(text);
        // The slider is set silently, so sliderMoved neither writes the value back nor emits
        // signalUpdateDisplay; setText does not trigger editingFinished either, which fires only
        // on Return or focus loss.
        SetSilently<QAbstractSlider, int>(findChild<QSlider*>(QLatin1String(row.slider)),
                                          &QAbstractSlider::setValue,
                                          viewer::SliderPosition(row, viewer::ParseValueText(text)));
    }
}

void CWidgetEnhancementParameters::retranslate() {
    // The texts are translated here rather than once at startup, so a language change followed by
    // retranslate replaces them.
    const std::pair<QWidget*, QString> toolTips[] = {
        {ui.pComboBoxEnhanceMode, tr("Controls if the enhancement of brightness and colors is applied. ")},
        {ui.pCheckBoxEnhArtificial,
         tr("If checked, images that are detected as artificial (drawings, graphical art, etc) \n are also "
            "enhanced. If unchecked, such images are not enhanced.")},
        {ui.pCheckBoxLocalSharpening, tr("If checked, locally varying sharpening is applied, with strength "
                                         "\ncontrolled by Sharpening slider "
                                         "of Local Corrections.")},
        {ui.pLineEditGlobalBrightness, tr("Controls strength of exposure brightness correction. With a "
                                          "\nsmaller value, underexposed images "
                                          "will remain darker.")},
        {ui.pLineEditGlobalColor,
         tr("Controls strength of exposure color correction (removal of color casts).\nA smaller value will "
            "lead to a more cautious removal of color casts.")},
        {ui.pLineEditLocalColor, tr("Controls the strength of local color correction.")},
        {ui.pLineEditLocalHighlights,
         tr("Controls how strongly bright image areas (highlights) are darkened.\nA smaller value leaves "
            "highlights brighter than a larger value.")},
        {ui.pLineEditLocalShadows,
         tr("Controls how strongly dark image areas (shadows) are brightened up.\nA smaller value leaves "
            "shadows darker, a larger value brightens them up more.")},
        {ui.pLineEditLocalSharpening,
         tr("Controls the strength of local sharpening (mainly in vegetation areas).")},
        {ui.pLineEditGlobalSharpening,
         tr("Controls the strength of global sharpening, for instance to adapt output to a \nparticular "
            "printing device. For adjustment, do not rely on monitor display.")},
        {ui.pComboBoxProcSeq,
         tr("Controls the processing sequence, i.e. if resampling is done after or before rest of "
            "enhancement "
            "(not relevant if resampling is disabled). Default sequence: resampling after enhancement.")},
        {ui.pGroupBoxRedeyeCorrection,
         tr("Controls if the Red-eye correction is applied or not. Use strength sliders to adjust \nred-eye "
            "detection and correction strength. A higher strength value leads to \nmore detected and "
            "corrected red eyes, but also to more false positives.\nUse Safe mode - the Extended Mode is "
            "only "
            "recommended to force stronger Red-eye \ncorrection on individual, not ideally corrected "
            "images.")},
        {ui.pGroupBoxNoiseReduction,
         tr("Controls if noise reduction is applied on grainy images or not. Use the \nDynamic Noise "
            "Profiling mode for automatic detection of noise strength. The Strength \nslider controls how "
            "strongly noise is removed for usual color images. The \nMonochrome strength slider controls "
            "noise reduction on images detected as monochrome.")},
        {ui.pGroupBoxNoiseAddition,
         tr("Controls if noise addition is applied on images or not. The Strength \nslider controls how "
            "strongly luminance grain is applied.")},
        {ui.pLineEditLocalSkinCorrHue,
         tr("Controls the color hue of the average skin tone. Values larger than 0 will lead \nto a more "
            "yellow skin tone, values below 0 will shift the skin tones towards magenta. \nCorrection "
            "strength is also controlled by Strength slider in this group and will \nbe less visible for low "
            "strength values. Saturation, Brightness and Contrast of \naverage skin tone can also be "
            "modified - only recommended for advanced users.")},
        {ui.pLineEditLocalSkyCorrHue,
         tr("Same function as skin correction group, but for sky color tones. Positive Hue \nvalues will "
            "shift sky color towards blue, negative values towards green.")},
        {ui.pLineEditLocalVegCorrHue,
         tr("Same function as skin correction group, but for vegetation color tones (foliage). \nPositive "
            "(negative) Hue values will shift vegetation color towards cyan (yellow).")},
        {ui.pButtonEnhDefaultSetting, tr("Reset all enhancement parameters to default values.")},
        {ui.pButtonEnhReadFromFile, tr("Read enhancement parameter set from text file.")},
        {ui.pButtonEnhSaveToFile, tr("Save current enhancement parameter set to text file.")},
    };
    for (const auto& [widget, tip] : toolTips) widget->setToolTip(tip);
    // These four strength line edits are left with no tool tip.
    for (QWidget* widget : {static_cast<QWidget*>(ui.pLineEditRedeyeCorrStrength),
                            static_cast<QWidget*>(ui.pLineEditNoiseReductionStrength),
                            static_cast<QWidget*>(ui.pLineEditNoiseReductionMonoStrength),
                            static_cast<QWidget*>(ui.pLineEditNoiseAddStrength)})
        widget->setToolTip(QString());
    // Builds twelve object names from zone and value, e.g. pLineEditLocalSkyCorrContrast, and
    // clears each one's tool tip; the parts must match the form's names as spelled there.
    for (const char* zone : {"Skin", "Sky", "Veg"})
        for (const char* value : {"Staturation", "Brightness", "Contrast", "Strength"})
            findChild<QLineEdit*>(QStringLiteral("pLineEditLocal%1Corr%2").arg(zone, value))
                ->setToolTip(QString());

    // Refilled with signals blocked: the fields never see the emptied box.
    for (const viewer::ModeCombo& mode : viewer::kModeCombos) {
        auto* combo = findChild<QComboBox*>(QLatin1String(mode.name));
        const QSignalBlocker blocker(combo);
        // The chosen index is kept across the clear and restored, so the same mode stays selected;
        // -1, nothing chosen, is left as it is.
        const int index = combo->currentIndex();
        combo->clear();
        // Items come from kModeCombos in index order, so an item's position is the mode value the
        // matching slot writes.
        for (int i = 0; i < mode.itemCount; ++i) combo->addItem(tr(mode.items[i]));
        if (index >= 0) combo->setCurrentIndex(index);
    }
    ui.retranslateUi(this);
}

void CWidgetEnhancementParameters::lineEditFinished(const char* lineEdit) {
    // The name must be in kParameterRows, since the row is dereferenced without a check.
    const viewer::ParameterRow* row = viewer::FindParameterRow(QLatin1String(lineEdit));
    const double value = viewer::ParseValueText(findChild<QLineEdit*>(QLatin1String(lineEdit))->text());
    // Signals stay on here, so the slider's valueChanged runs sliderMoved, which writes the field
    // and rewrites the text from the slider position.
    findChild<QSlider*>(QLatin1String(row->slider))->setValue(viewer::SliderPosition(*row, value));
}

void CWidgetEnhancementParameters::sliderMoved(const char* slider, int position) {
    const viewer::ParameterRow* row = viewer::FindParameterRow(QLatin1String(slider));
    // The field receives the value SliderValue gives for the position, stored as float in the
    // window's live set, and the line edit then shows that value instead of the typed text.
    const double value = viewer::SliderValue(*row, position);
    row->field(m_window->parameterSet.Pars) = float(value);
    findChild<QLineEdit*>(QLatin1String(row->lineEdit))->setText(viewer::ValueText(value));
    // Each slider change, whether dragged or set by lineEditFinished, asks for a redraw.
    emit signalUpdateDisplay();
}

// field points to one int32_t member of AV_EnhancePars, so one method serves every combo and check
// box.
void CWidgetEnhancementParameters::setMode(int32_t AV_EnhancePars::*field, int32_t value) {
    m_window->parameterSet.Pars.*field = value;
    emit signalUpdateDisplay();
}

void CWidgetEnhancementParameters::on_pComboBoxEnhanceMode_currentIndexChanged(int index) {
    // Index -1 means no item is chosen and is never written to the set.
    if (index >= 0) setMode(&AV_EnhancePars::Enhancemode, index);
}

void CWidgetEnhancementParameters::on_pComboBoxRERMode_currentIndexChanged(int index) {
    if (index >= 0) setMode(&AV_EnhancePars::RERmode, index);
}

void CWidgetEnhancementParameters::on_pComboBoxNRMode_currentIndexChanged(int index) {
    if (index >= 0) setMode(&AV_EnhancePars::NoiseRedMode, index);
}

void CWidgetEnhancementParameters::on_pComboBoxGAMode_currentIndexChanged(int index) {
    if (index >= 0) setMode(&AV_EnhancePars::GAmode, index);
}

void CWidgetEnhancementParameters::on_pComboBoxProcSeq_currentIndexChanged(int index) {
    if (index >= 0) setMode(&AV_EnhancePars::ProcessingSequence, index);
}

void CWidgetEnhancementParameters::on_pCheckBoxLocalSharpening_stateChanged(int) {
    // The int state is ignored and isChecked is read instead, so the field only ever takes 1 or 0.
    setMode(&AV_EnhancePars::SHPmode, ui.pCheckBoxLocalSharpening->isChecked() ? 1 : 0);
}

void CWidgetEnhancementParameters::on_pCheckBoxEnhArtificial_stateChanged(int) {
    setMode(&AV_EnhancePars::SKIPmode, ui.pCheckBoxEnhArtificial->isChecked() ? 1 : 0);
}

void CWidgetEnhancementParameters::on_pGroupBoxFaceCorrection_clicked(bool checked) {
    // QGroupBox emits clicked for user clicks and click(), not for setChecked, so updateControls
    // does not land here.
    setMode(&AV_EnhancePars::FDmode, checked ? 1 : 0);
}

void CWidgetEnhancementParameters::on_pButtonEnhDefaultSetting_clicked() {
    QMessageBox box(QMessageBox::Question, tr("Information"),
                    tr("You can select, if you want to reset \n- the enhancement values only or \n- also the "
                       "global settings and resize settings."),
                    QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel, this);
    box.setInformativeText(tr("Do you want to reset the enhancement values only?"));
    box.setDefaultButton(QMessageBox::Yes);
    const int answer = box.exec();
    // Yes resets the enhancement values only, No also the global and resize settings; Cancel or
    // closing the box changes nothing.
    if (answer != QMessageBox::Yes && answer != QMessageBox::No) return;
    m_window->SetParameterSet(m_window->initParameterSet, answer == QMessageBox::Yes);
    m_parameterFileName.clear();
    // With the file name cleared and the reference set to the defaults, the title shows no file
    // and no difference until the next edit.
    m_referenceSet = m_window->initParameterSet.Pars;
    emit signalUpdateDisplay();
}

void CWidgetEnhancementParameters::on_pButtonEnhReadFromFile_clicked() {
    // The notice is shown only on the first read during the panel's life.
    showNotice(m_readNoticeShown,
               WindowText("Reading ini-file may not only read enhancement parameters,\nbut also resize "
                          "parameter settings and some global settings\n(e.g. ICC profile settings)."));
    const QString path = QFileDialog::getOpenFileName(this, WindowText("Read INI-file"), parameterFolder(),
                                                      ParameterFileFilter());
    // An empty path means the dialog was cancelled, and nothing is read.
    if (path.isEmpty()) return;

    QMessageBox box(QMessageBox::Question, WindowText("Information"),
                    WindowText("You can select, if you want to read \n- the enhancement values only or \n- "
                               "also the global settings and resize settings."),
                    QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel, this);
    box.setInformativeText(tr("Do you want to read the enhancement values only?"));
    box.setDefaultButton(QMessageBox::Yes);
    const int answer = box.exec();
    // Cancel or closing the box ends the read before any file is touched.
    if (answer != QMessageBox::Yes && answer != QMessageBox::No) return;

    // A failed read leaves the file name and reference as they were; the display is refreshed
    // either way.
    if (m_window->ReadParameterSet(path, answer == QMessageBox::Yes)) {
        // The reference is the set as it will be shown.
        viewer::LimitModesToComboItems(m_window->parameterSet.Pars, m_window->initParameterSet.Pars);
        // The limiting runs first, so the reference equals what updateControls will show and the
        // title reports no difference right after a read.
        rememberParameterFile(path);
    }
    emit signalUpdateDisplay();
}

void CWidgetEnhancementParameters::on_pButtonEnhSaveToFile_clicked() { saveParameterSet(); }

void CWidgetEnhancementParameters::saveParameterSet() {
    showNotice(m_writeNoticeShown,
               WindowText("Writing ini-file may not only write enhancement parameters,\nbut also resize "
                          "parameter settings and some global settings\n(e.g. ICC profile settings)."));
    const QString path = QFileDialog::getSaveFileName(this, WindowText("Save INI-file"), parameterFolder(),
                                                      ParameterFileFilter());
    if (path.isEmpty()) return;
    // The question about manual corrections comes only after a path was chosen, so a cancelled
    // dialog asks nothing.
    const bool withManualCorrections = m_window->AskSaveManualCorrections(m_window->parameterSet, true);
    // path.utf16() stays valid through the call because path lives until the method returns; the
    // cast only renames the 16-bit character type.
    if (!viewer::WriteParFile(m_window->parameterSet, reinterpret_cast<const char16_t*>(path.utf16()),
                              withManualCorrections)) {
        // The dialog closed as on success: without a word the user would
        // take the set for saved.
        QMessageBox::warning(this, WindowText("Save INI-file"),
                             WindowText("The parameter file could not be written:\n%1").arg(path),
                             QMessageBox::Ok);
        return;
    }
    // Only a file that was written becomes the reference and the title's file name.
    rememberParameterFile(path);
    emit signalUpdateDisplay();
}

void CWidgetEnhancementParameters::showNotice(bool& shown, const QString& text) {
    // The flag is set only once the box is closed, so every later call returns here.
    if (shown) return;
    QMessageBox box(QMessageBox::Information, WindowText("Information"), text, QMessageBox::Ok, this);
    box.exec();
    shown = true;
}

QString CWidgetEnhancementParameters::parameterFolder() const {
    // A folder that cannot be created leaves the dialog in its own start
    // folder.
    const QString folder = QStandardPaths::writableLocation(QStandardPaths::AppLocalDataLocation);
    QDir().mkpath(folder);
    return folder;
}

void CWidgetEnhancementParameters::rememberParameterFile(const QString& path) {
    m_parameterFileName = path;
    // Stores a copy of the live set as it stands now, so later edits show as a difference in the
    // title.
    m_referenceSet = m_window->parameterSet.Pars;
}

// Each slot pair passes its own object name, and the row is looked up by that name, so the text
// must match the form's object name exactly.
void CWidgetEnhancementParameters::on_pLineEditGlobalBrightness_editingFinished() {
    lineEditFinished("pLineEditGlobalBrightness");
}
// Runs both for drags and when lineEditFinished moves the slider, but not during fillValues, which
// blocks the slider's signals.
void CWidgetEnhancementParameters::on_pSliderGlobalBrightness_valueChanged(int position) {
    sliderMoved("pSliderGlobalBrightness", position);
}
void CWidgetEnhancementParameters::on_pLineEditGlobalColor_editingFinished() {
    lineEditFinished("pLineEditGlobalColor");
}
void CWidgetEnhancementParameters::on_pSliderGlobalColor_valueChanged(int position) {
    sliderMoved("pSliderGlobalColor", position);
}
void CWidgetEnhancementParameters::on_pLineEditLocalColor_editingFinished() {
    lineEditFinished("pLineEditLocalColor");
}
void CWidgetEnhancementParameters::on_pSliderLocalColor_valueChanged(int position) {
    sliderMoved("pSliderLocalColor", position);
}
void CWidgetEnhancementParameters::on_pLineEditLocalHighlights_editingFinished() {
    lineEditFinished("pLineEditLocalHighlights");
}
void CWidgetEnhancementParameters::on_pSliderLocalHighlights_valueChanged(int position) {
    sliderMoved("pSliderLocalHighlights", position);
}
void CWidgetEnhancementParameters::on_pLineEditLocalShadows_editingFinished() {
    lineEditFinished("pLineEditLocalShadows");
}
void CWidgetEnhancementParameters::on_pSliderLocalShadows_valueChanged(int position) {
    sliderMoved("pSliderLocalShadows", position);
}
void CWidgetEnhancementParameters::on_pLineEditSkinToneRecovery_editingFinished() {
    lineEditFinished("pLineEditSkinToneRecovery");
}
void CWidgetEnhancementParameters::on_pSliderSkinToneRecovery_valueChanged(int position) {
    sliderMoved("pSliderSkinToneRecovery", position);
}
void CWidgetEnhancementParameters::on_pLineEditAdaptiveFlashStrength_editingFinished() {
    lineEditFinished("pLineEditAdaptiveFlashStrength");
}
void CWidgetEnhancementParameters::on_pSliderAdaptiveFlashStrength_valueChanged(int position) {
    sliderMoved("pSliderAdaptiveFlashStrength", position);
}
void CWidgetEnhancementParameters::on_pLineEditLocalSharpening_editingFinished() {
    lineEditFinished("pLineEditLocalSharpening");
}
void CWidgetEnhancementParameters::on_pSliderLocalSharpening_valueChanged(int position) {
    sliderMoved("pSliderLocalSharpening", position);
}
void CWidgetEnhancementParameters::on_pLineEditGlobalSharpening_editingFinished() {
    lineEditFinished("pLineEditGlobalSharpening");
}
void CWidgetEnhancementParameters::on_pSliderGlobalSharpening_valueChanged(int position) {
    sliderMoved("pSliderGlobalSharpening", position);
}
void CWidgetEnhancementParameters::on_pLineEditLocalSkinCorrHue_editingFinished() {
    lineEditFinished("pLineEditLocalSkinCorrHue");
}
void CWidgetEnhancementParameters::on_pSliderLocalSkinCorrHue_valueChanged(int position) {
    sliderMoved("pSliderLocalSkinCorrHue", position);
}
// The line edit of this row is named with Staturation while its slider uses Saturation, so
// FindParameterRow must find the same row under either spelling.
void CWidgetEnhancementParameters::on_pLineEditLocalSkinCorrStaturation_editingFinished() {
    lineEditFinished("pLineEditLocalSkinCorrStaturation");
}
// Same row as the line edit above, reached through the slider's spelling.
void CWidgetEnhancementParameters::on_pSliderLocalSkinCorrSaturation_valueChanged(int position) {
    sliderMoved("pSliderLocalSkinCorrSaturation", position);
}
void CWidgetEnhancementParameters::on_pLineEditLocalSkinCorrBrightness_editingFinished() {
    lineEditFinished("pLineEditLocalSkinCorrBrightness");
}
void CWidgetEnhancementParameters::on_pSliderLocalSkinCorrBrightness_valueChanged(int position) {
    sliderMoved("pSliderLocalSkinCorrBrightness", position);
}
void CWidgetEnhancementParameters::on_pLineEditLocalSkinCorrContrast_editingFinished() {
    lineEditFinished("pLineEditLocalSkinCorrContrast");
}
void CWidgetEnhancementParameters::on_pSliderLocalSkinCorrContrast_valueChanged(int position) {
    sliderMoved("pSliderLocalSkinCorrContrast", position);
}
void CWidgetEnhancementParameters::on_pLineEditLocalSkinCorrStrength_editingFinished() {
    lineEditFinished("pLineEditLocalSkinCorrStrength");
}
void CWidgetEnhancementParameters::on_pSliderLocalSkinCorrStrength_valueChanged(int position) {
    sliderMoved("pSliderLocalSkinCorrStrength", position);
}
void CWidgetEnhancementParameters::on_pLineEditLocalSkyCorrHue_editingFinished() {
    lineEditFinished("pLineEditLocalSkyCorrHue");
}
void CWidgetEnhancementParameters::on_pSliderLocalSkyCorrHue_valueChanged(int position) {
    sliderMoved("pSliderLocalSkyCorrHue", position);
}
// The sky row repeats the two spellings of the skin row.
void CWidgetEnhancementParameters::on_pLineEditLocalSkyCorrStaturation_editingFinished() {
    lineEditFinished("pLineEditLocalSkyCorrStaturation");
}
void CWidgetEnhancementParameters::on_pSliderLocalSkyCorrSaturation_valueChanged(int position) {
    sliderMoved("pSliderLocalSkyCorrSaturation", position);
}
void CWidgetEnhancementParameters::on_pLineEditLocalSkyCorrBrightness_editingFinished() {
    lineEditFinished("pLineEditLocalSkyCorrBrightness");
}
void CWidgetEnhancementParameters::on_pSliderLocalSkyCorrBrightness_valueChanged(int position) {
    sliderMoved("pSliderLocalSkyCorrBrightness", position);
}
void CWidgetEnhancementParameters::on_pLineEditLocalSkyCorrContrast_editingFinished() {
    lineEditFinished("pLineEditLocalSkyCorrContrast");
}
void CWidgetEnhancementParameters::on_pSliderLocalSkyCorrContrast_valueChanged(int position) {
    sliderMoved("pSliderLocalSkyCorrContrast", position);
}
void CWidgetEnhancementParameters::on_pLineEditLocalSkyCorrStrength_editingFinished() {
    lineEditFinished("pLineEditLocalSkyCorrStrength");
}
void CWidgetEnhancementParameters::on_pSliderLocalSkyCorrStrength_valueChanged(int position) {
    sliderMoved("pSliderLocalSkyCorrStrength", position);
}
void CWidgetEnhancementParameters::on_pLineEditLocalVegCorrHue_editingFinished() {
    lineEditFinished("pLineEditLocalVegCorrHue");
}
void CWidgetEnhancementParameters::on_pSliderLocalVegCorrHue_valueChanged(int position) {
    sliderMoved("pSliderLocalVegCorrHue", position);
}
// The vegetation row repeats the two spellings as well.
void CWidgetEnhancementParameters::on_pLineEditLocalVegCorrStaturation_editingFinished() {
    lineEditFinished("pLineEditLocalVegCorrStaturation");
}
void CWidgetEnhancementParameters::on_pSliderLocalVegCorrSaturation_valueChanged(int position) {
    sliderMoved("pSliderLocalVegCorrSaturation", position);
}
void CWidgetEnhancementParameters::on_pLineEditLocalVegCorrBrightness_editingFinished() {
    lineEditFinished("pLineEditLocalVegCorrBrightness");
}
void CWidgetEnhancementParameters::on_pSliderLocalVegCorrBrightness_valueChanged(int position) {
    sliderMoved("pSliderLocalVegCorrBrightness", position);
}
void CWidgetEnhancementParameters::on_pLineEditLocalVegCorrContrast_editingFinished() {
    lineEditFinished("pLineEditLocalVegCorrContrast");
}
void CWidgetEnhancementParameters::on_pSliderLocalVegCorrContrast_valueChanged(int position) {
    sliderMoved("pSliderLocalVegCorrContrast", position);
}
void CWidgetEnhancementParameters::on_pLineEditLocalVegCorrStrength_editingFinished() {
    lineEditFinished("pLineEditLocalVegCorrStrength");
}
void CWidgetEnhancementParameters::on_pSliderLocalVegCorrStrength_valueChanged(int position) {
    sliderMoved("pSliderLocalVegCorrStrength", position);
}
// This line edit has its tool tip cleared in retranslate, but its slot pair works like every other
// row.
void CWidgetEnhancementParameters::on_pLineEditRedeyeCorrStrength_editingFinished() {
    lineEditFinished("pLineEditRedeyeCorrStrength");
}
void CWidgetEnhancementParameters::on_pSliderRedeyeCorrStrength_valueChanged(int position) {
    sliderMoved("pSliderRedeyeCorrStrength", position);
}
// The noise rows are enabled or disabled as a group through setEnabledStates, not by these slots.
void CWidgetEnhancementParameters::on_pLineEditNoiseAddStrength_editingFinished() {
    lineEditFinished("pLineEditNoiseAddStrength");
}
void CWidgetEnhancementParameters::on_pSliderNoiseAddStrength_valueChanged(int position) {
    sliderMoved("pSliderNoiseAddStrength", position);
}
void CWidgetEnhancementParameters::on_pLineEditNoiseReductionStrength_editingFinished() {
    lineEditFinished("pLineEditNoiseReductionStrength");
}
void CWidgetEnhancementParameters::on_pSliderNoiseReductionStrength_valueChanged(int position) {
    sliderMoved("pSliderNoiseReductionStrength", position);
}
void CWidgetEnhancementParameters::on_pLineEditNoiseReductionMonoStrength_editingFinished() {
    lineEditFinished("pLineEditNoiseReductionMonoStrength");
}
void CWidgetEnhancementParameters::on_pSliderNoiseReductionMonoStrength_valueChanged(int position) {
    sliderMoved("pSliderNoiseReductionMonoStrength", position);
}
// Face and eye detection strength have slots here but no entry in setEnabledStates' table, so that
// method never changes their enabled state.
void CWidgetEnhancementParameters::on_pLineEditFaceDetStrength_editingFinished() {
    lineEditFinished("pLineEditFaceDetStrength");
}
void CWidgetEnhancementParameters::on_pSliderFaceDetStrength_valueChanged(int position) {
    sliderMoved("pSliderFaceDetStrength", position);
}
void CWidgetEnhancementParameters::on_pLineEditEyeDetStrength_editingFinished() {
    lineEditFinished("pLineEditEyeDetStrength");
}
void CWidgetEnhancementParameters::on_pSliderEyeDetStrength_valueChanged(int position) {
    // Like every slider slot, this writes straight into the window's live set and asks for a
    // redraw, with no check against the reference.
    sliderMoved("pSliderEyeDetStrength", position);
}
