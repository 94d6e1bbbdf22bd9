// A combo box that may be narrower than its longest item: the shown item
// ends in an ellipsis when it does not fit, and the opened list is as wide
// as its longest item. Panels that must fit a narrow column use it in
// their forms in place of QComboBox.
#pragma once

#include <QComboBox>

class QPaintEvent;
class QWidget;

class CElidingComboBox : public QComboBox {
    Q_OBJECT

  public:
    explicit CElidingComboBox(QWidget* parent = nullptr);

    void showPopup() override;
    // The shown text as painted: the current item cut to the text field.
    QString shownText() const;

  protected:
    void paintEvent(QPaintEvent* event) override;
};
