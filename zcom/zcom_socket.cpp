// ZcomSocket over the platform socket layer. Waits are given in seconds and
// run on poll; a wait interrupted by a signal is repeated for the time that
// is left. The retry rules of the receive and send loops are those of the
// library: an interrupted or would-block call waits up to one second for
// the socket and tries again.
#include "zcom_socket.h"

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <cstring>

#include "platform/sockets/tcp_socket.h"
#include "zcom_log.h"

namespace {

using platform::SocketErrc;
using platform::WaitResult;

// Waits up to ms for the socket, repeating interrupted waits with the time
// left on the monotonic clock.
WaitResult WaitFor(int fd, int ms, bool writable) {
    // The deadline is fixed once, so each repeated wait gets only the time that is left.
    auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    for (;;) {
        auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline -
                                                                          std::chrono::steady_clock::now());
        // A past deadline becomes a zero wait, which only polls.
        int wait_ms = left.count() > 0 ? int(left.count()) : 0;
        WaitResult r = writable ? platform::WaitWritable(fd, wait_ms) : platform::WaitReadable(fd, wait_ms);
        // Only a failure caused by an interruption is repeated. Ready and timeout results return
        // as they are.
        if (r != WaitResult::kFailed || platform::LastSocketError().code != SocketErrc::kInterrupted)
            return r;
    }
}

// These errors make the send and receive loops wait and retry instead of failing.
bool Transient(SocketErrc code) {
    return code == SocketErrc::kInterrupted || code == SocketErrc::kWouldBlock ||
           code == SocketErrc::kNoBuffers;
}

}  // namespace

ZcomSocket::ZcomSocket(uint32_t write_buffer_capacity, int32_t connect_wait, int32_t send_wait,
                       int32_t receive_wait)
    : send_wait_(send_wait),
      receive_wait_(receive_wait),
      connect_wait_(connect_wait),
      buffer_capacity_(write_buffer_capacity),
      fd_(platform::kInvalidSocket),
      retired_fd_(platform::kInvalidSocket) {
    // If allocation fails, capacity is set to 0, so every Write flushes and then sends directly.
    if (buffer_capacity_ != 0) buffer_ = static_cast<uint8_t*>(std::malloc(buffer_capacity_));
    if (buffer_ == nullptr) buffer_capacity_ = 0;
}

// Close retires the descriptor and ReleaseRetired then closes it, so destruction releases it.
ZcomSocket::~ZcomSocket() {
    Close();
    ReleaseRetired();
    std::free(buffer_);
    std::free(read_ahead_);
}

// Close only shuts a descriptor down and keeps it as retired. The actual close happens here: on
// the next Bind, Accept into this socket, Connect from closed, or destruction.
void ZcomSocket::ReleaseRetired() {
    if (retired_fd_ == platform::kInvalidSocket) return;
    // Bytes received ahead but never read count as unread: like the system
    // with unread bytes in its own buffer, the close resets the connection,
    // so that a peer that sent them sees the end even while it is not
    // reading what it was sent.
    if (ahead_begin_ < ahead_end_) {
        platform::ResetSocket(retired_fd_);
    } else {
        platform::CloseSocket(retired_fd_);
    }
    // Read-ahead bytes are dropped together with their descriptor.
    ahead_begin_ = ahead_end_ = 0;
    retired_fd_ = platform::kInvalidSocket;
}

void ZcomSocket::Shutdown() {
    // fd_ is read once, so the check and the call use the same descriptor even if Close swaps fd_
    // at that moment.
    int fd = fd_;
    if (fd != platform::kInvalidSocket) platform::ShutdownSocket(fd);
}

void ZcomSocket::Reset() {
    int fd = fd_;
    // Only the connection is reset; fd_ and state_ are left as they are.
    if (fd != platform::kInvalidSocket) platform::ResetInPlace(fd);
}

