// ZcomSocket: the TCP stream under every kernel, with a write buffer and
// optional waits in seconds before receiving, sending and connecting. Reads
// fail with error 1 and close the socket; writes fail with error 2. IPv4
// only.
#pragma once

#include <atomic>
#include <cstdint>
#include <mutex>

#include "zcom_stream.h"

enum ZcomSocketState : int32_t {
    ZCOM_SOCKET_CLOSED = 0,
    ZCOM_SOCKET_BOUND = 1,
    ZCOM_SOCKET_LISTENING = 2,
    ZCOM_SOCKET_CONNECTED = 3,
};

// Socket start-up of the process. Nothing needs starting on this system;
// the result is 0 and sockets are available.
struct ZcomWinsock {
    int32_t startup_result = 0;
    bool available = true;
};

class ZcomSocket : public ZcomStream {
  public:
    static constexpr uint32_t kReadAhead = 8192;

    // A write buffer of 0 bytes sends every write at once. Waits of 0 do
    // not wait (connect: a plain blocking connect).
    explicit ZcomSocket(uint32_t write_buffer_capacity = 0, int32_t connect_wait = 0, int32_t send_wait = 0,
                        int32_t receive_wait = 0);
    ~ZcomSocket() override;

    // Only when closed: a new socket with keep-alive on and lingering off,
    // bound to the address (network order) and port.
    bool Bind(uint32_t address, uint16_t port);
    // Only when bound.
    bool Listen(int backlog);
    // Only while listening, into a closed target, which becomes connected.
    // On failure, error (when given) receives the system's error code of
    // the accept itself, or 0 when the accepted connection was dropped
    // afterwards or the call was not allowed.
    bool Accept(ZcomSocket& target, int* error = nullptr);
    // Only when closed or bound; with a connect wait, gives up after it.
    bool Connect(uint32_t address, uint16_t port);
    // Flushes a connected socket, shuts it down both ways and closes it.
    // The descriptor itself stays reserved until the socket is bound or
    // connected again or destroyed, so that its number cannot be reused
    // under another thread still inside a read or send on it.
    void Close();
    // Ends traffic both ways from any thread without changing the state:
    // blocked reads and sends return with failure.
    void Shutdown();
    // As Shutdown, but with a reset: what is not sent yet is dropped and
    // the peer sees the end at once, not after those bytes. Nothing for a
    // socket already closed.
    void Reset();

    // A read of fewer than kReadAhead bytes receives up to kReadAhead and
    // keeps what it was not asked for for the next reads, so a message of
    // many small fields costs few system calls. Larger reads receive
    // straight into the caller's buffer.
    bool Read(void* buffer, uint32_t length) override;
    bool Write(const void* buffer, uint32_t length) override;
    bool Flush() override;
    // Sends n bytes unbuffered (used by the message layer).
    bool SendAll(const void* buffer, uint32_t length);

    int32_t GetState() const { return state_; }
    uint32_t GetLocalAddress() const { return state_ != ZCOM_SOCKET_CLOSED ? local_address_ : 0; }
    uint16_t GetLocalPort() const { return state_ != ZCOM_SOCKET_CLOSED ? local_port_ : 0; }
    uint32_t GetRemoteAddress() const { return state_ == ZCOM_SOCKET_CONNECTED ? remote_address_ : 0; }
    uint16_t GetRemotePort() const { return state_ == ZCOM_SOCKET_CONNECTED ? remote_port_ : 0; }

    void SetConnectWait(int32_t seconds) { connect_wait_ = seconds; }
    void SetSendWait(int32_t seconds) { send_wait_ = seconds; }
    void SetReceiveWait(int32_t seconds) { receive_wait_ = seconds; }
    // Without a receive wait: a read whose next bytes do not arrive within
    // ms milliseconds fails like a closed peer (0 = wait for ever).
    void SetProgressWait(int32_t ms) { progress_ms_ = ms; }
    // Bounds the time reads may wait for the bytes of one message, whatever
    // the other waits: `allowance_ms`, plus 1000 / bytes_per_second ms for
    // every byte received from now on (0: no such credit). A read that
    // would wait longer fails like a closed peer. Time spent between reads
    // (a message waiting for a thread) does not count.
    void BeginMessage(uint32_t allowance_ms, uint32_t bytes_per_second);
    void EndMessage() { message_active_ = false; }
    // The current message has announced that it brings n more bytes after
    // those its reads have taken so far (a frame's length): its size is
    // known. Reads raise what is owed themselves to the bytes they ask for,
    // without making the size known.
    void ExpectBytes(uint64_t n);
    // Since when (milliseconds of the monotonic clock) a read has been
    // waiting for the peer's next bytes; 0 while none waits.
    int64_t WaitingForBytesSinceMs() const { return waiting_since_ms_; }
    // True once the peer has ended its side of the connection; does not
    // wait and reads nothing.
    bool PeerEnded() const;
    // Lets the system take up to kUnreadBytes of what the peer sends that
    // no read has taken (in the system's buffers, not this process's), once
    // for the socket: a peer's end comes after its last bytes, so a peer
    // that closes after sending a message that is not read on (it waits
    // for room) is seen only once those bytes are in.
    void TakeMoreUnread();
    static constexpr int kUnreadBytes = 512 * 1024;

