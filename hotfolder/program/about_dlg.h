// The about box: the program's version and build time.
#pragma once

#include <QDialog>
#include <QString>

class CAboutDlg : public QDialog {
    Q_OBJECT

  public:
    CAboutDlg(QWidget* parent, const QString& versionText, const QString& buildText);
};
