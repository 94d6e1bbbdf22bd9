// The enhancement-results panel: the size line of the image on display and
// the result description of the displayed enhanced version. Passive: the
// main window composes both texts.
#pragma once

#include <QString>
#include <QWidget>

#include "ui_widget_enhancement_results.h"

class CWidgetEnhancementResults : public QWidget {
    Q_OBJECT

  public:
    explicit CWidgetEnhancementResults(QWidget* parent);

    void setEnhanceSize(const QString& text);
    void setEnhanceResults(const QString& text);
    void clearTexts();
    // Puts the form's placeholders back into both labels: the owner empties
    // them afterwards.
    void retranslate();

  private:
    Ui::CWidgetEnhancementResultsClass ui;
};