bool ZcomSocket::Bind(uint32_t address, uint16_t port) {
    // Bind works only from CLOSED. LocalName records the port actually bound, which matters when
    // port is 0.
    if (state_ != ZCOM_SOCKET_CLOSED) return false;
    ReleaseRetired();
    int fd = platform::CreateTcpSocket();
    if (fd == platform::kInvalidSocket) return false;
    uint32_t bound_address = 0;
    uint16_t bound_port = 0;
    // If any step fails, the new descriptor is closed and the socket stays CLOSED with fd_
    // untouched.
    if (!platform::SetStreamOptions(fd) || !platform::SetReuseAddress(fd) ||
        !platform::BindSocket(fd, address, port) || !platform::LocalName(fd, bound_address, bound_port)) {
        platform::CloseSocket(fd);
        return false;
    }
    fd_ = fd;
    local_address_ = bound_address;
    local_port_ = bound_port;
    buffered_ = 0;
    state_ = ZCOM_SOCKET_BOUND;
    return true;
}

bool ZcomSocket::Listen(int backlog) {
    if (state_ != ZCOM_SOCKET_BOUND) return false;
    // A failed listen closes the socket, so it returns to CLOSED.
    if (!platform::ListenSocket(fd_, backlog)) {
        Close();
        return false;
    }
    state_ = ZCOM_SOCKET_LISTENING;
    return true;
}

bool ZcomSocket::Accept(ZcomSocket& target, int* error) {
    // *error is set only when accept itself fails; option or name failures leave it 0.
    if (error != nullptr) *error = 0;
    if (state_ != ZCOM_SOCKET_LISTENING || target.state_ != ZCOM_SOCKET_CLOSED) return false;
    uint32_t address = 0;
    uint16_t port = 0;
    int client = platform::AcceptSocket(fd_, address, port);
    if (client == platform::kInvalidSocket) {
        if (error != nullptr) *error = platform::LastSocketError().system;
        return false;
    }
    uint32_t local_address = 0;
    uint16_t local_port = 0;
    if (!platform::SetStreamOptions(client) || !platform::LocalName(client, local_address, local_port)) {
        platform::CloseSocket(client);
        return false;
    }
    // The target's old retired descriptor is released before target takes the accepted one.
    target.ReleaseRetired();
    target.fd_ = client;
    target.remote_address_ = address;
    target.remote_port_ = port;
    target.local_address_ = local_address;
    target.local_port_ = local_port;
    target.buffered_ = 0;
    target.ahead_begin_ = target.ahead_end_ = 0;
    target.unread_widened_ = false;
    target.state_ = ZCOM_SOCKET_CONNECTED;
    return true;
}

bool ZcomSocket::Connect(uint32_t address, uint16_t port) {
    int32_t state = state_;
    // From BOUND, Connect uses the bound descriptor and keeps its local name; from CLOSED, it
    // creates a descriptor.
    if (state != ZCOM_SOCKET_CLOSED && state != ZCOM_SOCKET_BOUND) return false;
    if (state == ZCOM_SOCKET_CLOSED) {
        ReleaseRetired();
        int fd = platform::CreateTcpSocket();
        if (fd == platform::kInvalidSocket) return false;
        fd_ = fd;
    }
    if (!platform::SetStreamOptions(fd_) || !ConnectProcedure(address, port)) {
        // A failed connect closes the descriptor at once instead of retiring it, so even a bound
        // socket falls back to CLOSED.
        int fd = fd_.exchange(platform::kInvalidSocket);
        platform::CloseSocket(fd);
        state_ = ZCOM_SOCKET_CLOSED;
        return false;
    }
    // A bound socket already holds its local name from Bind.
    if (state == ZCOM_SOCKET_CLOSED) platform::LocalName(fd_, local_address_, local_port_);
    remote_address_ = address;
    remote_port_ = port;
    buffered_ = 0;
    ahead_begin_ = ahead_end_ = 0;
    unread_widened_ = false;
    state_ = ZCOM_SOCKET_CONNECTED;
    return true;
}

