#include "viewer/panels/widget_original_image_info.h"

CWidgetOriginalImageInfo::CWidgetOriginalImageInfo(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("CWidgetOriginalImageInfoClass"));
    resize(332, 122);
}
