#include "viewer/panels/widget_process_info.h"

CWidgetProcessInfo::CWidgetProcessInfo(QWidget* parent) : QWidget(parent) {
    ui.setupUi(this);
    clearTexts();
}

void CWidgetProcessInfo::setProcessInfo(const QString& text) { ui.pLabelProcessInfo->setText(text); }

void CWidgetProcessInfo::clearTexts() { ui.pLabelProcessInfo->clear(); }

void CWidgetProcessInfo::retranslate() { ui.retranslateUi(this); }
