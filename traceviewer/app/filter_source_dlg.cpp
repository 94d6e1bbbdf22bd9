// The filter source choice.
#include "filter_source_dlg.h"

#include <QButtonGroup>
#include <QDialogButtonBox>
#include <QRadioButton>
#include <QVBoxLayout>

CFilterSourceDlg::CFilterSourceDlg(QWidget* parent) : QDialog(parent), group_(new QButtonGroup(this)) {
    setWindowTitle(QStringLiteral("Trace Filter Source"));
    auto* layout = new QVBoxLayout(this);
    // Button ids are the array positions, so the texts must stay in the order kMerged, kLocal,
    // kRemote.
    const char* texts[] = {"Use merged local and remote filter data", "Use local filter data",
                           "Use filter data from remote producer"};
    for (int i = 0; i < 3; ++i) {
        auto* button = new QRadioButton(QString::fromLatin1(texts[i]), this);
        group_->addButton(button, i);
        layout->addWidget(button);
    }
    // Merged is preset, so one button is checked from the start.
    group_->button(kMerged)->setChecked(true);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    layout->addWidget(buttons);
}

// Returns the checked button's id, which is one of the Choice values while any button is checked.
int CFilterSourceDlg::Choice() const { return group_->checkedId(); }

void CFilterSourceDlg::SetChoice(int choice) {
    // An id with no button leaves the current choice unchanged.
    if (QAbstractButton* button = group_->button(choice)) button->setChecked(true);
}
