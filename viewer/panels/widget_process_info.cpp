#include "viewer/panels/widget_process_info.h"

CWidgetProcessInfo::CWidgetProcessInfo(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("CWidgetProcessInfoClass"));
    resize(400, 123);
}