    // How the current message is arriving, for any thread. Message time is
    // the time its reads have waited for bytes (what its own time limit
    // counts); the window looks back over that time, so that time the
    // message spent waiting between reads is neither held against it nor
    // credited.
    // Bytes the message had received at a point of its message time.
    struct Delivery {
        int64_t at_ms;
        uint64_t received;
    };
    static constexpr int64_t kDeliveryStepMs = 250;
    // How far back Progress can look: a pause of 10 s and the 10 s of
    // delivery before it, and a step.
    static constexpr int64_t kProgressHistoryMs = 20000 + kDeliveryStepMs;
    static constexpr size_t kMaxDeliveries = size_t(kProgressHistoryMs / kDeliveryStepMs) + 4;
    struct MessageProgress {
        // A message is being read and a read waits for its bytes now (or,
        // asked for one stopped between reads, the message is stopped).
        bool waiting = false;
        int64_t message_ms = 0;
        // Bytes the message has brought so far.
        uint64_t received = 0;
        // Bytes still owed: at least those the message announced or a read
        // asked for and that have not arrived, at least 1 while a read waits.
        uint64_t owed = 0;
        // Whether the message announced its size (a frame): else only the
        // bytes of the field being read are known to be owed.
        bool announced = false;
        // Message time since its last bytes came.
        int64_t pause_ms = 0;
        // Message time the message may still wait for its bytes, and what
        // each further byte adds to it (0: no credit); the time it had when
        // it began.
        int64_t time_left_ms = 0;
        uint32_t bytes_per_second = 0;
        uint32_t allowance_ms = 0;
        // Bytes that came within the last `span_ms` of message time (as far
        // back as kProgressHistoryMs, in steps of kDeliveryStepMs).
        uint64_t DeliveredWithin(int64_t span_ms) const;
        // Bytes that came after `from_ms` of message time (as far back as
        // kProgressHistoryMs, in steps of kDeliveryStepMs); all of them
        // from 0 on.
        uint64_t DeliveredSince(int64_t from_ms) const;
        // The message's points of delivery, oldest first.
        Delivery points[kMaxDeliveries] = {};
        size_t point_count = 0;
    };
    // `stopped`: also of a message whose reading has stopped between reads
    // (its reader waits for something else, such as budget): its message
    // time stands still meanwhile, and it is judged as it stands.
    MessageProgress Progress(bool stopped = false) const;

  private:
    bool ConnectProcedure(uint32_t address, uint16_t port);
    bool ReadFailed();
    // Milliseconds the current message may still wait (may be 0 or less).
    int64_t MessageTimeLeft() const;

    std::atomic<int32_t> send_wait_;
    std::atomic<int32_t> receive_wait_;
    std::atomic<int32_t> progress_ms_{0};
    std::atomic<int32_t> connect_wait_;
    std::atomic<int32_t> state_{ZCOM_SOCKET_CLOSED};
    uint32_t buffer_capacity_;
    uint32_t buffered_ = 0;
    uint8_t* buffer_ = nullptr;
    uint32_t local_address_ = 0;
    uint16_t local_port_ = 0;
    uint32_t remote_address_ = 0;
    uint16_t remote_port_ = 0;
    void ReleaseRetired();

    std::atomic<int> fd_;
    int retired_fd_;
    std::atomic<bool> unread_widened_{false};
    // Bytes received beyond what reads have taken (only one thread reads a
    // socket at a time: the connection's receive lock hands it over).
    uint8_t* read_ahead_ = nullptr;  // kReadAhead bytes, from the first small read
    uint32_t ahead_begin_ = 0;
    uint32_t ahead_end_ = 0;
    // Records the bytes received by the current message at its message
    // time (reading thread).
    void NoteDelivery();
    // Raises the bytes known to be owed to n after those taken so far.
    void RaiseExpected(uint64_t n);

    // The current message's time: changed by the reading thread only, read
    // by others through Progress.
    std::atomic<bool> message_active_{false};
    std::atomic<uint32_t> message_allowance_ms_{0};
    std::atomic<uint32_t> message_rate_{0};
    std::atomic<uint64_t> message_received_{0};
    std::atomic<int64_t> message_waited_ms_{0};
    // message_received_ at which the bytes known to be owed have arrived.
    std::atomic<int64_t> message_expected_{0};
    std::atomic<bool> message_announced_{false};
    std::atomic<int64_t> waiting_since_ms_{0};
    // Bytes received by the current message at points of its message time
    // (oldest first, one point per kDeliveryStepMs), for the last
    // kProgressHistoryMs and the point before.
    mutable std::mutex delivery_mutex_;
    Delivery deliveries_[kMaxDeliveries];
    size_t delivery_count_ = 0;
};

// The index-th IPv4 address (network order) of a name: null is the host's
// own name; a dotted IPv4 text is its value; else the host is looked up.
// 0 when there is none.
uint32_t ZcomResolveAddress(const char* name, unsigned index);
