// Where the settings dialogs send their refusals: a message box unless a
// caller (a test) routes them elsewhere.
#pragma once

#include <QString>
#include <functional>

class QWidget;

using CMessageSink = std::function<void(QWidget* parent, const QString& text)>;

// The message box sink.
CMessageSink MessageBoxSink();
