// The general settings dialog.
#include "general_settings_dlg.h"

#include <QApplication>
#include <QCheckBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QListWidget>
#include <QPainter>
#include <QPushButton>

#include "category_color_dlg.h"
#include "quillwatch_doc.h"

namespace {

// Unpacks a colour stored with red in the low byte and blue in bits 16 to 23; for example,
// 0x00FF8000 gives red 0x00, green 0x80 and blue 0xFF, and bits 24 and up are ignored.
QColor ToColor(uint32_t bgr) {
    return QColor(int(bgr & 0xFF), int((bgr >> 8) & 0xFF), int((bgr >> 16) & 0xFF));
}

// Reads the output's time, name and binary flags, then creates one box per flag, checked when the
// flag is non-zero, and stores each pointer into the matching OutputBoxes field through the row
// table.
CGeneralSettingsDlg::OutputBoxes MakeBoxes(QWidget* owner, QGridLayout* grid, const CTraceOutput& output) {
    CGeneralSettingsDlg::OutputBoxes b{};
    int hour, minute, second, hundredths, class_name, instance_name, category_name, hex, ascii;
    output.GetTimeParts(hour, minute, second, hundredths);
    output.GetNameParts(class_name, instance_name, category_name);
    output.GetBinaryDisplay(hex, ascii);
    struct Row {
        QCheckBox** box;
        const char* text;
        int value;
    } rows[] = {{&b.hour, "hour", hour},
                {&b.minute, "min", minute},
                {&b.second, "sec", second},
                {&b.hundredths, "ms", hundredths},
                {&b.class_name, "Class name", class_name},
                {&b.instance_name, "Instance name", instance_name},
                {&b.category_name, "Category name", category_name},
                {&b.hex, "hex", hex},
                {&b.ascii, "ascii", ascii}};
    int i = 0;
    for (const Row& row : rows) {
        *row.box = new QCheckBox(QString::fromLatin1(row.text), owner);
        (*row.box)->setChecked(row.value != 0);
        // Fills four columns per row, so the nine boxes take rows 0 to 2, with ascii (i = 8) alone
        // at row 2, column 0, and row 3 stays free for the number fields.
        grid->addWidget(*row.box, i / 4, i % 4);
        ++i;
    }
    return b;
}

// Writes the box states back in the same groups that MakeBoxes read, so every box must already
// exist.
void ApplyBoxes(const CGeneralSettingsDlg::OutputBoxes& b, CTraceOutput& output) {
    output.SetNameParts(b.class_name->isChecked(), b.instance_name->isChecked(),
                        b.category_name->isChecked());
    output.SetTimeParts(b.hour->isChecked(), b.minute->isChecked(), b.second->isChecked(),
                        b.hundredths->isChecked());
    output.SetBinaryDisplay(b.hex->isChecked(), b.ascii->isChecked());
}

}  // namespace

// The colour box takes a quarter of the widget's width rather than the item's, so the box has the
// same width on every row.
void CColorListDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                               const QModelIndex& index) const {
    const bool selected = option.state & QStyle::State_Selected;
    const bool enabled = option.state & QStyle::State_Enabled;
    const QPalette& palette = option.palette;
    painter->save();
    painter->fillRect(option.rect, selected ? palette.highlight() : palette.base());
    const QRect inner = option.rect.adjusted(2, 2, -2, -2);
    // Without a widget, the item's own width is used instead.
    const int list_width = option.widget != nullptr ? option.widget->width() : option.rect.width();
    const QRect box(inner.left(), inner.top(), list_width / 4, inner.height());
    const QColor inactive = palette.color(QPalette::Inactive, QPalette::WindowText);
    // A disabled list draws the box and the text in the inactive text colour instead of the item's
    // colour.
    painter->fillRect(box,
                      enabled ? ToColor(index.data(CGeneralSettingsDlg::kColorRole).toUInt()) : inactive);
    painter->setPen(Qt::black);
    painter->drawRect(box.adjusted(0, 0, -1, -1));
    QColor text = palette.color(QPalette::WindowText);
    // On a selected row each channel of the text colour is inverted, so black (0, 0, 0) becomes
    // white (255, 255, 255).
    if (selected) text = QColor(255 - text.red(), 255 - text.green(), 255 - text.blue());
    painter->setPen(enabled ? text : inactive);
    painter->drawText(inner.adjusted(box.width() + 2, 0, 0, 0), Qt::AlignLeft | Qt::AlignVCenter,
                      index.data(Qt::DisplayRole).toString());
    // A focused item gets a dotted frame around the whole row.
    if (option.state & QStyle::State_HasFocus) {
        painter->setPen(QPen(palette.color(QPalette::WindowText), 1, Qt::DotLine));
        painter->drawRect(option.rect.adjusted(0, 0, -1, -1));
    }
    // Restoring undoes the pen changes, so the next item starts from the painter's earlier state.
    painter->restore();
}

