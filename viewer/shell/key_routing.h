// Which widget a key goes to in the main window. Two rules, applied to every
// widget of the window through one application event filter:
// - the window's commands (the menu actions' shortcuts) work from any
//   widget: a focused text field does not keep their keys for its own
//   editing bindings;
// - plain arrow and digit keys reach a focused input widget (slider, combo
//   box, spin box, text field) before any window shortcut, so that moving a
//   slider never steps to the next image or presses a correction button.
#pragma once

#include <QKeySequence>
#include <QList>
#include <QObject>

class QAction;
class QKeyEvent;
class QWidget;

class CKeyRouting : public QObject {
    Q_OBJECT

  public:
    // Routes keys of the widgets whose top-level window is `window`; the
    // commands' sequences are read from `commands` when a key comes.
    CKeyRouting(QWidget* window, QList<QAction*> commands);

    // Widgets that use plain arrow and digit keys themselves.
    static bool IsInputWidget(const QWidget* widget);
    // An arrow or digit key without modifiers (the keypad's included).
    static bool IsInputKey(const QKeyEvent& key);
    // Whether the key with its modifiers is one of the commands' shortcuts.
    bool IsCommandKey(const QKeyEvent& key) const;

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    QWidget* m_window;
    QList<QAction*> m_commands;
};
