// The two password dialogs of expert mode: entering the expert password and
// setting a new one. The password is kept only as a salted hash
// (hotfolder/expert_password.h); the caller checks it after OK.
#pragma once

#include <QDialog>
#include <string>

class QLineEdit;

class CExpertPasswordDlg : public QDialog {
    Q_OBJECT

  public:
    CExpertPasswordDlg(QWidget* parent, std::string storedHash);
    // After OK: the typed password matches the stored hash.
    bool IsAccepted() const;

  private:
    std::string storedHash_;
    QLineEdit* password_;
};

class CExpertPasswordSetDlg : public QDialog {
    Q_OBJECT

  public:
    // Without a stored hash the old password is not asked for.
    CExpertPasswordSetDlg(QWidget* parent, std::string storedHash);
    // After OK: no password is set yet, or the old password matches.
    bool OldPasswordAccepted() const;
    // After OK: the stored form of the new password; empty for an empty new
    // password, which removes the password.
    std::string NewHash() const;

  private:
    std::string storedHash_;
    QLineEdit* oldPassword_;
    QLineEdit* newPassword_;
};
