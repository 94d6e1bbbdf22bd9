// The about box: the product logo, the program's file name with the version
// text it is given, and the maker's lines with the web address.
#pragma once

#include <QDialog>
#include <QString>

#include "ui_dlg_about.h"

class CDlgAbout : public QDialog {
    Q_OBJECT

  public:
    // text: the version, build date and library version lines.
    CDlgAbout(QWidget* parent, const QString& text);

    // The text the dialog shows under the logo.
    QString aboutText() const { return ui.pLabelRight->text(); }

  private slots:
    void on_pButtonOk_clicked();

  private:
    QString m_text;
    Ui::CDlgAboutClass ui;
};

// The maker's web address, shown in the about box.
QString MakerWebAddress();
