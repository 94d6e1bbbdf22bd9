// Keeps a label to one line of its own width, whatever the length of its
// text: the label takes the width its layout gives it (never the text's),
// a text wider than that is shown elided, and the whole text then leads the
// label's tool tip. Line breaks in the text show as spaces. The label is
// re-elided whenever it is shown or resized.
#pragma once

#include <QObject>
#include <QString>
#include <Qt>

class QEvent;
class QLabel;

class COneLineLabel : public QObject {
    Q_OBJECT

  public:
    // Owned by the label; sets its word wrap off and its horizontal size
    // policy to Ignored.
    COneLineLabel(QLabel* label, Qt::TextElideMode mode);

    void setText(const QString& text);
    const QString& text() const { return m_text; }
    // A tool tip of its own, shown whole or after the whole text.
    void setToolTip(const QString& tip);
    const QString& toolTip() const { return m_toolTip; }

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    void show();

    QLabel* m_label;
    Qt::TextElideMode m_mode;
    QString m_text;
    QString m_toolTip;
};
