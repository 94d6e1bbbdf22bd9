// The filter tree dialog.
#include "filter_settings_dlg.h"

#include <QDialogButtonBox>
#include <QKeyEvent>
#include <QMessageBox>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

#include "category_select_dlg.h"
#include "zcom_container.h"

namespace {

// Side of each state picture in pixels; it also sets the tree's icon size and the width of the
// clickable box area.
constexpr int kBoxSize = 16;

// The four state pictures: nothing, an empty box, a grey tick, a red tick.
QIcon StateIcon(int state) {
    // The pixmap starts transparent, so kNone yields a blank icon of the same size that keeps the
    // names aligned.
    QPixmap pixmap(kBoxSize, kBoxSize);
    pixmap.fill(Qt::transparent);
    if (state != CFilterTreeState::kNone) {
        QPainter painter(&pixmap);
        painter.setPen(Qt::black);
        painter.setBrush(Qt::white);
        painter.drawRect(2, 2, 11, 11);
        // kOff stops at the empty box; the tick colour tells kOn (red) from any other state
        // (grey).
        if (state != CFilterTreeState::kOff) {
            QPen pen(state == CFilterTreeState::kOn ? QColor(255, 0, 0) : QColor(128, 128, 128), 2);
            painter.setPen(pen);
            painter.drawLine(4, 8, 7, 11);
            painter.drawLine(7, 11, 12, 4);
        }
    }
    return QIcon(pixmap);
}

}  // namespace

// Builds the state from the tree and the chosen filter, then mirrors each state item in a tree
// widget item, in the same order.
CFilterSettingsDlg::CFilterSettingsDlg(const ZcomContainer& filter_tree, const ZcomContainer& chosen_filter,
                                       bool every_category, QWidget* parent)
    : QDialog(parent), filter_tree_(filter_tree), tree_(new QTreeWidget(this)) {
    setWindowTitle(QStringLiteral("Trace Filter Settings"));
    tree_->setHeaderHidden(true);
    tree_->setIconSize(QSize(kBoxSize, kBoxSize));
    // The viewport receives the mouse presses and the tree itself the key presses, so the filter
    // is installed on both.
    tree_->viewport()->installEventFilter(this);
    tree_->installEventFilter(this);
    state_.Build(filter_tree, chosen_filter);
    // When every category is chosen, the root starts switched on.
    if (every_category) state_.SetOn(0);
    for (size_t i = 0; i < state_.Items().size(); ++i) {
        const CFilterTreeState::Item& item = state_.Items()[i];
        QTreeWidgetItem* widget_item =
            item.parent < 0 ? new QTreeWidgetItem(tree_) : new QTreeWidgetItem(items_[size_t(item.parent)]);
        widget_item->setText(0, QString::fromStdString(item.text));
        // The item's index into the state's list is stored on the widget so that clicks and key
        // presses can find the item again.
        widget_item->setData(0, Qt::UserRole, int(i));
        items_.push_back(widget_item);
    }
    // Only the root is expanded at first.
    if (!items_.empty()) items_[0]->setExpanded(true);
    Refresh();
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(tree_);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    QPushButton* select = buttons->addButton(QStringLiteral("Category Select"), QDialogButtonBox::ActionRole);
    connect(select, &QPushButton::clicked, this, &CFilterSettingsDlg::OnCategorySelect);
    connect(buttons, &QDialogButtonBox::accepted, this, &CFilterSettingsDlg::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    layout->addWidget(buttons);
}

CFilterSettingsDlg::~CFilterSettingsDlg() = default;

// Repaints every item's icon from the state, not just the icon of the item that changed.
void CFilterSettingsDlg::Refresh() {
    for (size_t i = 0; i < items_.size(); ++i) items_[i]->setIcon(0, StateIcon(state_.Items()[i].state));
}

void CFilterSettingsDlg::ToggleItem(int index) {
    state_.Toggle(index);
    Refresh();
}

bool CFilterSettingsDlg::eventFilter(QObject* watched, QEvent* event) {
    if (watched == tree_->viewport() && event->type() == QEvent::MouseButtonPress) {
        const auto* mouse = static_cast<QMouseEvent*>(event);
        if (QTreeWidgetItem* item = tree_->itemAt(mouse->pos())) {
            const QRect row = tree_->visualItemRect(item);
            // Only a press within the first kBoxSize + 4 = 20 pixels of the row toggles; a press
            // on the text selects as usual.
            if (mouse->pos().x() >= row.left() && mouse->pos().x() < row.left() + kBoxSize + 4) {
                ToggleItem(item->data(0, Qt::UserRole).toInt());
                // Consuming the press keeps the tree from handling it as well.
                return true;
            }
        }
    } else if (watched == tree_ && event->type() == QEvent::KeyPress &&
               static_cast<QKeyEvent*>(event)->key() == Qt::Key_Space) {
        // Space toggles the current item; with no current item the key passes on to the tree.
        if (QTreeWidgetItem* item = tree_->currentItem()) {
            ToggleItem(item->data(0, Qt::UserRole).toInt());
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

void CFilterSettingsDlg::OnCategorySelect() {
    QTreeWidgetItem* current = tree_->currentItem();
    // With no current item the root is the scope.
    const int scope = current != nullptr ? current->data(0, Qt::UserRole).toInt() : 0;
    const CFilterTreeState::Item& item = state_.At(scope);
    // A single category is refused, and so is a root without children.
    if (item.kind == CFilterTreeState::kCategory) {
        QMessageBox::information(this, windowTitle(),
                                 QStringLiteral("You should be able to select a single category by hand."));
        return;
    }
    if (item.kind == CFilterTreeState::kRoot && item.children.empty()) {
        QMessageBox::information(this, windowTitle(),
                                 QStringLiteral("We wont do this, because there is nothing to select."));
        return;
    }
    CCategorySelectDlg dialog(custom_names_, this);
    const int result = dialog.exec();
    // Custom names are kept even when the dialog is cancelled, so they reappear the next time it
    // opens.
    custom_names_ = dialog.CustomNames();
    if (result != QDialog::Accepted) return;
    // Applies the box choices from the scope item onward.
    state_.CategorySelect(scope, dialog.Boxes(), custom_names_);
    Refresh();
}

void CFilterSettingsDlg::accept() {
    // Each OK builds a fresh container from the state against the original tree, and
    // TakeChosenFilter hands it out.
    result_ = std::make_unique<ZcomContainer>();
    state_.MakeChosenFilter(filter_tree_, *result_);
    QDialog::accept();
}
