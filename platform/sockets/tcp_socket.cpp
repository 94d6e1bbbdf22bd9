// Linux implementation of the socket layer over BSD sockets and poll.
#include "platform/sockets/tcp_socket.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netdb.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace platform {

namespace {

// Each thread keeps its own copy, so LastSocketError reports only this thread's failures; a call
// that succeeds leaves the previous error in place.
thread_local SocketError last_error;

// The raw errno stays in system for the log, while code folds it into the few cases callers tell
// apart; anything unlisted becomes kOther.
void Remember(int err) {
    last_error.system = err;
    switch (err) {
        case EINTR:
            last_error.code = SocketErrc::kInterrupted;
            break;
        case EAGAIN:
#if EWOULDBLOCK != EAGAIN
        // On Linux EWOULDBLOCK equals EAGAIN, and a second case label with the same value would
        // not compile, hence the guard.
        case EWOULDBLOCK:
#endif
            last_error.code = SocketErrc::kWouldBlock;
            break;
        case EINPROGRESS:
        case EALREADY:
            last_error.code = SocketErrc::kInProgress;
            break;
        case ENOBUFS:
        case ENOMEM:
            last_error.code = SocketErrc::kNoBuffers;
            break;
        default:
            last_error.code = SocketErrc::kOther;
            break;
    }
}

// Wraps any call that returns a negative value on failure, taking errno at once, before a later
// call can overwrite it.
bool Check(int result) {
    if (result < 0) {
        Remember(errno);
        return false;
    }
    return true;
}

// The address is stored as given, already in network order; only the port is converted, so port
// 8080 goes in as htons(8080).
sockaddr_in Endpoint(uint32_t address, uint16_t port) {
    sockaddr_in sa{};
    sa.sin_family = AF_INET;
    sa.sin_addr.s_addr = address;
    sa.sin_port = htons(port);
    return sa;
}

// A negative ms waits without limit, as poll does. An interrupted poll is not retried: it comes
// back as kFailed with kInterrupted.
WaitResult Wait(int fd, short events, int ms) {
    pollfd p{fd, events, 0};
    int n = ::poll(&p, 1, ms);
    if (n < 0) {
        Remember(errno);
        return WaitResult::kFailed;
    }
    return n == 0 ? WaitResult::kTimeout : WaitResult::kReady;
}

}  // namespace

SocketError LastSocketError() { return last_error; }

int CreateTcpSocket() {
    // SOCK_CLOEXEC keeps the descriptor from passing into programs started with exec.
    int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, IPPROTO_TCP);
    if (fd < 0) Remember(errno);
    return fd;
}

bool SetStreamOptions(int fd) {
    int on = 1;
    // Lingering off ({0, 0}) lets close return at once; unsent bytes still go out in the orderly
    // way.
    linger off{0, 0};
    return Check(::setsockopt(fd, SOL_SOCKET, SO_KEEPALIVE, &on, sizeof on)) &&
           Check(::setsockopt(fd, SOL_SOCKET, SO_LINGER, &off, sizeof off));
}

bool SetReuseAddress(int fd) {
    int on = 1;
    return Check(::setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on));
}

bool SetNonBlocking(int fd, bool on) {
    int flags = ::fcntl(fd, F_GETFL, 0);
    if (!Check(flags)) return false;
    // For example, flags 0x2 with on becomes 0x802 (O_NONBLOCK is 0x800 on Linux); with off the
    // bit is cleared and the other flags stay.
    flags = on ? flags | O_NONBLOCK : flags & ~O_NONBLOCK;
    return Check(::fcntl(fd, F_SETFL, flags));
}

bool BindSocket(int fd, uint32_t address, uint16_t port) {
    sockaddr_in sa = Endpoint(address, port);
    return Check(::bind(fd, reinterpret_cast<sockaddr*>(&sa), sizeof sa));
}

bool ListenSocket(int fd, int backlog) {
    // Only kMaxBacklog (-1) is replaced by SOMAXCONN; any other number goes to listen as is.
    return Check(::listen(fd, backlog == kMaxBacklog ? SOMAXCONN : backlog));
}

int AcceptSocket(int fd, uint32_t& address, uint16_t& port) {
    sockaddr_in sa{};
    socklen_t len = sizeof sa;
    int client;
    do {
        // An accept interrupted by a signal is retried; any other failure is remembered and yields
        // kInvalidSocket.
        client = ::accept4(fd, reinterpret_cast<sockaddr*>(&sa), &len, SOCK_CLOEXEC);
    } while (client < 0 && errno == EINTR);
    if (client < 0) {
        Remember(errno);
        return kInvalidSocket;
    }
    address = sa.sin_addr.s_addr;
    port = ntohs(sa.sin_port);
    return client;
}

bool AcceptFailureIsLasting(int system_error) {
    return system_error == EBADF || system_error == EINVAL || system_error == ENOTSOCK ||
           system_error == EFAULT;
}

bool ConnectSocket(int fd, uint32_t address, uint16_t port) {
    sockaddr_in sa = Endpoint(address, port);
    return Check(::connect(fd, reinterpret_cast<sockaddr*>(&sa), sizeof sa));
}

