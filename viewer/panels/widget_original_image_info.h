// The original-image information panel of the main window. It holds the panel's place in the layout:
// an empty widget with the object name of the panel's form.
#pragma once

#include <QWidget>

class CWidgetOriginalImageInfo : public QWidget {
    Q_OBJECT

  public:
    explicit CWidgetOriginalImageInfo(QWidget* parent);
};
