// Program start of the viewer: the application object, the main window and
// the event loop. Everything else lives in ziridaviewer_core.
#include <QApplication>

#include "viewer/shell/zirida_viewer.h"

int main(int argc, char* argv[]) {
    QApplication application(argc, argv);
    ZiridaViewer window(nullptr, Qt::Window);
    window.showMaximized();
    return application.exec();
}
