#include "viewer/panels/widget_display_mode.h"

#include <QSignalBlocker>
#include <algorithm>

#include "viewer/shell/zirida_viewer.h"

namespace {

// Names of the display modes by value. The panel offers the first four;
// the others are shown only when the stored setting holds them.
const char* const kDisplayModeNames[] = {
    QT_TRANSLATE_NOOP("CWidgetDisplayMode", "Normal"),
    QT_TRANSLATE_NOOP("CWidgetDisplayMode", "Curtain LR"),
    QT_TRANSLATE_NOOP("CWidgetDisplayMode", "Curtain TB"),
    QT_TRANSLATE_NOOP("CWidgetDisplayMode", "Curtain LT"),
    QT_TRANSLATE_NOOP("CWidgetDisplayMode", "Show difference to original"),
    QT_TRANSLATE_NOOP("CWidgetDisplayMode", "Show faces"),
    QT_TRANSLATE_NOOP("CWidgetDisplayMode", "Show red eyes"),
};
constexpr int kOfferedModes = 4;
constexpr int kFirstCurtainMode = 1;
constexpr int kLastCurtainMode = 3;

}  // namespace

CWidgetDisplayMode::CWidgetDisplayMode(ZiridaViewer* window, QWidget* parent)
    : QWidget(parent), m_window(window) {
    ui.setupUi(this);
}

void CWidgetDisplayMode::retranslate() {
    ui.pComboBoxDisplayMode->setToolTip(tr("Mode for comparing original image with enhanced images"));
    ui.pSliderDisplayMode->setToolTip(tr("Display range for mixed display of original and enhanced image"));
    const int current = ui.pComboBoxDisplayMode->currentIndex();
    {
        // Emptying and refilling the combo passes through -1 and 0, neither
        // of which the user chose.
        const QSignalBlocker blocker(ui.pComboBoxDisplayMode);
        ui.pComboBoxDisplayMode->clear();
        for (int mode = 0; mode < kOfferedModes; ++mode)
            ui.pComboBoxDisplayMode->addItem(tr(kDisplayModeNames[mode]));
        if (current >= 0) ui.pComboBoxDisplayMode->setCurrentIndex(current);
    }
    ui.retranslateUi(this);
}

void CWidgetDisplayMode::updateControls() {
    const CViewerSettings& settings = m_window->viewerSettings();
    ui.pGroupBoxDisplayModeParameters->setEnabled(m_window->ProcessingMode() == 0);
    const int mode = settings.displaymode;
    ui.pSliderDisplayMode->setVisible(mode >= kFirstCurtainMode && mode <= kLastCurtainMode);

    const int maximum = ui.pSliderDisplayMode->maximum();
    double position = settings.resizeCroppingState.curtainFraction * maximum + 0.5;
    if (!(position >= 0.0)) position = 0.0;  // also a fraction that is not a number
    ui.pSliderDisplayMode->setValue(std::min(int(position), maximum));

    if (mode >= 0 && mode < ui.pComboBoxDisplayMode->count()) {
        ui.pComboBoxDisplayMode->setCurrentIndex(mode);
    } else {
        // A stored mode the combo does not offer stays in the settings; the
        // combo shows no choice.
        const QSignalBlocker blocker(ui.pComboBoxDisplayMode);
        ui.pComboBoxDisplayMode->setCurrentIndex(-1);
    }
}

void CWidgetDisplayMode::on_pSliderDisplayMode_valueChanged(int value) {
    const int maximum = ui.pSliderDisplayMode->maximum();
    const double fraction = maximum > 0 ? double(value) / double(maximum) : 0.0;
    m_window->viewerSettings().resizeCroppingState.curtainFraction = std::clamp(fraction, 0.0, 1.0);
    emit signalDisplayCurtainFractionChanged();
}

void CWidgetDisplayMode::on_pComboBoxDisplayMode_currentIndexChanged(int index) {
    m_window->viewerSettings().displaymode = index;
    emit signalDisplayModeChanged();
}
