#include "viewer/panels/widget_enhancement_results.h"

CWidgetEnhancementResults::CWidgetEnhancementResults(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("CWidgetEnhancementResultsClass"));
    resize(321, 149);
}