bool ZcomSocket::ConnectProcedure(uint32_t address, uint16_t port) {
    const int fd = fd_;
    const int32_t wait = connect_wait_;
    // connect_wait_ is in seconds. At 0 the connect blocks without a limit; otherwise the socket
    // is non-blocking during the attempt and is made blocking again at the end.
    if (wait != 0 && !platform::SetNonBlocking(fd, true)) return false;
    bool connected;
    do {
        connected = platform::ConnectSocket(fd, address, port);
    } while (!connected && platform::LastSocketError().code == SocketErrc::kInterrupted);
    if (!connected) {
        SocketErrc code = platform::LastSocketError().code;
        // Only an attempt still in progress is waited for; any other error fails at once.
        if (wait == 0 || (code != SocketErrc::kWouldBlock && code != SocketErrc::kInProgress)) return false;
        // Writable means the attempt has ended; its outcome is the pending
        // error of the socket.
        if (WaitFor(fd, wait * 1000, true) != WaitResult::kReady || platform::PendingError(fd) != 0) {
            return false;
        }
    }
    return wait == 0 || platform::SetNonBlocking(fd, false);
}

void ZcomSocket::Close() {
    // Buffered output is flushed before the close. The close goes ahead even if the flush fails.
    if (state_ == ZCOM_SOCKET_CONNECTED && buffered_ != 0) Flush();
    // The exchange lets only one of two concurrent Close calls go on past this line.
    if (state_.exchange(ZCOM_SOCKET_CLOSED) == ZCOM_SOCKET_CLOSED) return;
    int fd = fd_.exchange(platform::kInvalidSocket);
    if (fd == platform::kInvalidSocket) return;
    // The shutdown also wakes a thread blocked in accept on this socket.
    platform::ShutdownSocket(fd);
    // An older retired descriptor is closed now, so at most one is kept.
    if (retired_fd_ != platform::kInvalidSocket) platform::CloseSocket(retired_fd_);
    retired_fd_ = fd;
}

// Every read failure marks the socket not connected and closes it, so later reads fail early.
bool ZcomSocket::ReadFailed() {
    SetError(ZCOM_ERROR_NOT_CONNECTED);
    Close();
    return false;
}

bool ZcomSocket::Read(void* buffer, uint32_t length) {
    if (!IsOk()) return false;
    if (state_ != ZCOM_SOCKET_CONNECTED) {
        SetError(ZCOM_ERROR_NOT_CONNECTED);
        return false;
    }
    uint8_t* out = static_cast<uint8_t*>(buffer);
    uint32_t done = 0;
    // Records the bytes this read needs, so Progress can report what is still owed.
    if (message_active_) RaiseExpected(length);
    while (done < length) {
        // Bytes received ahead go first; small reads receive ahead, so a
        // message of many small fields costs few system calls.
        if (ahead_begin_ < ahead_end_) {
            uint32_t n = std::min(length - done, ahead_end_ - ahead_begin_);
            std::memcpy(out + done, read_ahead_ + ahead_begin_, n);
            ahead_begin_ += n;
            done += n;
            continue;
        }
        // A request smaller than kReadAhead receives up to kReadAhead bytes into read_ahead_ and
        // is served from there. A larger request receives straight into the caller's buffer.
        const bool small = length - done < kReadAhead;
        if (small && read_ahead_ == nullptr) {
            read_ahead_ = static_cast<uint8_t*>(std::malloc(kReadAhead));
            if (read_ahead_ == nullptr) return ReadFailed();
        }
        const int fd = fd_;
        const int32_t wait = receive_wait_;
        const int32_t progress = progress_ms_;
        // The shortest of the receive wait, the progress wait and the time
        // the message has left; -1: none applies, receive blocks.
        int64_t wait_ms = wait != 0 ? int64_t(wait) * 1000 : progress > 0 ? progress : -1;
        bool message_bound = false;
        if (message_active_) {
            // Time left is allowance + received*1000/rate − waited. For example, 2000 +
            // 500*1000/1000 − 1800 gives 700 ms.
            const int64_t left = MessageTimeLeft();
            if (left <= 0) {
                ZcomLog::Write("Message not received in its time; closing the socket");
                return ReadFailed();
            }
            // The message's limit replaces a longer or absent wait and marks any timeout as the
            // message's.
            if (wait_ms < 0 || left < wait_ms) {
                wait_ms = left;
                message_bound = true;
            }
        }
        if (wait_ms >= 0) {
            const auto before = std::chrono::steady_clock::now();
            // A non-zero waiting_since_ms_ shows Progress on another thread that a read is blocked
            // and since when.
            waiting_since_ms_ =
                std::chrono::duration_cast<std::chrono::milliseconds>(before.time_since_epoch()).count();
            const WaitResult ready = WaitFor(fd, int(std::min<int64_t>(wait_ms, INT32_MAX)), false);
            // The wait stops showing before it is counted (Progress reads
            // in the other order), so that no look counts it twice.
            waiting_since_ms_ = 0;
            if (message_active_) {
                // Only time spent blocked counts against the allowance, not the time the caller
                // spends between reads.
                message_waited_ms_ += std::chrono::duration_cast<std::chrono::milliseconds>(
                                          std::chrono::steady_clock::now() - before)
                                          .count();
            }
            // A timeout or failed wait closes the socket. The log names the message limit or the
            // progress wait; a plain receive-wait timeout closes without a log line.
            if (ready != WaitResult::kReady) {
                if (message_bound) {
                    ZcomLog::Write("Message not received in its time; closing the socket");
                } else if (wait == 0) {
                    ZcomLog::Write("No bytes for %d ms; closing the socket", int(progress));
                }
                return ReadFailed();
            }
        }
        long got = small ? platform::ReceiveSome(fd, read_ahead_, kReadAhead)
                         : platform::ReceiveSome(fd, out + done, length - done);
        if (got > 0) {
            if (message_active_) {
                message_received_ += uint64_t(got);
                // Each receipt adds a point to the delivery history that Progress reports.
                NoteDelivery();
            }
            if (small) {
                ahead_begin_ = 0;
                ahead_end_ = uint32_t(got);
            } else {
                done += uint32_t(got);
            }
            continue;
        }
        // A receive of 0 bytes means the peer ended the connection.
        if (got == 0) return ReadFailed();
        if (!Transient(platform::LastSocketError().code)) return ReadFailed();
        // After a transient error the loop waits up to one second and receives again; only a
        // failed wait closes the socket.
        if (WaitFor(fd, 1000, false) == WaitResult::kFailed) return ReadFailed();
    }
    return true;
}

