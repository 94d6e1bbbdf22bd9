#include "viewer/panels/widget_image_navigator.h"

CWidgetImageNavigator::CWidgetImageNavigator(ZiridaViewer* window, QWidget* parent)
    : QWidget(parent), m_window(window) {
    Q_UNUSED(m_window);
    setObjectName(QStringLiteral("CWidgetImageNavigatorClass"));
    resize(346, 283);
}
