#include "modal_answerer.h"

#include <QAbstractButton>
#include <QApplication>
#include <QFileDialog>
#include <QWidget>

namespace viewer_testing {

namespace {
// Often enough that a test never waits noticeably, rarely enough to cost
// nothing while no dialog is open.
constexpr int kPollMilliseconds = 10;
}  // namespace

ModalAnswerer::ModalAnswerer() {
    connect(&m_timer, &QTimer::timeout, this, &ModalAnswerer::Poll);
    m_timer.start(kPollMilliseconds);
}

ModalAnswerer::~ModalAnswerer() = default;

void ModalAnswerer::AnswerMessageBox(QMessageBox::StandardButton button) {
    m_answers.push_back({Answer::Box, button, QString()});
}

void ModalAnswerer::AnswerMessageBoxWithButton(const QString& text) {
    m_answers.push_back({Answer::Box, QMessageBox::NoButton, text});
}

void ModalAnswerer::AnswerFileDialog(const QString& path) {
    m_answers.push_back({Answer::File, QMessageBox::NoButton, path});
}

void ModalAnswerer::CancelFileDialog() {
    m_answers.push_back({Answer::Cancel, QMessageBox::NoButton, QString()});
}

void ModalAnswerer::AnswerDialog(std::function<void(QDialog*)> answer) {
    m_answers.push_back({Answer::Dialog, QMessageBox::NoButton, QString(), std::move(answer)});
}

void ModalAnswerer::Poll() {
    QWidget* modal = QApplication::activeModalWidget();
    if (modal == nullptr || !modal->isVisible()) return;
    auto* box = qobject_cast<QMessageBox*>(modal);
    auto* files = qobject_cast<QFileDialog*>(modal);
    auto* other = box == nullptr && files == nullptr ? qobject_cast<QDialog*>(modal) : nullptr;
    const bool fits =
        !m_answers.empty() && ((box != nullptr && m_answers.front().kind == Answer::Box) ||
                               (files != nullptr && (m_answers.front().kind == Answer::File ||
                                                     m_answers.front().kind == Answer::Cancel)) ||
                               (other != nullptr && m_answers.front().kind == Answer::Dialog));
    if (!fits) {
        m_unexpected << QString::fromLatin1(modal->metaObject()->className());
        if (auto* dialog = qobject_cast<QDialog*>(modal))
            dialog->reject();
        else
            modal->close();
        return;
    }
    const Answer answer = m_answers.front();
    m_answers.pop_front();
    if (other != nullptr) {
        answer.dialog(other);
        return;
    }
    if (box != nullptr) {
        m_texts << box->windowTitle() + QStringLiteral(": ") + box->text();
        QStringList buttons;
        QAbstractButton* button = box->button(answer.button);
        for (QAbstractButton* candidate : box->buttons()) {
            buttons << candidate->text();
            if (!answer.path.isEmpty() && candidate->text() == answer.path) button = candidate;
        }
        m_buttons << buttons;
        if (button != nullptr)
            button->click();
        else
            box->reject();
        return;
    }
    if (answer.kind == Answer::Cancel) {
        files->reject();
        return;
    }
    files->selectFile(answer.path);
    // QFileDialog's accept() is a protected slot: called as a slot it runs
    // the same checks as the dialog's own button.
    QMetaObject::invokeMethod(files, "accept", Qt::DirectConnection);
}

}  // namespace viewer_testing
