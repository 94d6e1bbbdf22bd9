#include "viewer/shell/zirida_viewer.h"

#include <QCoreApplication>

ZiridaViewer::ZiridaViewer(QWidget* parent, Qt::WindowFlags flags) : QMainWindow(parent, flags) {
    // The application-wide names place the writable data folder.
    QCoreApplication::setApplicationName(QStringLiteral("ZiridaViewer"));
    QCoreApplication::setOrganizationName(QStringLiteral("Arvelle"));
    setWindowTitle(QStringLiteral("ZiridaViewer"));
}

ZiridaViewer::~ZiridaViewer() = default;
