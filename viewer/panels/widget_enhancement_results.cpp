/*
 * Shows texts the main window composes in the two result labels. Construction and clearTexts leave
 * both labels empty, while retranslate puts the form's placeholder texts back.
 */
#include "viewer/panels/widget_enhancement_results.h"

CWidgetEnhancementResults::CWidgetEnhancementResults(QWidget* parent) : QWidget(parent) {
    ui.setupUi(this);
    clearTexts();
}

void CWidgetEnhancementResults::setEnhanceSize(const QString& text) {
    ui.pLabelImageEnhanceSize->setText(text);
}

void CWidgetEnhancementResults::setEnhanceResults(const QString& text) {
    ui.pLabelImageEnhanceResults->setText(text);
}

void CWidgetEnhancementResults::clearTexts() {
    ui.pLabelImageEnhanceSize->clear();
    ui.pLabelImageEnhanceResults->clear();
}

void CWidgetEnhancementResults::retranslate() { ui.retranslateUi(this); }
