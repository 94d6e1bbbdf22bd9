#include "modal_answerer.h"

#include <QAbstractButton>
#include <QApplication>
#include <QEvent>
#include <QFileDialog>
#include <QWidget>

namespace viewer_testing {

namespace {
// The answerer that answers: the one made last of those alive, so that a
// test's own answerer takes over from a fixture's for its lifetime.
ModalAnswerer* s_current = nullptr;
// A modal widget that stays open after its answer (a refused input) is
// looked at again after this pause rather than in a busy loop.
constexpr int kRetryMilliseconds = 20;
}  // namespace

ModalAnswerer::ModalAnswerer() : m_previous(s_current) {
    s_current = this;
    QApplication::instance()->installEventFilter(this);
    Schedule();
}

ModalAnswerer::~ModalAnswerer() {
    QApplication::instance()->removeEventFilter(this);
    // Answerers end in the reverse order of their making; an answerer that
    // ends out of order leaves the chain of the others intact.
    if (s_current == this) {
        s_current = m_previous;
    } else {
        for (ModalAnswerer* a = s_current; a != nullptr; a = a->m_previous)
            if (a->m_previous == this) a->m_previous = m_previous;
    }
}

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

void ModalAnswerer::ReadFileDialog(std::function<void(QDialog*)> answer) {
    m_answers.push_back({Answer::ReadFile, QMessageBox::NoButton, QString(), std::move(answer)});
}

void ModalAnswerer::AnswerDialog(std::function<void(QDialog*)> answer) {
    m_answers.push_back({Answer::Dialog, QMessageBox::NoButton, QString(), std::move(answer)});
}

bool ModalAnswerer::eventFilter(QObject* watched, QEvent* event) {
    // A modal dialog's show event comes from inside its exec(), before its
    // own event loop runs: the answer is queued, so that it reaches the
    // dialog once the dialog waits for input.
    if (event->type() == QEvent::Show && watched->isWidgetType()) {
        auto* widget = static_cast<QWidget*>(watched);
        if (widget->isWindow() && widget->isModal()) Schedule();
    }
    return false;
}

void ModalAnswerer::Schedule() {
    if (m_scheduled) return;
    m_scheduled = true;
    QMetaObject::invokeMethod(this, &ModalAnswerer::AnswerActiveModal, Qt::QueuedConnection);
}

void ModalAnswerer::AnswerActiveModal() {
    m_scheduled = false;
    if (s_current != this) return;
    QWidget* modal = QApplication::activeModalWidget();
    if (modal == nullptr || !modal->isVisible()) return;
    Respond(modal);
    // Another modal widget may have been waiting beneath this one, or this
    // one may have refused its answer and stay open.
    QWidget* next = QApplication::activeModalWidget();
    if (next == nullptr || !next->isVisible()) return;
    if (next != modal)
        Schedule();
    else
        QTimer::singleShot(kRetryMilliseconds, this, &ModalAnswerer::Schedule);
}

void ModalAnswerer::Respond(QWidget* modal) {
    auto* box = qobject_cast<QMessageBox*>(modal);
    auto* files = qobject_cast<QFileDialog*>(modal);
    auto* other = box == nullptr && files == nullptr ? qobject_cast<QDialog*>(modal) : nullptr;
    const bool fits = !m_answers.empty() &&
                      ((box != nullptr && m_answers.front().kind == Answer::Box) ||
                       (files != nullptr &&
                        (m_answers.front().kind == Answer::File || m_answers.front().kind == Answer::Cancel ||
                         m_answers.front().kind == Answer::ReadFile)) ||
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
        m_frames << box->frameGeometry();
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
    if (answer.kind == Answer::ReadFile) {
        answer.dialog(files);
        return;
    }
    if (answer.kind == Answer::Cancel) {
        files->reject();
        return;
    }
    // The name is read back by accept() in the same call: nothing the
    // dialog does later (its folder being listed) can change it in between.
    files->selectFile(answer.path);
    // QFileDialog's accept() is a protected slot: called as a slot it runs
    // the same checks as the dialog's own button.
    QMetaObject::invokeMethod(files, "accept", Qt::DirectConnection);
}

}  // namespace viewer_testing
