// CGeneralSettingsDlg: how both outputs format entries, the window buffer
// and HTML file limits, and the category colours. Values are range-checked
// when taken (on OK and when the compress box changes); OK writes them back
// to the outputs and rebuilds the document's colour map, Cancel changes
// nothing. The settings file itself is written only by Save.
#pragma once

#include <QDialog>
#include <QStyledItemDelegate>
#include <cstdint>

#include "dialog_messages.h"

class CQuillwatchDoc;
class QCheckBox;
class QLineEdit;
class QListWidget;
class ZcomContainer;

// Draws a colour list item: a framed colour box over the left quarter of
// the list's width, the name 2 pixels right of it.
class CColorListDelegate : public QStyledItemDelegate {
  public:
    using QStyledItemDelegate::QStyledItemDelegate;
    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override;
};

class CGeneralSettingsDlg : public QDialog {
    Q_OBJECT
  public:
    static constexpr int kColorRole = Qt::UserRole;

    struct OutputBoxes {
        QCheckBox *hour, *minute, *second, *hundredths, *class_name, *instance_name, *category_name, *hex,
            *ascii;
    };

    CGeneralSettingsDlg(CQuillwatchDoc& document, const ZcomContainer& filter_tree, QWidget* parent);

    // Reads and range-checks every number; false (with the message) on the
    // first out of range.
    bool TakeValues();
    void accept() override;
    void OnCompressToggled();
    void OnAdd();
    void OnModify();
    void OnRemove();

    void SetMessageSink(CMessageSink sink) { sink_ = std::move(sink); }
    QLineEdit* BufferSize() const { return buffer_size_; }
    QLineEdit* MaxFileSize() const { return max_file_size_; }
    QLineEdit* CharsPerLine() const { return chars_per_line_; }
    QLineEdit* HistoryDays() const { return history_days_; }
    QLineEdit* CompressAfter() const { return compress_after_; }
    QCheckBox* Compress() const { return compress_; }
    QListWidget* ColorList() const { return colors_; }
    const OutputBoxes& WindowBoxes() const { return window_; }
    const OutputBoxes& FileBoxes() const { return file_; }

  private:
    bool TakeNumber(QLineEdit* edit, int low, int high, int& value);
    void AddColorItem(int row, const QString& name, uint32_t color);

    CQuillwatchDoc& document_;
    const ZcomContainer& filter_tree_;
    OutputBoxes window_{}, file_{};
    QLineEdit *buffer_size_, *max_file_size_, *chars_per_line_, *history_days_, *compress_after_;
    QCheckBox* compress_;
    QListWidget* colors_;
    int values_[5] = {};  // buffer, max file size, chars per line, history, compress after
    CMessageSink sink_ = MessageBoxSink();
};
