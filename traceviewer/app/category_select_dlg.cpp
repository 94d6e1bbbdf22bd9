// The category select boxes.
#include "category_select_dlg.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>

// Builds one row per box under a heading that spans both columns; each of the last four rows also
// holds a line edit prefilled with the matching custom name.
CCategorySelectDlg::CCategorySelectDlg(const std::array<std::string, 4>& custom_names, QWidget* parent)
    : QDialog(parent) {
    setWindowTitle(QStringLiteral("Category Select"));
    auto* layout = new QGridLayout(this);
    layout->addWidget(new QLabel(QStringLiteral("Selected Filter and its Subfilters will be selected "
                                                "corresponding to following check boxes:"),
                                 this),
                      0, 0, 1, 2);
    // Boxes 0 to 6 take the standard names, and from box 7 on each is labelled by its custom
    // number, so box 7 reads "Custom 1:".
    for (int i = 0; i < CFilterTreeState::kBoxCount; ++i) {
        const QString label = i < 7 ? QString::fromLatin1(CFilterTreeState::kStandardNames[size_t(i)])
                                    : QStringLiteral("Custom %1:").arg(i - 6);
        auto* box = new QCheckBox(label, this);
        box->setTristate(true);
        // Every box starts as "leave as is".
        box->setCheckState(Qt::PartiallyChecked);
        boxes_[size_t(i)] = box;
        layout->addWidget(box, i + 1, 0);
        // Custom rows map box i to name edit i - 7, which names_ must have room for.
        if (i >= 7) {
            auto* name = new QLineEdit(QString::fromStdString(custom_names[size_t(i - 7)]), this);
            names_[size_t(i - 7)] = name;
            layout->addWidget(name, i + 1, 1);
        }
    }
    // The buttons go in the row after the last box and span both columns.
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    layout->addWidget(buttons, CFilterTreeState::kBoxCount + 1, 0, 1, 2);
}

// Maps each box's state to 1 for checked, 0 for unchecked and 2 for partially checked, so a box
// the user never touched reports 2.
std::array<int, CFilterTreeState::kBoxCount> CCategorySelectDlg::Boxes() const {
    std::array<int, CFilterTreeState::kBoxCount> out{};
    for (size_t i = 0; i < out.size(); ++i) {
        const Qt::CheckState state = boxes_[i]->checkState();
        out[i] = state == Qt::Checked ? 1 : state == Qt::Unchecked ? 0 : 2;
    }
    return out;
}

// Returns each custom name as typed, whether or not the dialog was accepted.
std::array<std::string, 4> CCategorySelectDlg::CustomNames() const {
    std::array<std::string, 4> out;
    for (size_t i = 0; i < out.size(); ++i) out[i] = names_[i]->text().toStdString();
    return out;
}
