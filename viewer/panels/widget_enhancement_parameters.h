// The enhancement-parameters panel of the main window. It shows the
// enhancement parameters of the main window's current parameter set and
// writes every change the user makes straight into that set, then asks the
// window to refresh. Its buttons reset the set to the defaults, read a set
// from a parameter INI file and save the current set to one; the title names
// the file last read or saved, with "*" while the values differ from it.
#pragma once

#include <QString>
#include <QWidget>

#include "ui_widget_enhancement_parameters.h"
#include "viewer/panels/enhancement_parameter_rows.h"
#include "zarada_64.h"

class ZiridaViewer;

class CWidgetEnhancementParameters : public QWidget {
    Q_OBJECT

  public:
    CWidgetEnhancementParameters(ZiridaViewer* window, QWidget* parent);

    // Fills every control from the record (the window's current set), sets
    // which controls are usable in the window's state and sets the title.
    // Filling runs none of the panel's own handlers: the record's values
    // stay as they are, also where they lie between slider steps. A combo
    // mode that names no item is first replaced in the window's set by the
    // default mode.
    void updateControls(const AV_EnhanceParFile& record);
    // The same with the window's state given.
    void updateControls(const AV_EnhanceParFile& record, const viewer::ParameterPanelState& state);
    // Tool tips, combo box items (the selections kept) and form texts in
    // the current language.
    void retranslate();
    // The steps of the "Save ..." button.
    void saveParameterSet();

    // Full path of the parameter file last read or saved; empty after a
    // reset.
    const QString& parameterFileName() const { return m_parameterFileName; }

  public slots:
    // "Load ...": the main window's menu action reaches it too.
    void on_pButtonEnhReadFromFile_clicked();

  signals:
    void signalUpdateDisplay();

  private slots:
    void on_pButtonEnhSaveToFile_clicked();
    void on_pButtonEnhDefaultSetting_clicked();

    void on_pComboBoxEnhanceMode_currentIndexChanged(int index);
    void on_pComboBoxRERMode_currentIndexChanged(int index);
    void on_pComboBoxNRMode_currentIndexChanged(int index);
    void on_pComboBoxGAMode_currentIndexChanged(int index);
    void on_pComboBoxProcSeq_currentIndexChanged(int index);
    void on_pCheckBoxLocalSharpening_stateChanged(int state);
    void on_pCheckBoxEnhArtificial_stateChanged(int state);
    void on_pGroupBoxFaceCorrection_clicked(bool checked);

