// The enhancement-results panel of the main window. It holds the panel's place in the layout:
// an empty widget with the object name of the panel's form.
#pragma once

#include <QWidget>

class CWidgetEnhancementResults : public QWidget {
    Q_OBJECT

  public:
    explicit CWidgetEnhancementResults(QWidget* parent);
};
