// The connection settings dialog.
#include "connection_settings_dlg.h"

#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLineEdit>

CConnectionSettingsDlg::CConnectionSettingsDlg(const QString& address, const QString& port, QWidget* parent)
    : QDialog(parent), address_(new QLineEdit(address, this)), port_(new QLineEdit(port, this)) {
    setWindowTitle(QStringLiteral("Connection Settings"));
    // Room for a whole address as typed, which also leaves the title bar
    // room for the dialog's name.
    address_->setMinimumWidth(2 *
                              address_->fontMetrics().horizontalAdvance(QStringLiteral("255.255.255.255")));
    auto* layout = new QFormLayout(this);
    layout->addRow(QStringLiteral("IP Adress:"), address_);
    layout->addRow(QStringLiteral("Port:"), port_);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    // OK goes through the overridden accept so the empty-field check runs, while Cancel closes at
    // once.
    connect(buttons, &QDialogButtonBox::accepted, this, &CConnectionSettingsDlg::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    layout->addRow(buttons);
}

// Both getters return the text as typed, without trimming.
QString CConnectionSettingsDlg::Address() const { return address_->text(); }
QString CConnectionSettingsDlg::Port() const { return port_->text(); }

void CConnectionSettingsDlg::accept() {
    // Only emptiness is checked, so a field holding a single space, or a port that is not a
    // number, passes.
    if (address_->text().isEmpty() || port_->text().isEmpty()) {
        // The dialog stays open after the message so the user can correct the fields.
        sink_(this, QStringLiteral("Please enter an IP address and a port number"));
        return;
    }
    QDialog::accept();
}
