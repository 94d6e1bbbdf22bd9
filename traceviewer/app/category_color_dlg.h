// CCategoryColorDlg: a category name (typed, or chosen among the
// descriptions the filter tree knows) and its colour. The name must be
// non-empty and not already in the colour list, unless it is the name
// being modified (exact comparison).
#pragma once

#include <QDialog>
#include <QStringList>
#include <cstdint>

#include "dialog_messages.h"

class QComboBox;
class QLabel;
class QLineEdit;
class ZcomContainer;

class CCategoryColorDlg : public QDialog {
    Q_OBJECT
  public:
    CCategoryColorDlg(const ZcomContainer& filter_tree, const QStringList& existing, const QString& modified,
                      uint32_t color, QWidget* parent);
    QString Name() const;
    uint32_t Color() const { return color_; }
    QLineEdit* NameEdit() const { return name_; }
    QComboBox* Combo() const { return combo_; }
    void SetColor(uint32_t color);
    void SetMessageSink(CMessageSink sink) { sink_ = std::move(sink); }
    void accept() override;

  private:
    void OnChangeColor();

    QLineEdit* name_;
    QComboBox* combo_;
    QLabel* swatch_;
    QStringList existing_;
    QString modified_;
    uint32_t color_ = 0;
    CMessageSink sink_ = MessageBoxSink();
};

// Every distinct "Desc" text held by a container of the tree, sorted.
QStringList CollectDescriptions(const ZcomContainer& tree);
