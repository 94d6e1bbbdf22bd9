// Program start of the viewer: the application object with an 11-pixel
// font and a plug-in folder beside the program, dialogs centred on the
// visible part of their window, the main window (whose constructor does the
// start-up work and shows it) and the event loop. Everything else
// lives in ziridaviewer_core.
#include <QApplication>
#include <QDir>
#include <QFont>

#include "platform/window/window_placement.h"
#include "viewer/shell/zirida_viewer.h"

int main(int argc, char* argv[]) {
    QApplication application(argc, argv);
    QFont font = QApplication::font();
    font.setPixelSize(11);
    QApplication::setFont(font);
    // Qt looks here first; a missing folder is not an error.
    QCoreApplication::addLibraryPath(QCoreApplication::applicationDirPath() + QDir::separator() +
                                     QStringLiteral("plugins"));
    platform::CentreDialogsOnVisibleWindowParts();
    // The window places and shows itself.
    ZiridaViewer window(nullptr, Qt::Window);
    return application.exec();
}
