/*
 * A single function-local hook is consulted on every call. When the hook is set it supplies the
 * answer and no window appears; otherwise a modal QMessageBox shows Ok or Yes/No.
 */
#include "hotfolder/program/message_box.h"

namespace {

// The static is created on first use, so a hook can be installed before any box is shown.
MessageBoxHook& Hook() {
    static MessageBoxHook hook;
    return hook;
}

}  // namespace

QMessageBox::StandardButton ShowMessageBox(QWidget* parent, const QString& text, const QString& title,
                                           QMessageBox::Icon icon, MessageButtons buttons) {
    if (Hook()) return Hook()(text, title, buttons);
    QMessageBox box(icon, title, text,
                    buttons == MessageButtons::YesNo ? QMessageBox::Yes | QMessageBox::No : QMessageBox::Ok,
                    parent);
    // exec() returns the pressed standard button as an int, which is cast back.
    return static_cast<QMessageBox::StandardButton>(box.exec());
}

void SetMessageBoxHook(MessageBoxHook hook) { Hook() = std::move(hook); }
