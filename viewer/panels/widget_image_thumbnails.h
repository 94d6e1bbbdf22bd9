// The thumbnail strip of the main window. It holds the panel's place in the layout:
// an empty widget with the object name of the panel's form.
#pragma once

#include <QWidget>

class ZiridaViewer;

class CWidgetImageThumbnails : public QWidget {
    Q_OBJECT

  public:
    CWidgetImageThumbnails(ZiridaViewer* window, QWidget* parent);

  private:
    ZiridaViewer* m_window;  // not owned
};
