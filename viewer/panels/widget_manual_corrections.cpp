#include "viewer/panels/widget_manual_corrections.h"

CWidgetManualCorrections::CWidgetManualCorrections(ZiridaViewer* window, QWidget* parent)
    : QWidget(parent), m_window(window) {
    Q_UNUSED(m_window);
    setObjectName(QStringLiteral("CWidgetManualCorrectionsClass"));
    resize(345, 424);
}
