#include "viewer/panels/widget_enhancement_parameters.h"

CWidgetEnhancementParameters::CWidgetEnhancementParameters(ZiridaViewer* window, QWidget* parent)
    : QWidget(parent), m_window(window) {
    Q_UNUSED(m_window);
    setObjectName(QStringLiteral("CWidgetEnhancementParametersClass"));
    resize(420, 800);
}
