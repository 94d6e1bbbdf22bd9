// The default sink of dialog messages.
#include "dialog_messages.h"

#include <QMessageBox>

CMessageSink MessageBoxSink() {
    return [](QWidget* parent, const QString& text) {
        QMessageBox::information(parent, QStringLiteral("Quillwatch"), text);
    };
}
