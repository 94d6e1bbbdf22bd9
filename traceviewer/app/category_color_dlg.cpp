// The category colour dialog.
#include "category_color_dlg.h"

#include <QColorDialog>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include "zcom_container.h"

namespace {

// Walks the tree depth first and appends each distinct "Desc" string in the order first met. It
// stops descending once the depth passes the container's read limit.
void Collect(const ZcomContainer& node, QStringList& out, int depth) {
    if (depth > ZcomContainer::kMaxReadDepth) return;
    if (const char* desc = node.GetString("Desc")) {
        const QString text = QString::fromUtf8(desc);
        if (!out.contains(text)) out.push_back(text);
    }
    for (const ZcomContainerEntry* child = node.GetFirstChild(); child != nullptr; child = child->GetNext())
        if (child->GetType() == ZCOM_TYPE_CONTAINER)
            Collect(static_cast<const ZcomContainer&>(*child), out, depth + 1);
}

// The value is laid out as 0x00BBGGRR, so 0x0000FF is pure red.
QColor ToColor(uint32_t bgr) {
    return QColor(int(bgr & 0xFF), int((bgr >> 8) & 0xFF), int((bgr >> 16) & 0xFF));
}

}  // namespace

QStringList CollectDescriptions(const ZcomContainer& tree) {
    QStringList out;
    Collect(tree, out, 0);
    // The sort is case-sensitive, so the combo lists capitalised descriptions before lower-case
    // ones.
    out.sort();
    return out;
}

CCategoryColorDlg::CCategoryColorDlg(const ZcomContainer& filter_tree, const QStringList& existing,
                                     const QString& modified, uint32_t color, QWidget* parent)
    : QDialog(parent),
      name_(new QLineEdit(modified, this)),
      combo_(new QComboBox(this)),
      swatch_(new QLabel(this)),
      existing_(existing),
      modified_(modified) {
    setWindowTitle(QStringLiteral("Category Color"));
    combo_->setEditable(true);
    combo_->addItems(CollectDescriptions(filter_tree));
    // The prompt text is set before the editTextChanged connection. Because of this order, neither
    // the prompt nor the first item that addItems makes current is copied into the name field.
    combo_->setEditText(QStringLiteral("Select a category from below"));
    connect(combo_, &QComboBox::editTextChanged, name_, &QLineEdit::setText);
    // activated fires even when the current item is chosen again, so picking it still refills the
    // name field.
    connect(combo_, QOverload<int>::of(&QComboBox::activated), this,
            [this](int index) { name_->setText(combo_->itemText(index)); });
    swatch_->setMinimumSize(40, 20);
    swatch_->setAutoFillBackground(true);
    // Needs swatch_, which the initialiser list has already created.
    SetColor(color);
    auto* change = new QPushButton(QStringLiteral("Change Color"), this);
    connect(change, &QPushButton::clicked, this, &CCategoryColorDlg::OnChangeColor);
    auto* layout = new QFormLayout(this);
    layout->addRow(QStringLiteral("Category:"), name_);
    layout->addRow(combo_);
    layout->addRow(swatch_, change);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    // Routes OK through the overridden accept so the name is validated before the dialog closes.
    connect(buttons, &QDialogButtonBox::accepted, this, &CCategoryColorDlg::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    layout->addRow(buttons);
}

QString CCategoryColorDlg::Name() const { return name_->text(); }

void CCategoryColorDlg::SetColor(uint32_t color) {
    // Only the low 24 bits are kept, so any high byte in the stored colour is dropped.
    color_ = color & 0xFFFFFF;
    QPalette palette = swatch_->palette();
    palette.setColor(QPalette::Window, ToColor(color_));
    swatch_->setPalette(palette);
    swatch_->update();
}

void CCategoryColorDlg::OnChangeColor() {
    const QColor chosen = QColorDialog::getColor(ToColor(color_), this);
    if (chosen.isValid())
        SetColor(uint32_t(chosen.red()) | uint32_t(chosen.green()) << 8 | uint32_t(chosen.blue()) << 16);
}

void CCategoryColorDlg::accept() {
    const QString name = Name();
    // Each refusal reports through sink_ and returns without calling QDialog::accept, so the
    // dialog stays open.
    if (name.isEmpty()) {
        sink_(this, QStringLiteral("Please enter a category name."));
        return;
    }
    // A name matching an existing category is allowed only if it is the name being edited, and
    // "Net" and "net" count as different.
    if (existing_.contains(name, Qt::CaseSensitive) && name != modified_) {
        sink_(this, QStringLiteral("The category already exists in the list."));
        return;
    }
    QDialog::accept();
}
