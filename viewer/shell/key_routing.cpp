/*
 * Filters the application's ShortcutOverride events for one window and decides, for each key,
 * whether the focused widget keeps it or a command shortcut fires. The key is checked against the
 * commands' shortcuts first, then against the plain arrow and digit keys of enabled input widgets.
 * The commands' shortcuts are read anew at each key, so shortcuts set later still count.
 */
#include "viewer/shell/key_routing.h"

#include <QAbstractSlider>
#include <QAbstractSpinBox>
#include <QAction>
#include <QComboBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTextEdit>
#include <QWidget>

CKeyRouting::CKeyRouting(QWidget* window, QList<QAction*> commands)
    : QObject(window), m_window(window), m_commands(std::move(commands)) {}

bool CKeyRouting::IsInputWidget(const QWidget* widget) {
    return qobject_cast<const QAbstractSlider*>(widget) != nullptr ||
           qobject_cast<const QComboBox*>(widget) != nullptr ||
           qobject_cast<const QAbstractSpinBox*>(widget) != nullptr ||
           qobject_cast<const QLineEdit*>(widget) != nullptr ||
           qobject_cast<const QTextEdit*>(widget) != nullptr ||
           qobject_cast<const QPlainTextEdit*>(widget) != nullptr;
}

bool CKeyRouting::IsInputKey(const QKeyEvent& key) {
    // Keypad keys carry KeypadModifier; masking it makes a keypad digit or arrow count like the
    // main keyboard's key.
    const Qt::KeyboardModifiers modifiers = key.modifiers() & ~Qt::KeypadModifier;
    if (modifiers != Qt::NoModifier) return false;
    const int code = key.key();
    return code == Qt::Key_Left || code == Qt::Key_Right || code == Qt::Key_Up || code == Qt::Key_Down ||
           (code >= Qt::Key_0 && code <= Qt::Key_9);
}

bool CKeyRouting::IsCommandKey(const QKeyEvent& key) const {
    const int modifiers = int(key.modifiers() & ~Qt::KeypadModifier);
    const QKeySequence pressed(key.key() | modifiers);
    // Disabled actions and actions without a shortcut are skipped, so their keys fall through to
    // the widget.
    for (const QAction* action : m_commands)
        if (action != nullptr && action->isEnabled() && !action->shortcut().isEmpty() &&
            action->shortcut().matches(pressed) == QKeySequence::ExactMatch)
            return true;
    return false;
}

bool CKeyRouting::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() != QEvent::ShortcutOverride || !watched->isWidgetType()) return false;
    auto* widget = static_cast<QWidget*>(watched);
    if (widget->window() != m_window) return false;
    auto* key = static_cast<QKeyEvent*>(event);
    // The override asks the focused widget (and then its parents) whether it
    // keeps the key; an accepted override suppresses every shortcut.
    if (IsCommandKey(*key)) {
        // Ignoring the override lets the shortcut fire even from a text field. Command keys are
        // tested before input keys, so a key that fits both rules goes to the command.
        key->ignore();
        return true;
    }
    if (IsInputKey(*key) && IsInputWidget(widget) && widget->isEnabled()) {
        key->accept();
        return true;
    }
    return false;
}
