// Ending a program from outside: SIGTERM, SIGINT and SIGHUP are turned into a
// Qt signal on the thread that created the object, so that the program ends
// through its own exit path on its event loop instead of being cut off.
// The handler only writes the signal's number into a pipe; a socket
// notifier reads it on the event loop.
#pragma once

#include <QObject>
#include <csignal>
#include <memory>

class QSocketNotifier;

namespace platform {

class QuitSignals : public QObject {
    Q_OBJECT

  public:
    // Installs the handlers; a signal that the process was started with
    // ignored stays ignored. One object at a time per process: a second
    // one installs nothing (Installed() is false).
    explicit QuitSignals(QObject* parent = nullptr);
    // Restores the handling the signals had before.
    ~QuitSignals() override;
    QuitSignals(const QuitSignals&) = delete;
    QuitSignals& operator=(const QuitSignals&) = delete;

    bool Installed() const { return installed_; }

  signals:
    // Once for each signal delivered; a program that is already ending
    // gets it again for a repeated signal.
    void Received(int signalNumber);

  private:
    void ReadPipe();

    bool installed_ = false;
    int pipe_[2] = {-1, -1};
    struct sigaction previous_[3] = {};
    std::unique_ptr<QSocketNotifier> notifier_;
};

// "SIGTERM", "SIGINT" or "SIGHUP"; "signal" for any other number.
const char* QuitSignalName(int signalNumber);

}  // namespace platform
