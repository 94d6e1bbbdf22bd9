// The find dialog.
#include "find_dlg.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLineEdit>

CFindDlg::CFindDlg(const QString& text, bool case_sensitive, QWidget* parent)
    : QDialog(parent),
      text_(new QLineEdit(text, this)),
      case_(new QCheckBox(QStringLiteral("&Case sensitive"), this)) {
    setWindowTitle(QStringLiteral("Find"));
    // The limit holds for typing and also for the initial text, which the line edit cuts to
    // kMaxText characters.
    text_->setMaxLength(kMaxText);
    case_->setChecked(case_sensitive);
    auto* layout = new QFormLayout(this);
    layout->addRow(QStringLiteral("&Find what:"), text_);
    layout->addRow(case_);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    // OK is never refused, so an empty text can be returned.
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    layout->addRow(buttons);
}

// The text is returned as typed, without trimming.
QString CFindDlg::Text() const { return text_->text(); }
bool CFindDlg::CaseSensitive() const { return case_->isChecked(); }
