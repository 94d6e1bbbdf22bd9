// Single instance on a lock file and a QLocalServer. A message is a 32-bit
// big-endian byte count followed by the arguments as a QDataStream string
// list; the receiver bounds the count before reading, so a stray peer cannot
// make it allocate without limit.
#include "platform/instance/single_instance.h"

#include <unistd.h>

#include <cerrno>
#include <string>

#include <QByteArray>
#include <QDataStream>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QLocalServer>
#include <QLocalSocket>
#include <QPointer>
#include <QThread>
#include <QtEndian>

namespace platform {
namespace {

// Longest argument message accepted.
constexpr quint32 kMaxMessageBytes = 1 << 20;
// How long a second start tries to reach a first one that holds the lock but
// may not listen yet, and how long each side waits for the other's data.
constexpr int kConnectMs = 5000;
constexpr int kTransferMs = 5000;

QString SafeName(const QString& name) {
    QString safe = name;
    for (QChar& c : safe) {
        const bool allowed = c.isLetterOrNumber() || c == QLatin1Char('-') || c == QLatin1Char('_') ||
                             c == QLatin1Char('.') || c == QLatin1Char('{') || c == QLatin1Char('}');
        if (!allowed || c.unicode() > 0x7F) c = QLatin1Char('_');
    }
    if (safe.isEmpty() || safe.startsWith(QLatin1Char('.'))) safe.prepend(QLatin1Char('_'));
    return safe;
}

QString RuntimeFolder() {
    const QByteArray runtime = qgetenv("XDG_RUNTIME_DIR");
    if (!runtime.isEmpty() && QDir::isAbsolutePath(QString::fromLocal8Bit(runtime)))
        return QString::fromLocal8Bit(runtime);
    return QDir::tempPath() + QStringLiteral("/zirida-") + QString::number(::getuid());
}

}  // namespace

SingleInstance::SingleInstance(const QString& name, const QString& folder)
    : folder_(folder.isEmpty() ? RuntimeFolder() : folder), name_(SafeName(name)) {}

SingleInstance::~SingleInstance() {
    if (server_) server_->close();
}

QString SingleInstance::LockPath() const {
    return folder_ + QLatin1Char('/') + name_ + QStringLiteral(".lock");
}

QString SingleInstance::SocketPath() const {
    return folder_ + QLatin1Char('/') + name_ + QStringLiteral(".socket");
}

SingleInstance::Outcome SingleInstance::Start(const QStringList& arguments) {
    if (server_) return Outcome::First;
    if (!QDir(folder_).exists()) {
        if (!QDir().mkpath(folder_)) return Outcome::Failed;
        QFile::setPermissions(folder_,
                              QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    }
    if (lock_.Acquire(LockPath().toStdString(), std::to_string(::getpid()) + "\n")) {
        // The lock is ours, so a socket file left by an ended first instance
        // is stale and may go.
        QLocalServer::removeServer(SocketPath());
        server_ = std::make_unique<QLocalServer>();
        server_->setSocketOptions(QLocalServer::UserAccessOption);
        if (!server_->listen(SocketPath())) {
            server_.reset();
            lock_.Release();
            return Outcome::Failed;
        }
        connect(server_.get(), &QLocalServer::newConnection, this, &SingleInstance::OnNewConnection);
        return Outcome::First;
    }
    if (lock_.ErrorNumber() != EWOULDBLOCK) return Outcome::Failed;

    QByteArray body;
    {
        QDataStream out(&body, QIODevice::WriteOnly);
        out << arguments;
    }
    QByteArray message(4, '\0');
    qToBigEndian<quint32>(static_cast<quint32>(body.size()), message.data());
    message += body;

    QElapsedTimer clock;
    clock.start();
    QLocalSocket socket;
    for (;;) {
        socket.connectToServer(SocketPath());
        if (socket.waitForConnected(kConnectMs)) break;
        if (clock.elapsed() >= kConnectMs) return Outcome::Failed;
        QThread::msleep(50);
    }
    socket.write(message);
    if (!socket.waitForBytesWritten(kTransferMs) && socket.bytesToWrite() > 0) return Outcome::Failed;
    // The first instance answers one byte once it has the arguments.
    if (!socket.waitForReadyRead(kTransferMs) || socket.read(1) != QByteArray(1, '\1'))
        return Outcome::Failed;
    socket.disconnectFromServer();
    return Outcome::HandedOver;
}

void SingleInstance::OnNewConnection() {
    while (QLocalSocket* raw = server_->nextPendingConnection()) {
        QPointer<QLocalSocket> socket(raw);
        connect(raw, &QLocalSocket::disconnected, raw, &QObject::deleteLater);
        connect(raw, &QLocalSocket::readyRead, this, [this, socket]() {
            if (!socket) return;
            if (socket->bytesAvailable() < 4) return;
            char head[4];
            socket->peek(head, 4);
            const quint32 size = qFromBigEndian<quint32>(head);
            if (size > kMaxMessageBytes) {
                socket->abort();
                return;
            }
            if (socket->bytesAvailable() < 4 + static_cast<qint64>(size)) return;
            socket->read(4);
            const QByteArray body = socket->read(size);
            QStringList arguments;
            QDataStream in(body);
            in >> arguments;
            if (in.status() != QDataStream::Ok) {
                socket->abort();
                return;
            }
            socket->write(QByteArray(1, '\1'));
            socket->flush();
            emit ArgumentsReceived(arguments);
        });
    }
}

}  // namespace platform
