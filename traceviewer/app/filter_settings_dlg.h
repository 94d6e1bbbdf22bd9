// CFilterSettingsDlg: the producer's classes, instances and categories in a
// tree with three-state tick boxes, built from the filter tree and the
// chosen filter, or all ticked from the root when every category is
// chosen; on OK it gives the new chosen filter, and whether the root is
// ticked (every category, also those the producer names later).
#pragma once

#include <QDialog>
#include <array>
#include <memory>
#include <string>

#include "filter/filter_tree_state.h"

class QTreeWidget;
class QTreeWidgetItem;
class ZcomContainer;

class CFilterSettingsDlg : public QDialog {
    Q_OBJECT
  public:
    CFilterSettingsDlg(const ZcomContainer& filter_tree, const ZcomContainer& chosen_filter,
                       bool every_category, QWidget* parent);
    ~CFilterSettingsDlg() override;

    // The chosen filter made on OK.
    std::unique_ptr<ZcomContainer> TakeChosenFilter() { return std::move(result_); }
    // The root is ticked.
    bool EveryCategory() const { return state_.At(0).state == CFilterTreeState::kOn; }

    CFilterTreeState& State() { return state_; }
    QTreeWidget* Tree() const { return tree_; }
    // Toggles an item as a click on its box does.
    void ToggleItem(int index);
    void OnCategorySelect();
    void accept() override;

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    void Refresh();

    const ZcomContainer& filter_tree_;
    CFilterTreeState state_;
    QTreeWidget* tree_;
    std::vector<QTreeWidgetItem*> items_;
    std::array<std::string, 4> custom_names_;
    std::unique_ptr<ZcomContainer> result_;
};
