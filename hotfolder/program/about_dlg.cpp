/*
 * Builds the fixed-size About dialog: a product picture, the product name, and the version and
 * build texts given by the caller, with an OK button that accepts and closes it.
 */
#include "hotfolder/program/about_dlg.h"

#include <QLabel>
#include <QPushButton>

#include "hotfolder/program/dialog_units.h"
#include "hotfolder/program/product_pictures.h"

CAboutDlg::CAboutDlg(QWidget* parent, const QString& versionText, const QString& buildText)
    : QDialog(parent) {
    setWindowTitle(QStringLiteral("About ZIRIDA Sorvane"));
    // Every size and position below is in units that du converts using the dialog's font.
    const DialogUnits du(font());
    setFixedSize(du.X(273), du.Y(170));
    auto* ok = new QPushButton(QStringLiteral("OK"), this);
    ok->setObjectName(QStringLiteral("IDC_1"));
    ok->setDefault(true);
    du.Place(ok, 216, 7, 50, 16);
    connect(ok, &QPushButton::clicked, this, &QDialog::accept);
    auto* picture = new QLabel(this);
    du.Place(picture, 16, 14, 124, 105);
    // The picture is asked for at the label's size, which the Place call above sets, so that call
    // must come first.
    picture->setPixmap(ProductPicture(picture->size()));
    du.Place(new QLabel(QStringLiteral("ZIRIDA Sorvane"), this), 157, 31, 100, 8);
    du.Place(new QLabel(QStringLiteral("Version:"), this), 157, 43, 28, 8);
    auto* version = new QLabel(versionText, this);
    version->setObjectName(QStringLiteral("IDC_1031"));
    du.Place(version, 185, 43, 72, 8);
    du.Place(new QLabel(QStringLiteral("Build:"), this), 157, 55, 28, 8);
    auto* build = new QLabel(buildText, this);
    build->setObjectName(QStringLiteral("IDC_1032"));
    du.Place(build, 185, 55, 72, 8);
}
