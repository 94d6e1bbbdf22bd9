// Answers the modal boxes and Qt's own file dialogs that the code under test
// opens, so that a test runs without a person at the screen. Answers are
// queued and given in order, one to each modal widget that appears; every
// box seen is recorded. Modal widgets without a queued answer are rejected
// and recorded as unexpected.
//
// A modal widget is answered from its own event loop, after its show event,
// never on a clock: the answer does not depend on how busy the machine is.
// Of several answerers alive, the one made last answers.
#pragma once

#include <QList>
#include <QMessageBox>
#include <QObject>
#include <QRect>
#include <QString>
#include <QStringList>
#include <QTimer>
#include <deque>
#include <functional>

class QDialog;
class QWidget;

namespace viewer_testing {

class ModalAnswerer : public QObject {
    Q_OBJECT

  public:
    ModalAnswerer();
    ~ModalAnswerer() override;

    // The next message box is closed with this button.
    void AnswerMessageBox(QMessageBox::StandardButton button);
    // The next message box is closed with its button of this text (boxes
    // with buttons of their own rather than standard ones).
    void AnswerMessageBoxWithButton(const QString& text);
    // The next file dialog gets this path in its name field and is accepted.
    void AnswerFileDialog(const QString& path);
    // The next file dialog is cancelled.
    void CancelFileDialog();
    // The next file dialog is handed to answer, which reads it and closes it.
    void ReadFileDialog(std::function<void(QDialog*)> answer);
    // The next modal dialog that is neither a message box nor a file
    // dialog is handed to answer, which reads it and closes it.
    void AnswerDialog(std::function<void(QDialog*)> answer);

    // Title and text of every message box answered, in order.
    const QStringList& MessageBoxTexts() const { return m_texts; }
    // Where every message box answered lay on the screen (its frame, as the
    // window system reports it), in order.
    const QList<QRect>& MessageBoxFrames() const { return m_frames; }
    // Texts of the buttons of every message box answered, in the boxes'
    // order and each box's button order.
    const QList<QStringList>& MessageBoxButtons() const { return m_buttons; }
    // Class names of modal widgets that came without a queued answer.
    const QStringList& Unexpected() const { return m_unexpected; }
    // Answers still queued.
    size_t Pending() const { return m_answers.size(); }

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    struct Answer {
        enum Kind { Box, File, Cancel, ReadFile, Dialog } kind;
        QMessageBox::StandardButton button;
        // The path for a file dialog, or the button text for a box.
        QString path;
        std::function<void(QDialog*)> dialog = nullptr;
    };
    // Queues one look at the active modal widget.
    void Schedule();
    void AnswerActiveModal();
    void Respond(QWidget* modal);

    ModalAnswerer* m_previous;
    bool m_scheduled = false;
    std::deque<Answer> m_answers;
    QStringList m_texts;
    QList<QRect> m_frames;
    QList<QStringList> m_buttons;
    QStringList m_unexpected;
};

}  // namespace viewer_testing
