/*
 * Both dialogs lay out masked password edits with OK and Cancel buttons that simply accept or
 * reject. Nothing is verified while a dialog is open. After it closes, the caller asks IsAccepted,
 * OldPasswordAccepted or NewHash, which compare against or create hashes using the stored hash
 * passed in at construction.
 */
#include "hotfolder/program/expert_password_dlg.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include "hotfolder/expert_password.h"
#include "hotfolder/program/dialog_units.h"

namespace {

QLineEdit* PasswordEdit(QWidget* parent, int id) {
    auto* edit = new QLineEdit(parent);
    edit->setObjectName(QStringLiteral("IDC_%1").arg(id));
    edit->setEchoMode(QLineEdit::Password);
    return edit;
}

// OK is the default button, so Enter accepts the dialog; neither button checks the password.
void AddButtons(QDialog* dialog, const DialogUnits& du, int x, int okY, int cancelY) {
    auto* ok = new QPushButton(QStringLiteral("OK"), dialog);
    ok->setObjectName(QStringLiteral("IDC_1"));
    ok->setDefault(true);
    du.Place(ok, x, okY, 50, 14);
    auto* cancel = new QPushButton(QStringLiteral("Cancel"), dialog);
    cancel->setObjectName(QStringLiteral("IDC_2"));
    du.Place(cancel, x, cancelY, 50, 14);
    QObject::connect(ok, &QPushButton::clicked, dialog, &QDialog::accept);
    QObject::connect(cancel, &QPushButton::clicked, dialog, &QDialog::reject);
}

}  // namespace

CExpertPasswordDlg::CExpertPasswordDlg(QWidget* parent, std::string storedHash)
    : QDialog(parent), storedHash_(std::move(storedHash)) {
    setWindowTitle(QStringLiteral("Enter Expert Mode"));
    const DialogUnits du(font());
    setFixedSize(du.X(209), du.Y(46));
    du.Place(new QLabel(QStringLiteral("Password: "), this), 7, 10, 50, 8);
    password_ = PasswordEdit(this, 1033);
    du.Place(password_, 58, 7, 70, 14);
    AddButtons(this, du, 152, 7, 24);
}

bool CExpertPasswordDlg::IsAccepted() const {
    // The typed text is converted to UTF-16 and checked against the hash given at construction.
    return VerifyExpertPassword(password_->text().toStdU16String(), storedHash_);
}

CExpertPasswordSetDlg::CExpertPasswordSetDlg(QWidget* parent, std::string storedHash)
    : QDialog(parent), storedHash_(std::move(storedHash)) {
    setWindowTitle(QStringLiteral("Set Expert Password"));
    const DialogUnits du(font());
    setFixedSize(du.X(260), du.Y(47));
    du.Place(new QLabel(QStringLiteral("Old Expert Password:"), this), 7, 10, 78, 8);
    oldPassword_ = PasswordEdit(this, 1034);
    du.Place(oldPassword_, 87, 7, 101, 14);
    // Without a stored hash there is no old password, so its edit is disabled.
    oldPassword_->setEnabled(!storedHash_.empty());
    du.Place(new QLabel(QStringLiteral("New Expert Password:"), this), 7, 29, 78, 8);
    newPassword_ = PasswordEdit(this, 1035);
    du.Place(newPassword_, 87, 26, 101, 14);
    AddButtons(this, du, 203, 7, 26);
}

bool CExpertPasswordSetDlg::OldPasswordAccepted() const {
    // An empty stored hash accepts whatever the disabled old-password edit holds.
    return storedHash_.empty() || VerifyExpertPassword(oldPassword_->text().toStdU16String(), storedHash_);
}

std::string CExpertPasswordSetDlg::NewHash() const {
    // The new password's current text is hashed on each call.
    return MakeExpertPasswordHash(newPassword_->text().toStdU16String());
}