void ZcomSocket::BeginMessage(uint32_t allowance_ms, uint32_t bytes_per_second) {
    // Progress returns nothing while message_active_ is false, so the fields are reset between
    // clearing and setting it.
    message_active_ = false;
    message_allowance_ms_ = allowance_ms;
    message_rate_ = bytes_per_second;
    // Bytes received ahead belong to this message already.
    message_received_ = ahead_end_ - ahead_begin_;
    message_waited_ms_ = 0;
    message_expected_ = 0;
    message_announced_ = false;
    {
        std::lock_guard<std::mutex> hold(delivery_mutex_);
        delivery_count_ = 0;
    }
    message_active_ = true;
    // The first point is the start: waited 0 and the bytes already ahead.
    NoteDelivery();
}

void ZcomSocket::ExpectBytes(uint64_t n) {
    RaiseExpected(n);
    message_announced_ = true;
}

// Raises message_expected_, never lowers it, to what the reads have taken plus n. Example: 100
// bytes received with 30 ahead gives 70 taken, and n = 20 makes it at least 90.
void ZcomSocket::RaiseExpected(uint64_t n) {
    // What the reads have taken: the bytes received less those kept ahead.
    const int64_t taken = int64_t(message_received_) - int64_t(ahead_end_ - ahead_begin_);
    if (taken + int64_t(n) > message_expected_) message_expected_ = taken + int64_t(n);
}

bool ZcomSocket::PeerEnded() const {
    const int fd = fd_;
    return fd >= 0 && platform::PeerEnded(fd);
}

void ZcomSocket::TakeMoreUnread() {
    const int fd = fd_;
    // The exchange widens the buffer at most once per connection; Accept and Connect clear the
    // flag.
    if (fd < 0 || unread_widened_.exchange(true)) return;
    platform::WidenReceiveBuffer(fd, kUnreadBytes);
}