bool LocalName(int fd, uint32_t& address, uint16_t& port) {
    sockaddr_in sa{};
    socklen_t len = sizeof sa;
    if (!Check(::getsockname(fd, reinterpret_cast<sockaddr*>(&sa), &len))) return false;
    address = sa.sin_addr.s_addr;
    port = ntohs(sa.sin_port);
    return true;
}

int PendingError(int fd) {
    int err = 0;
    socklen_t len = sizeof err;
    // When the query itself fails, its own errno is reported as the socket's error.
    if (::getsockopt(fd, SOL_SOCKET, SO_ERROR, &err, &len) < 0) err = errno;
    if (err != 0) Remember(err);
    return err;
}

WaitResult WaitReadable(int fd, int ms) { return Wait(fd, POLLIN, ms); }

WaitResult WaitWritable(int fd, int ms) { return Wait(fd, POLLOUT, ms); }

bool PeerEnded(int fd) {
    pollfd p{};
    p.fd = fd;
    // POLLRDHUP must be asked for; POLLHUP, POLLERR and POLLNVAL come back without asking. A zero
    // timeout means no wait, and only EINTR is retried.
    p.events = POLLRDHUP;
    int r;
    do {
        r = ::poll(&p, 1, 0);
    } while (r < 0 && errno == EINTR);
    return r > 0 && (p.revents & (POLLRDHUP | POLLHUP | POLLERR | POLLNVAL)) != 0;
}

void WidenReceiveBuffer(int fd, int bytes) {
    ::setsockopt(fd, SOL_SOCKET, SO_RCVBUF, &bytes, sizeof bytes);
    // A look at what waits, which takes nothing, makes the system announce
    // the room it now has: with a full buffer the peer would otherwise be
    // told only when the reader takes some.
    char first = 0;
    ssize_t got;
    do {
        // The result is ignored and nothing is remembered, so a failure here leaves
        // LastSocketError unchanged.
        got = ::recv(fd, &first, 1, MSG_PEEK | MSG_DONTWAIT);
    } while (got < 0 && errno == EINTR);
}

long ReceiveSome(int fd, void* buffer, size_t n) {
    ssize_t got = ::recv(fd, buffer, n, 0);
    if (got < 0) Remember(errno);
    return long(got);
}

long SendSome(int fd, const void* buffer, size_t n, bool dont_wait) {
    // MSG_NOSIGNAL turns a write to a closed peer into EPIPE instead of SIGPIPE.
    ssize_t sent = ::send(fd, buffer, n, MSG_NOSIGNAL | (dont_wait ? MSG_DONTWAIT : 0));
    if (sent < 0) Remember(errno);
    return long(sent);
}

void ShutdownSocket(int fd) { ::shutdown(fd, SHUT_RDWR); }

void CloseSocket(int fd) { ::close(fd); }

void ResetSocket(int fd) {
    // Lingering on with zero time makes close send a reset and drop unsent bytes.
    linger now{1, 0};
    ::setsockopt(fd, SOL_SOCKET, SO_LINGER, &now, sizeof now);
    ::close(fd);
}

void ResetInPlace(int fd) {
    linger now{1, 0};
    ::setsockopt(fd, SOL_SOCKET, SO_LINGER, &now, sizeof now);
    // The reset goes out when the socket's last reference goes: the calls
    // blocked on it hold one until this wakes them, the descriptor table
    // another until the stand-in takes its place.
    ::shutdown(fd, SHUT_RDWR);
    const int stand_in = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (stand_in < 0) return;
    ::dup3(stand_in, fd, O_CLOEXEC);
    ::close(stand_in);
}

bool HostName(char* name, size_t room) {
    if (::gethostname(name, room) != 0) return false;
    // gethostname may leave a cut-off name unterminated, so the last byte is forced to zero; room
    // must be at least 1.
    name[room - 1] = '\0';
    return true;
}

bool ParseIPv4(const char* text, uint32_t& address) {
    in_addr a{};
    if (::inet_pton(AF_INET, text, &a) != 1) return false;
    address = a.s_addr;
    return true;
}

bool LookupIPv4(const char* name, unsigned index, uint32_t& address) {
    addrinfo hints{};
    hints.ai_family = AF_INET;
    hints.ai_socktype = SOCK_STREAM;
    addrinfo* list = nullptr;
    // Lookup failures are not remembered as socket errors; they only return false.
    if (::getaddrinfo(name, nullptr, &hints, &list) != 0) return false;
    bool found = false;
    unsigned i = 0;
    for (addrinfo* p = list; p != nullptr; p = p->ai_next) {
        if (p->ai_family != AF_INET) continue;
        // index counts IPv4 entries only: index 1 is the second AF_INET entry, whatever other
        // entries lie between.
        if (i++ == index) {
            address = reinterpret_cast<sockaddr_in*>(p->ai_addr)->sin_addr.s_addr;
            found = true;
            break;
        }
    }
    ::freeaddrinfo(list);
    return found;
}

}  // namespace platform
