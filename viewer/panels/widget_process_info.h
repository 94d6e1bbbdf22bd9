// The process information panel: the enhancement library's processing
// statistics of the displayed version. Passive: the main window composes
// the text.
#pragma once

#include <QString>
#include <QWidget>

#include "ui_widget_process_info.h"

class CWidgetProcessInfo : public QWidget {
    Q_OBJECT

  public:
    explicit CWidgetProcessInfo(QWidget* parent);

    void setProcessInfo(const QString& text);
    QString processInfo() const;
    void clearTexts();
    // Puts the form's placeholder back into the label: the owner empties it
    // afterwards.
    void retranslate();

  private:
    Ui::CWidgetProcessInfoClass ui;
};
