// CCategorySelectDlg: eleven three-state boxes (Error ... Timing, Custom 1
// to 4 with a name each): switch categories of that name off, on, or leave
// them as they are.
#pragma once

#include <QDialog>
#include <array>
#include <string>

#include "filter/filter_tree_state.h"

class QCheckBox;
class QLineEdit;

class CCategorySelectDlg : public QDialog {
    Q_OBJECT
  public:
    CCategorySelectDlg(const std::array<std::string, 4>& custom_names, QWidget* parent);
    // 0 off, 1 on, 2 leave, per box.
    std::array<int, CFilterTreeState::kBoxCount> Boxes() const;
    std::array<std::string, 4> CustomNames() const;
    QCheckBox* Box(int index) const { return boxes_[size_t(index)]; }

  private:
    std::array<QCheckBox*, CFilterTreeState::kBoxCount> boxes_{};
    std::array<QLineEdit*, 4> names_{};
};
