// The BSD socket calls the Zcom socket needs, with the system's error codes
// mapped to the few the library tells apart. IPv4 TCP only. Every send
// passes MSG_NOSIGNAL, so a closed peer is an error, never a signal.
#pragma once

#include <cstddef>
#include <cstdint>

namespace platform {

constexpr int kInvalidSocket = -1;

enum class SocketErrc {
    kNone,
    kInterrupted,  // the call was interrupted by a signal
    kWouldBlock,   // non-blocking call would block
    kInProgress,   // non-blocking connect under way
    kNoBuffers,    // no buffer space
    kOther,
};

struct SocketError {
    SocketErrc code = SocketErrc::kNone;
    int system = 0;  // errno, for the log
};

// The error of the last failed socket call of this thread.
SocketError LastSocketError();

enum class WaitResult { kReady, kTimeout, kFailed };

// A new TCP socket, or kInvalidSocket.
int CreateTcpSocket();
// Keep-alive on and lingering off.
bool SetStreamOptions(int fd);
// Lets a listening port be bound again while old connections linger.
bool SetReuseAddress(int fd);
bool SetNonBlocking(int fd, bool on);
// address in network byte order, port in host order.
bool BindSocket(int fd, uint32_t address, uint16_t port);
// kMaxBacklog: the longest queue of not yet accepted connections the
// system allows.
constexpr int kMaxBacklog = -1;
bool ListenSocket(int fd, int backlog);
int AcceptSocket(int fd, uint32_t& address, uint16_t& port);
// True when an accept that failed with this system error cannot succeed
// later on the same socket (it is closed, shut down or no socket); false for
// passing shortages (descriptors, buffers, memory) and for connections that
// failed before they were taken.
bool AcceptFailureIsLasting(int system_error);
bool ConnectSocket(int fd, uint32_t address, uint16_t port);
bool LocalName(int fd, uint32_t& address, uint16_t& port);
// The pending error of a socket after a non-blocking connect (0 = none).
int PendingError(int fd);
// Waits up to ms milliseconds until the socket is readable (or writable)
// or in error. An interrupted wait reports kFailed with kInterrupted.
WaitResult WaitReadable(int fd, int ms);
WaitResult WaitWritable(int fd, int ms);
// Without waiting: true once the peer has ended its side of the connection
// (an orderly end or a reset) or the socket is in error.
bool PeerEnded(int fd);
// Widens the socket's receive buffer to `bytes` (as far as the system's
// limit for it allows) and has the peer told at once, so that the system
// takes that much of what the peer sends though nothing is read.
void WidenReceiveBuffer(int fd, int bytes);
// Bytes received / sent (0 = the peer closed / nothing sent), -1 on error.
long ReceiveSome(int fd, void* buffer, size_t n);
// With dont_wait the send takes only what fits now (kWouldBlock when
// nothing does).
long SendSome(int fd, const void* buffer, size_t n, bool dont_wait = false);
void ShutdownSocket(int fd);
void CloseSocket(int fd);
// Closes the socket with a reset instead of the orderly end, dropping what
// it has not sent yet: what the system does by itself when a socket is
// closed with received bytes still unread.
void ResetSocket(int fd);
// Resets the connection at once, dropping what the socket has not sent
// yet, without freeing the descriptor's number: calls blocked on the socket
// return, and the number then names a socket that is not connected, so that
// a thread about to use it reaches no descriptor opened meanwhile. The
// descriptor is closed as usual afterwards.
void ResetInPlace(int fd);

// The host's own name (at most 127 characters); false when unknown.
bool HostName(char* name, size_t room);
// A dotted IPv4 text's value in network order; false for any other text.
bool ParseIPv4(const char* text, uint32_t& address);
// The index-th IPv4 address of a host name; false when there is none.
bool LookupIPv4(const char* name, unsigned index, uint32_t& address);

}  // namespace platform