    void on_pLineEditGlobalBrightness_editingFinished();
    void on_pSliderGlobalBrightness_valueChanged(int position);
    void on_pLineEditGlobalColor_editingFinished();
    void on_pSliderGlobalColor_valueChanged(int position);
    void on_pLineEditLocalColor_editingFinished();
    void on_pSliderLocalColor_valueChanged(int position);
    void on_pLineEditLocalHighlights_editingFinished();
    void on_pSliderLocalHighlights_valueChanged(int position);
    void on_pLineEditLocalShadows_editingFinished();
    void on_pSliderLocalShadows_valueChanged(int position);
    void on_pLineEditSkinToneRecovery_editingFinished();
    void on_pSliderSkinToneRecovery_valueChanged(int position);
    void on_pLineEditAdaptiveFlashStrength_editingFinished();
    void on_pSliderAdaptiveFlashStrength_valueChanged(int position);
    void on_pLineEditLocalSharpening_editingFinished();
    void on_pSliderLocalSharpening_valueChanged(int position);
    void on_pLineEditGlobalSharpening_editingFinished();
    void on_pSliderGlobalSharpening_valueChanged(int position);
    void on_pLineEditLocalSkinCorrHue_editingFinished();
    void on_pSliderLocalSkinCorrHue_valueChanged(int position);
    void on_pLineEditLocalSkinCorrStaturation_editingFinished();
    void on_pSliderLocalSkinCorrSaturation_valueChanged(int position);
    void on_pLineEditLocalSkinCorrBrightness_editingFinished();
    void on_pSliderLocalSkinCorrBrightness_valueChanged(int position);
    void on_pLineEditLocalSkinCorrContrast_editingFinished();
    void on_pSliderLocalSkinCorrContrast_valueChanged(int position);
    void on_pLineEditLocalSkinCorrStrength_editingFinished();
    void on_pSliderLocalSkinCorrStrength_valueChanged(int position);
    void on_pLineEditLocalSkyCorrHue_editingFinished();
    void on_pSliderLocalSkyCorrHue_valueChanged(int position);
    void on_pLineEditLocalSkyCorrStaturation_editingFinished();
    void on_pSliderLocalSkyCorrSaturation_valueChanged(int position);
    void on_pLineEditLocalSkyCorrBrightness_editingFinished();
    void on_pSliderLocalSkyCorrBrightness_valueChanged(int position);
    void on_pLineEditLocalSkyCorrContrast_editingFinished();
    void on_pSliderLocalSkyCorrContrast_valueChanged(int position);
    void on_pLineEditLocalSkyCorrStrength_editingFinished();
    void on_pSliderLocalSkyCorrStrength_valueChanged(int position);
    void on_pLineEditLocalVegCorrHue_editingFinished();
    void on_pSliderLocalVegCorrHue_valueChanged(int position);
    void on_pLineEditLocalVegCorrStaturation_editingFinished();
    void on_pSliderLocalVegCorrSaturation_valueChanged(int position);
    void on_pLineEditLocalVegCorrBrightness_editingFinished();
    void on_pSliderLocalVegCorrBrightness_valueChanged(int position);
    void on_pLineEditLocalVegCorrContrast_editingFinished();
    void on_pSliderLocalVegCorrContrast_valueChanged(int position);
    void on_pLineEditLocalVegCorrStrength_editingFinished();
    void on_pSliderLocalVegCorrStrength_valueChanged(int position);
    void on_pLineEditRedeyeCorrStrength_editingFinished();
    void on_pSliderRedeyeCorrStrength_valueChanged(int position);
    void on_pLineEditNoiseAddStrength_editingFinished();
    void on_pSliderNoiseAddStrength_valueChanged(int position);
    void on_pLineEditNoiseReductionStrength_editingFinished();
    void on_pSliderNoiseReductionStrength_valueChanged(int position);
    void on_pLineEditNoiseReductionMonoStrength_editingFinished();
    void on_pSliderNoiseReductionMonoStrength_valueChanged(int position);
    void on_pLineEditFaceDetStrength_editingFinished();
    void on_pSliderFaceDetStrength_valueChanged(int position);
    void on_pLineEditEyeDetStrength_editingFinished();
    void on_pSliderEyeDetStrength_valueChanged(int position);

  private:
    // A line edit's text moves its row's slider; the field changes only
    // through the slider's handler, when the position changes.
    void lineEditFinished(const char* lineEdit);
    // A slider position becomes the row's value, in the record and in the
    // line edit.
    void sliderMoved(const char* slider, int position);
    void setMode(int32_t AV_EnhancePars::*field, int32_t value);
    // Shows the notice before the first read or write of the panel's life.
    void showNotice(bool& shown, const QString& text);
    // The per-user application data folder, created when missing.
    QString parameterFolder() const;
    // The file name and the reference set after a read or save.
    void rememberParameterFile(const QString& path);
    void fillValues(const AV_EnhancePars& pars);
    void setEnabledStates(const AV_EnhancePars& pars, const viewer::ParameterPanelState& state);

    Ui::CWidgetEnhancementParametersClass ui;
    ZiridaViewer* m_window;  // not owned
    bool m_readNoticeShown = false;
    bool m_writeNoticeShown = false;
    QString m_parameterFileName;
    // The set as last read, saved or reset; compared only while a file is
    // named.
    AV_EnhancePars m_referenceSet{};
};
