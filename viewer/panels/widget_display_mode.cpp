#include "viewer/panels/widget_display_mode.h"

CWidgetDisplayMode::CWidgetDisplayMode(ZiridaViewer* window, QWidget* parent)
    : QWidget(parent), m_window(window) {
    Q_UNUSED(m_window);
    setObjectName(QStringLiteral("CWidgetDisplayModeClass"));
    resize(392, 81);
}
