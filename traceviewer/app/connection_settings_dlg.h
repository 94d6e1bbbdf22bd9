// CConnectionSettingsDlg: the producer's address and port, both required.
#pragma once

#include <QDialog>

#include "dialog_messages.h"

class QLineEdit;

class CConnectionSettingsDlg : public QDialog {
    Q_OBJECT
  public:
    CConnectionSettingsDlg(const QString& address, const QString& port, QWidget* parent);
    QString Address() const;
    QString Port() const;
    // The edits are exposed so their text can be set or read directly.
    QLineEdit* AddressEdit() const { return address_; }
    QLineEdit* PortEdit() const { return port_; }
    // Replaces where accept sends its refusal; by default it is a message box.
    void SetMessageSink(CMessageSink sink) { sink_ = std::move(sink); }
    // Closes only when both fields are non-empty.
    void accept() override;

  private:
    QLineEdit* address_;
    QLineEdit* port_;
    CMessageSink sink_ = MessageBoxSink();
};