void ZcomSocket::NoteDelivery() {
    const int64_t at = message_waited_ms_;
    const uint64_t received = message_received_;
    std::lock_guard<std::mutex> hold(delivery_mutex_);
    // A point within kDeliveryStepMs of the last one replaces it, unless only the start point
    // exists.
    if (delivery_count_ != 0 && at - deliveries_[delivery_count_ - 1].at_ms < kDeliveryStepMs &&
        delivery_count_ > 1) {
        // Within the last point's step: the point moves on (the first point,
        // the message's start, stays).
        deliveries_[delivery_count_ - 1] = Delivery{at, received};
        return;
    }
    // When the array is full, points from the front that are older than kProgressHistoryMs before
    // `at` are dropped. The newest of them is kept as a baseline, and at least one point is always
    // dropped.
    if (delivery_count_ == kMaxDeliveries) {
        // Points before the history are dropped, all but the newest of them.
        size_t drop = 0;
        while (drop + 1 < delivery_count_ && deliveries_[drop + 1].at_ms <= at - kProgressHistoryMs) ++drop;
        if (drop == 0) drop = 1;
        std::copy(deliveries_ + drop, deliveries_ + delivery_count_, deliveries_);
        delivery_count_ -= drop;
    }
    deliveries_[delivery_count_++] = Delivery{at, received};
}

// Returns an empty result unless a message is active and a read is blocked, or stopped is set.
// Fields read without the lock are checked again afterwards.
ZcomSocket::MessageProgress ZcomSocket::Progress(bool stopped) const {
    MessageProgress p;
    const int64_t since = waiting_since_ms_;
    if (!message_active_ || (since == 0 && !stopped)) return p;
    const int64_t now = since == 0 ? 0
                                   : std::chrono::duration_cast<std::chrono::milliseconds>(
                                         std::chrono::steady_clock::now().time_since_epoch())
                                         .count();
    const int64_t waited = message_waited_ms_;
    const uint64_t received = message_received_;
    const int64_t expected = message_expected_;
    {
        std::lock_guard<std::mutex> hold(delivery_mutex_);
        std::copy(deliveries_, deliveries_ + delivery_count_, p.points);
        p.point_count = delivery_count_;
    }
    // A wait that ended meanwhile may be in `waited` already.
    if (waiting_since_ms_ != since) return MessageProgress{};
    p.waiting = true;
    p.message_ms = waited + (since == 0 ? 0 : std::max<int64_t>(0, now - since));
    p.received = received;
    // At least 1 byte is reported as owed, even when the expectation is met.
    p.owed = std::max<uint64_t>(1, expected > int64_t(received) ? uint64_t(expected) - received : 0);
    p.announced = message_announced_;
    p.bytes_per_second = message_rate_;
    p.allowance_ms = message_allowance_ms_;
    const int64_t earned = p.bytes_per_second != 0 ? int64_t(received * 1000 / p.bytes_per_second) : 0;
    // Same rule as MessageTimeLeft, with the current wait included in message_ms.
    p.time_left_ms = int64_t(p.allowance_ms) + earned - p.message_ms;
    // The newest point is the last delivery (a point moves on within its
    // step), unless bytes came after the points were copied.
    const bool newest = p.point_count != 0 && p.points[p.point_count - 1].received == received;
    // pause_ms is the time since the last delivery, taken only when the newest point matches
    // received.
    p.pause_ms = newest ? std::max<int64_t>(0, p.message_ms - p.points[p.point_count - 1].at_ms) : 0;
    return p;
}

uint64_t ZcomSocket::MessageProgress::DeliveredWithin(int64_t span_ms) const {
    // The span is capped at the history the points cover.
    return DeliveredSince(message_ms - std::min(span_ms, kProgressHistoryMs));
}

uint64_t ZcomSocket::MessageProgress::DeliveredSince(int64_t from_ms) const {
    // From the message's start: all its bytes, those that came before its
    // first wait too.
    if (from_ms <= 0 && message_ms <= kProgressHistoryMs) return received;
    // Bytes received by `from_ms`: those of the last point at or before it.
    const Delivery* after = std::upper_bound(points, points + point_count, from_ms,
                                             [](int64_t at, const Delivery& d) { return at < d.at_ms; });
    const uint64_t before = after == points ? 0 : after[-1].received;
    return received > before ? received - before : 0;
}

