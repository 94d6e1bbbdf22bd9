#include "viewer/shell/dlg_about.h"

#include <QCoreApplication>
#include <QDate>
#include <QDir>
#include <QFileInfo>
#include <QPalette>
#include <QStringList>

QString MakerWebAddress() { return QStringLiteral("https://www.example.com"); }

CDlgAbout::CDlgAbout(QWidget* parent, const QString& text) : QDialog(parent), m_text(text) {
    ui.setupUi(this);
    setWindowFlags(Qt::Drawer);
    setWindowIcon(QIcon(QStringLiteral(":/Icons/information.png")));
    setWindowTitle(tr("ZIRIDA Viewer"));

    // The program's file name relative to its folder: the bare name however
    // the program was started. A relative start path is first taken from the
    // working folder, as relativeFilePath returns a relative path unchanged.
    const QStringList arguments = QCoreApplication::arguments();
    const QString started = arguments.isEmpty() ? QString() : QFileInfo(arguments.at(0)).absoluteFilePath();
    const QString program = QDir(QCoreApplication::applicationDirPath()).relativeFilePath(started);
    const QString maker =
        QStringLiteral("Arvelle Imaging\nExample Street 1\n12345 Example Town\n") +
        QStringLiteral("Copyright (C) Arvelle Imaging 2007-%1").arg(QDate::currentDate().year());
    ui.pLabelRight->setText(program + QStringLiteral(" Version: ") + m_text + QStringLiteral("\n\n") + maker +
                            QStringLiteral("\n\n") + MakerWebAddress());

    QPalette white = palette();
    for (QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive}) {
        white.setColor(group, QPalette::Window, Qt::white);
        white.setColor(group, QPalette::WindowText, Qt::black);
    }
    setPalette(white);
    setAutoFillBackground(true);
    ui.pButtonOk->setPalette(QPalette(Qt::white));
}

void CDlgAbout::on_pButtonOk_clicked() { accept(); }
