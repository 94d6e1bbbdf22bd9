// CFindDlg: the text to find (at most 50 characters) and case sensitivity.
#pragma once

#include <QDialog>

class QCheckBox;
class QLineEdit;

class CFindDlg : public QDialog {
    Q_OBJECT
  public:
    static constexpr int kMaxText = 50;
    CFindDlg(const QString& text, bool case_sensitive, QWidget* parent);
    QString Text() const;
    bool CaseSensitive() const;

  private:
    QLineEdit* text_;
    QCheckBox* case_;
};
