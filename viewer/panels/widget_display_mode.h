// The display-mode panel: chooses how the main view compares the original
// with the enhanced image (plain, or one of three curtains) and where the
// curtain stands. It writes the choice into the main window's settings and
// signals the main window, which redraws. GUI thread only.
#pragma once

#include <QWidget>

#include "ui_widget_display_mode.h"

class ZiridaViewer;

class CWidgetDisplayMode : public QWidget {
    Q_OBJECT

  public:
    // The window must outlive the panel; the combo box starts empty and is
    // filled by retranslate.
    CWidgetDisplayMode(ZiridaViewer* window, QWidget* parent);

    // Tool tips and the combo's four mode names in the current language.
    // The refill keeps the chosen mode and reaches neither the settings nor
    // the window.
    void retranslate();
    // Enabled only in single-image processing; slider shown for the curtain
    // modes; slider and combo follow the settings.
    void updateControls();

  signals:
    void signalDisplayModeChanged();
    void signalDisplayCurtainFractionChanged();

  private slots:
    void on_pSliderDisplayMode_valueChanged(int value);
    void on_pComboBoxDisplayMode_currentIndexChanged(int index);

  private:
    Ui::CWidgetDisplayModeClass ui;
    ZiridaViewer* m_window;  // not owned
};
