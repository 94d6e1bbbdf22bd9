// Message boxes of the hot-folder program. Every box goes through
// ShowMessageBox, so that tests can answer them with a hook instead of a
// window.
#pragma once

#include <QMessageBox>
#include <QString>
#include <functional>

enum class MessageButtons { Ok, YesNo };

// Answers a box without showing it; gets the text, the title and the buttons
// and returns the button pressed (QMessageBox::Ok, Yes or No).
using MessageBoxHook = std::function<QMessageBox::StandardButton(const QString& text, const QString& title,
                                                                 MessageButtons buttons)>;

// Shows a modal box (or asks the hook) and returns the button pressed.
QMessageBox::StandardButton ShowMessageBox(QWidget* parent, const QString& text, const QString& title,
                                           QMessageBox::Icon icon,
                                           MessageButtons buttons = MessageButtons::Ok);

// Installs the hook (null: real boxes again); for tests.
void SetMessageBoxHook(MessageBoxHook hook);
