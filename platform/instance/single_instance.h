// One running instance per user and instance name. The first start holds a
// lock file and listens on a local socket; a later start finds the lock held,
// hands its arguments to the first over the socket and is told to end. Both
// files live in the user's runtime folder ($XDG_RUNTIME_DIR, else a folder of
// the user's own below the temporary folder), and the socket accepts
// connections from the same user only.
#pragma once

#include <QObject>
#include <QString>
#include <QStringList>
#include <memory>

#include "platform/lockfile/lock_file.h"

class QLocalServer;

namespace platform {

class SingleInstance : public QObject {
    Q_OBJECT

  public:
    enum class Outcome {
        // This process is the running instance; arguments of later starts
        // arrive as ArgumentsReceived on this object's thread.
        First,
        // A running instance took the arguments; this process should end.
        HandedOver,
        // Neither: the folder cannot be used, or the running instance did not
        // take the arguments in time.
        Failed,
    };

    // name: the instance name, letters, digits, '-', '_', '.' and braces
    // (anything else is replaced by '_'); folder: where the lock file and the
    // socket go, empty for the user's runtime folder. The socket's path must
    // fit the system's limit of 107 bytes, else Start fails.
    explicit SingleInstance(const QString& name, const QString& folder = QString());
    ~SingleInstance() override;

    Outcome Start(const QStringList& arguments);

    QString LockPath() const;
    QString SocketPath() const;

  signals:
    void ArgumentsReceived(const QStringList& arguments);

  private:
    void OnNewConnection();

    QString folder_;
    QString name_;
    LockFile lock_;
    std::unique_ptr<QLocalServer> server_;
};

}  // namespace platform
