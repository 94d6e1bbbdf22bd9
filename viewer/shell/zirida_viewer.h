// The viewer's main window. Its panels, image area and operations are built
// on top of this frame; for now it is the empty window the program shows.
#pragma once

#include <QMainWindow>

class ZiridaViewer : public QMainWindow {
    Q_OBJECT

  public:
    explicit ZiridaViewer(QWidget* parent = nullptr, Qt::WindowFlags flags = Qt::Window);
    ~ZiridaViewer() override;
};