// Fills the widgets from the document's two outputs and its colour map; nothing is written back
// until accept.
CGeneralSettingsDlg::CGeneralSettingsDlg(CQuillwatchDoc& document, const ZcomContainer& filter_tree,
                                         QWidget* parent)
    : QDialog(parent), document_(document), filter_tree_(filter_tree) {
    setWindowTitle(QStringLiteral("General Settings"));
    CHtmlTraceOutput& file = document_.FileOutput();
    CWindowTraceOutput& window = document_.WindowOutput();
    // Each number field shows the current value as decimal text.
    auto number = [this](int value) { return new QLineEdit(QString::number(value), this); };

    auto* window_group = new QGroupBox(QStringLiteral("Window Output"), this);
    auto* window_grid = new QGridLayout(window_group);
    window_ = MakeBoxes(this, window_grid, window);
    buffer_size_ = number(int(window.GetBufferSize()));
    auto* window_form = new QFormLayout;
    window_form->addRow(QStringLiteral("Output Buffer Size:"), buffer_size_);
    // The number fields sit in row 3, below the three rows of boxes, across all four columns.
    window_grid->addLayout(window_form, 3, 0, 1, 4);

    auto* file_group = new QGroupBox(QStringLiteral("File Output"), this);
    auto* file_grid = new QGridLayout(file_group);
    file_ = MakeBoxes(this, file_grid, file);
    max_file_size_ = number(file.GetMaxFileSize());
    chars_per_line_ = number(file.GetCharsPerLine());
    history_days_ = number(file.GetHistoryDays());
    compress_ = new QCheckBox(QStringLiteral("Compress history files"), this);
    compress_->setChecked(file.GetCompressHistory() != 0);
    compress_after_ = number(file.GetCompressAfterDays());
    // The days field can be used only while compression is on.
    compress_after_->setEnabled(compress_->isChecked());
    connect(compress_, &QCheckBox::toggled, this, &CGeneralSettingsDlg::OnCompressToggled);
    auto* file_form = new QFormLayout;
    file_form->addRow(QStringLiteral("Maximum File Size:"), max_file_size_);
    file_form->addRow(QStringLiteral("Characters per line:"), chars_per_line_);
    file_form->addRow(QStringLiteral("History to keep [days]:"), history_days_);
    file_form->addRow(compress_);
    file_form->addRow(QStringLiteral("Compress after [days]:"), compress_after_);
    file_grid->addLayout(file_form, 3, 0, 1, 4);

    auto* color_group = new QGroupBox(QStringLiteral("Colorize Categories"), this);
    auto* color_layout = new QHBoxLayout(color_group);
    colors_ = new QListWidget(this);
    colors_->setItemDelegate(new CColorListDelegate(colors_));
    // The items follow the colour map's key order.
    for (const auto& [name, color] : document_.Colors())
        AddColorItem(colors_->count(), QString::fromStdString(name), color);
    if (colors_->count() > 0) colors_->setCurrentRow(0);
    auto* color_buttons = new QVBoxLayout;
    // Each button is wired to its slot through this table.
    const std::pair<const char*, void (CGeneralSettingsDlg::*)()> actions[] = {
        {"Add", &CGeneralSettingsDlg::OnAdd},
        {"Modify", &CGeneralSettingsDlg::OnModify},
        {"Remove", &CGeneralSettingsDlg::OnRemove}};
    for (const auto& [text, slot] : actions) {
        auto* button = new QPushButton(QString::fromLatin1(text), this);
        connect(button, &QPushButton::clicked, this, slot);
        color_buttons->addWidget(button);
    }
    color_layout->addWidget(colors_);
    color_layout->addLayout(color_buttons);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(window_group);
    layout->addWidget(file_group);
    layout->addWidget(color_group);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    connect(buttons, &QDialogButtonBox::accepted, this, &CGeneralSettingsDlg::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    layout->addWidget(buttons);
}

// The colour is stored under kColorRole, where the delegate and accept read it back.
void CGeneralSettingsDlg::AddColorItem(int row, const QString& name, uint32_t color) {
    auto* item = new QListWidgetItem(name);
    item->setData(kColorRole, color);
    colors_->insertItem(row, item);
}

// Parses the trimmed text as an integer and accepts it only between low and high inclusive; on
// failure it reports the range, focuses and selects the field, and leaves value unchanged. For
// example, " 42 " passes the range 10 to 1000, while "5" or "4x" fails.
bool CGeneralSettingsDlg::TakeNumber(QLineEdit* edit, int low, int high, int& value) {
    bool ok = false;
    const int parsed = edit->text().trimmed().toInt(&ok);
    if (!ok || parsed < low || parsed > high) {
        sink_(this, QStringLiteral("Please enter an integer between %1 and %2.").arg(low).arg(high));
        edit->setFocus();
        edit->selectAll();
        return false;
    }
    value = parsed;
    return true;
}

bool CGeneralSettingsDlg::TakeValues() {
    // The checks run in field order and stop at the first failure, so the values_ entries before
    // that field may already be updated.
    if (!TakeNumber(buffer_size_, 10000, 10000000, values_[0]) ||
        !TakeNumber(max_file_size_, 100000, 100000000, values_[1]) ||
        !TakeNumber(chars_per_line_, 10, 1000, values_[2]) || !TakeNumber(history_days_, 1, 30, values_[3]))
        return false;
    // Compress-after may not exceed the history days just taken: with a history of 7 the range is
    // 1 to 7, so 8 is refused.
    return TakeNumber(compress_after_, 1, values_[3], values_[4]);
}

// Runs the full check, so a bad field shows its message here, but the result is ignored and the
// days field follows the box either way.
void CGeneralSettingsDlg::OnCompressToggled() {
    TakeValues();
    compress_after_->setEnabled(compress_->isChecked());
}

// Passes the current names so the colour dialog refuses a duplicate; a new entry starts with
// colour 0 and is appended at the end.
void CGeneralSettingsDlg::OnAdd() {
    QStringList names;
    for (int i = 0; i < colors_->count(); ++i) names << colors_->item(i)->text();
    CCategoryColorDlg dialog(filter_tree_, names, QString(), 0, this);
    if (dialog.exec() == QDialog::Accepted) AddColorItem(colors_->count(), dialog.Name(), dialog.Color());
}

// Passing the current name as the one being modified lets the entry keep its name.
void CGeneralSettingsDlg::OnModify() {
    QListWidgetItem* item = colors_->currentItem();
    if (item == nullptr) return;
    QStringList names;
    for (int i = 0; i < colors_->count(); ++i) names << colors_->item(i)->text();
    CCategoryColorDlg dialog(filter_tree_, names, item->text(), item->data(kColorRole).toUInt(), this);
    if (dialog.exec() != QDialog::Accepted) return;
    item->setText(dialog.Name());
    item->setData(kColorRole, dialog.Color());
    // Keeps the edited entry selected.
    colors_->setCurrentItem(item);
}

// Removes the first entry whose name matches the selected one, ignoring case, and only that one.
void CGeneralSettingsDlg::OnRemove() {
    QListWidgetItem* selected = colors_->currentItem();
    if (selected == nullptr) return;
    const QString text = selected->text();
    for (int i = 0; i < colors_->count(); ++i) {
        if (colors_->item(i)->text().compare(text, Qt::CaseInsensitive) == 0) {
            delete colors_->takeItem(i);
            return;
        }
    }
}

void CGeneralSettingsDlg::accept() {
    // On a bad number the dialog stays open and nothing is written.
    if (!TakeValues()) return;
    std::map<std::string, uint32_t>& map = document_.Colors();
    // The map is rebuilt from the list, so removed entries disappear, and entries with the same
    // name end up with the colour of the last one.
    map.clear();
    for (int i = 0; i < colors_->count(); ++i)
        map[colors_->item(i)->text().toStdString()] = colors_->item(i)->data(kColorRole).toUInt();
    CHtmlTraceOutput& file = document_.FileOutput();
    ApplyBoxes(file_, file);
    file.SetMaxFileSize(values_[1]);
    file.SetCharsPerLine(values_[2]);
    file.SetHistoryDays(values_[3]);
    // The compress flag is stored as 1 or 0.
    file.SetCompressHistory(compress_->isChecked() ? 1 : 0);
    file.SetCompressAfterDays(values_[4]);
    CWindowTraceOutput& window = document_.WindowOutput();
    ApplyBoxes(window_, window);
    // The range check keeps the buffer size positive before the conversion to unsigned.
    window.SetBufferSize(uint32_t(values_[0]));
    QDialog::accept();
}
