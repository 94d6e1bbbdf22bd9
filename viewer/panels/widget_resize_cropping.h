// The resize-and-cropping panel of the main window: whether the enhanced
// image is resized and cropped, how the resize is given (a factor, or the
// pixel size of the small side, the width or the height), the resampling
// method, and the crop rectangle, typed or drawn on the image.
//
// The panel keeps no values of its own: it edits the main window's current
// parameter set and the resize/crop state of its settings and reports each
// change by signal; the window checks the crop rectangle against the image
// and redraws. The window creates one instance per panel column and
// refreshes both after every change.
#pragma once

#include <QWidget>

#include "ui_widget_resize_cropping.h"

class ZiridaViewer;

class CWidgetResizeCropping : public QWidget {
    Q_OBJECT

  public:
    CWidgetResizeCropping(ZiridaViewer* window, QWidget* parent);

    // Tool tips and combo items; each combo keeps its choice.
    void retranslate();
    // Enabling, shown values, the pixel-size factor and the output size.
    void updateControls();

  signals:
    void signalUpdateDisplay();
    void signalResizeCroppingItemChanged();
    void signalSelectCroppingAreaClicked();

  private slots:
    void on_pComboBoxResizeMode_currentIndexChanged(int index);
    void on_pLineEditResizeOutputPixelSize_editingFinished();
    void on_pLineEditCroppingCoordBottom_editingFinished();
    void on_pLineEditCroppingCoordTop_editingFinished();
    void on_pLineEditCroppingCoordRight_editingFinished();
    void on_pLineEditCroppingCoordLeft_editingFinished();
    void on_pButtonSelectArea_clicked();
    void on_pGroupBoxCroppingOptions_toggled(bool on);
    void on_pComboBoxResamplingMethod_currentIndexChanged(int index);
    void on_pLineEditResizeFactor_editingFinished();
    void on_pGroupBoxResizeOptions_toggled(bool on);

  private:
    Ui::CWidgetResizeCroppingClass ui;
    ZiridaViewer* m_window;  // not owned
};
