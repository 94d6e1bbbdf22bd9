#include "viewer/panels/widget_resize_cropping.h"

CWidgetResizeCropping::CWidgetResizeCropping(ZiridaViewer* window, QWidget* parent)
    : QWidget(parent), m_window(window) {
    Q_UNUSED(m_window);
    setObjectName(QStringLiteral("CWidgetResizeCroppingClass"));
    resize(414, 444);
}
