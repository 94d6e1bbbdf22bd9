// The image navigator panel of the main window. It holds the panel's place in the layout:
// an empty widget with the object name of the panel's form.
#pragma once

#include <QWidget>

class ZiridaViewer;

class CWidgetImageNavigator : public QWidget {
    Q_OBJECT

  public:
    CWidgetImageNavigator(ZiridaViewer* window, QWidget* parent);

  private:
    ZiridaViewer* m_window;  // not owned
};
