/*
 * Shows one wrapping line of processing statistics that the main window sets, reads back and
 * clears.
 */
#include "viewer/panels/widget_process_info.h"

CWidgetProcessInfo::CWidgetProcessInfo(QWidget* parent) : QWidget(parent) {
    ui.setupUi(this);
    // A long line wraps within the column instead of widening it.
    ui.pLabelProcessInfo->setWordWrap(true);
    // Ignored width lets the layout size the label from its column, not from its text.
    ui.pLabelProcessInfo->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    clearTexts();
}

void CWidgetProcessInfo::setProcessInfo(const QString& text) { ui.pLabelProcessInfo->setText(text); }

QString CWidgetProcessInfo::processInfo() const { return ui.pLabelProcessInfo->text(); }

void CWidgetProcessInfo::clearTexts() { ui.pLabelProcessInfo->clear(); }

void CWidgetProcessInfo::retranslate() { ui.retranslateUi(this); }
