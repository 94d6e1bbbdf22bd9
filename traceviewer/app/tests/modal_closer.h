// Closes every modal dialog or message box that opens while it lives, and
// counts them, so that code which asks the user can run in a test.
#pragma once

#include <QApplication>
#include <QTimer>
#include <QWidget>

class ModalCloser {
  public:
    ModalCloser() {
        QObject::connect(&timer_, &QTimer::timeout, [this] {
            if (QWidget* modal = QApplication::activeModalWidget()) {
                ++closed_;
                modal->close();
            }
        });
        timer_.start(20);
    }
    int Closed() const { return closed_; }

  private:
    QTimer timer_;
    int closed_ = 0;
};
