// The manual-corrections panel of the main window: step buttons for red,
// green, blue and their complements, brightness, contrast, saturation, the
// brightening of dark areas and a forced neutral or toned monochrome, two
// small previews (original and corrected) and the current values as text.
//
// The panel keeps no copy of the values: every button writes the main
// window's current parameter set and then signals the window, which
// recomputes the preview (signalManCorrChanged) or enhances again
// (signalManCorrEnhance). The window creates one instance per panel column
// and refreshes both after every change.
#pragma once

#include <QWidget>
#include <array>
#include <cstdint>

#include "ui_widget_manual_corrections.h"
#include "viewer/driver/image_helper.h"
#include "zarada_64.h"

class ZiridaViewer;

class CWidgetManualCorrections : public QWidget {
    Q_OBJECT

  public:
    CWidgetManualCorrections(ZiridaViewer* window, QWidget* parent);

    // Tool tips, then the form's texts.
    void retranslate();
    // Enabling, the step copy from the settings, and the value texts.
    void updateControls();
    // Scales the image into the driver's manual-correction source record
    // (the input of the preview) and shows it as the original preview.
    void setOriginalImage(const AV_Image& image);
    // Shows the image as the corrected preview.
    void setModifiedImage(const AV_Image& image);

  signals:
    void signalManCorrChanged();
    void signalManCorrEnhance();

  private slots:
    void on_pButtonReset_clicked();
    void on_pButtonEnhance_clicked();
    void on_pButtonCorrManForceMonoToned_clicked();
    void on_pButtonCorrManForceMonoNeutral_clicked();
    void on_pButtonCorrManShadowMinus_clicked();
    void on_pButtonCorrManShadowPlus_clicked();
    void on_pButtonCorrSaturationMinus_clicked();
    void on_pButtonCorrSaturationPlus_clicked();
    void on_pButtonCorrBrightnessMinus_clicked();
    void on_pButtonCorrContrastPlus_clicked();
    void on_pButtonCorrContrastMinus_clicked();
    void on_pButtonCorrBrightnessPlus_clicked();
    void on_pButtonCorrY_clicked();
    void on_pButtonCorrB_clicked();
    void on_pButtonCorrM_clicked();
    void on_pButtonCorrG_clicked();
    void on_pButtonCorrC_clicked();
    void on_pButtonCorrR_clicked();

  private:
    // Indices of the step copy.
    enum Step { RgbStep, ContrastStep, SaturationStep, ShadowStep, ToneR, ToneG, ToneB, StepCount };
    // Deltas in the order red, green, blue, brightness, contrast,
    // saturation, shadow.
    using Deltas = std::array<float, 7>;

    // Adds the deltas when the image is enhanced (otherwise asks for the
    // first enhancement), keeps all seven fields within their limits and
    // warns when one had to be limited.
    void addCorrection(const Deltas& deltas);
    // Mode 1 neutral, 2 toned: switches that kind on, or off when it is the
    // active one.
    void setForceMono(int mode);
    // One of the twelve colour, brightness, contrast and saturation steps.
    void colorStep(int field, double step, double sign);
    // 0 off, 1 neutral, 2 toned.
    int currentMonoMode() const;
    void warn(const QString& text);

    Ui::CWidgetManualCorrectionsClass ui;
    ZiridaViewer* m_window;  // not owned
    CImageHelper m_imageHelper;
    std::array<double, StepCount> m_steps{};
    int32_t m_firstTime = 1;
};