int64_t ZcomSocket::MessageTimeLeft() const {
    const uint32_t rate = message_rate_;
    int64_t earned = rate != 0 ? int64_t(message_received_ * 1000 / rate) : 0;
    // Counts only time spent blocked in reads. A rate of 0 earns no extra time.
    return int64_t(message_allowance_ms_) + earned - message_waited_ms_;
}

bool ZcomSocket::Write(const void* buffer, uint32_t length) {
    if (!IsOk()) return false;
    if (state_ != ZCOM_SOCKET_CONNECTED) {
        SetError(ZCOM_ERROR_COMMUNICATION);
        return false;
    }
    if (length == 0) return true;
    // Data larger than the whole buffer is flushed behind what is buffered and then sent directly,
    // so byte order is kept.
    if (length > buffer_capacity_) {
        if (!Flush()) return false;
        if (!SendAll(buffer, length)) {
            SetError(ZCOM_ERROR_COMMUNICATION);
            return false;
        }
        return true;
    }
    // Example: capacity 4096 with 4000 buffered and 200 to write flushes the 4000, then copies the
    // 200.
    if (buffer_capacity_ - buffered_ < length && !Flush()) return false;
    std::memcpy(buffer_ + buffered_, buffer, length);
    buffered_ += length;
    return true;
}

bool ZcomSocket::Flush() {
    if (!IsOk()) return false;
    if (state_ != ZCOM_SOCKET_CONNECTED) {
        SetError(ZCOM_ERROR_COMMUNICATION);
        return false;
    }
    if (buffered_ == 0) return true;
    uint32_t n = buffered_;
    // The buffer is emptied before the send, whether the send succeeds or not.
    buffered_ = 0;
    if (!SendAll(buffer_, n)) {
        SetError(ZCOM_ERROR_COMMUNICATION);
        return false;
    }
    return true;
}

bool ZcomSocket::SendAll(const void* buffer, uint32_t length) {
    if (state_ != ZCOM_SOCKET_CONNECTED) {
        SetError(ZCOM_ERROR_COMMUNICATION);
        return false;
    }
    const uint8_t* in = static_cast<const uint8_t*>(buffer);
    uint32_t done = 0;
    while (done < length) {
        const int fd = fd_;
        const int32_t wait = send_wait_;
        // The send wait, in seconds, applies to each chunk, not to the whole buffer.
        if (wait != 0 && WaitFor(fd, wait * 1000, true) != WaitResult::kReady) {
            SetError(ZCOM_ERROR_COMMUNICATION);
            return false;
        }
        // With a send wait the send itself must not block past it either.
        long sent = platform::SendSome(fd, in + done, length - done, wait != 0);
        if (sent > 0) {
            done += uint32_t(sent);
            continue;
        }
        if (sent == 0) {
            ZcomLog::Write("socket send error. socket was closed!");
            SetError(ZCOM_ERROR_COMMUNICATION);
            return false;
        }
        platform::SocketError error = platform::LastSocketError();
        if (Transient(error.code)) {
            // After a transient error the loop waits up to one second for writability and sends
            // again even if that wait timed out; only a failed wait gives up.
            if (WaitFor(fd, 1000, true) == WaitResult::kFailed) {
                ZcomLog::Write("socket not ready after one second (code %d)",
                               platform::LastSocketError().system);
                SetError(ZCOM_ERROR_COMMUNICATION);
                return false;
            }
            ZcomLog::Write("socket ready after one second (continue)");
            continue;
        }
        ZcomLog::Write("socket send error (%d)", error.system);
        SetError(ZCOM_ERROR_COMMUNICATION);
        // Only a non-transient send error closes the socket. A timeout or zero-byte send sets the
        // error but leaves the socket open.
        Close();
        return false;
    }
    return true;
}

// A null name means this host's own name. Dotted IPv4 text is parsed without a lookup; other names
// go to the lookup with index. 0 means failure.
uint32_t ZcomResolveAddress(const char* name, unsigned index) {
    char own[128];
    if (name == nullptr) {
        if (!platform::HostName(own, sizeof own)) return 0;
        name = own;
    }
    uint32_t address = 0;
    if (platform::ParseIPv4(name, address)) return address;
    if (!platform::LookupIPv4(name, index, address)) return 0;
    return address;
}
