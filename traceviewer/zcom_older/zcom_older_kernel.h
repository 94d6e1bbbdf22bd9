// ZcomKernel of the older Zcom level: it listens on the loopback address,
// serves registered objects to connecting peers and carries the calls of
// this process's proxies. Messages are bare: a code byte and its fields,
// little-endian, no hello, no framing:
//   1 connect        int32 interface id, int32 class id (0 = any), int32 cookie
//   2 connect reply  int32 cookie, int32 handle (0 = none), int32 class id
//   3 invoke         int32 handle, int16 method, int32 cookie, arguments
//   4 reply          int32 cookie, results
//   5 close          (nothing)
// Each connection has a send lock that keeps its outgoing messages whole
// and a receive lock that hands its incoming ones to whichever thread reads
// them to their end (a caller reads its own reply). No lock spans
// connections, so a peer that stops reading or sends half a message holds
// up only its own connection; sends and the rest of a started message are
// bounded by the kernel's reply wait, and so is each awaited reply as a
// whole, from the wait for its beginning to its last byte, which also may
// not exceed the kernel's reply cap.
//
// Faults of peer data end the connection: an unknown code, a reply whose
// cookie is not awaited on that connection, a call for an unknown handle.
//
// What the listener grants its peers: at most kMaxConnections accepted
// connections at once (a further one is closed as soon as it is accepted);
// an accepted connection whose first message has not begun within
// kFirstMessageSeconds is closed; an accept that fails for want of
// descriptors, buffers or memory is tried again after growing pauses, so
// the listener carries on once they are free.
#pragma once

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <list>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "zcom_event.h"
#include "zcom_lock.h"
#include "zcom_older_reply.h"
#include "zcom_socket.h"

class ZcomLogFile;

namespace zcom_older {

class ZcomObject;
class ZcomReplyWaiter;
class ZcomKernel;

// Reads from one stream and writes to another, errors of either counted.
class ZcomDuplexStream : public ZcomStream {
  public:
    ZcomDuplexStream(ZcomStream& in, ZcomStream& out) : in_(in), out_(out) {}
    bool Read(void* buffer, uint32_t length) override;
    bool Write(const void* buffer, uint32_t length) override;
    bool Flush() override;
    int64_t BytesLeft() const override { return in_.BytesLeft(); }

  private:
    ZcomStream& in_;
    ZcomStream& out_;
};

// One peer connection: its socket and the replies awaited on it.
class ZcomConnection {
  public:
    // Connections on a socket of the kernel read from and write to it; the
    // stream constructor serves a prepared byte stream (tests, fuzzing).
    explicit ZcomConnection(ZcomKernel& kernel);
    ZcomConnection(ZcomKernel& kernel, ZcomStream& in, ZcomStream& out);
    ~ZcomConnection();
    ZcomConnection(const ZcomConnection&) = delete;
    ZcomConnection& operator=(const ZcomConnection&) = delete;

    ZcomSocket& Socket() { return socket_; }
    // The stream calls and replies are read from and written to.
    ZcomStream& Stream() { return *stream_; }
    // Held from the first byte of an outgoing message to its flush.
    ZcomLock& SendLock() { return send_lock_; }
    // Taken by the connection thread when a message arrives, released by
    // whoever has read the message to its end.
    ZcomLock& ReceiveLock() { return receive_lock_; }
    bool IsOpen() const { return open_; }
    // Accepted by the kernel's listener (else dialled by this process).
    bool Accepted() const { return accepted_; }
    uint64_t Id() const { return id_; }
    uint32_t RemoteAddress() const { return remote_address_; }
    uint16_t RemotePort() const { return remote_port_; }

    // Reads and handles messages until the peer closes, a read fails or
    // peer data is faulty; then wakes every waiting caller. The connection
    // thread's body.
    void Serve();
    // Ends the traffic: blocked reads return; the peer sees the close
    // after what was sent before it.
    void Close();
    // Ends the traffic with a reset, for a call this side abandons: what is
    // not sent yet is dropped, so the peer sees the end at once (and drops
    // a message of the call that it still waits to read) instead of after
    // those bytes.
    void Abort();

  private:
    friend class ZcomKernel;
    friend class ZcomObject;

    // False when the connection must end.
    bool HandleConnect();
    bool HandleReply();
    bool HandleInvoke();
    // False when the connection has already ended.
    bool AddWaiter(ZcomReplyWaiter& waiter);
    // Removes and returns the waiter of a cookie; null when none waits.
    ZcomReplyWaiter* TakeWaiter(uint32_t cookie);
    // Wakes every caller still waiting for a reply; by_peer: the peer ended
    // the connection (this side had not closed it).
    void WakeAll(bool by_peer);

    ZcomKernel& kernel_;
    const uint64_t id_;
    ZcomSocket socket_;
    std::unique_ptr<ZcomDuplexStream> duplex_;
    ZcomStream* stream_;
    std::atomic<bool> open_{true};
    bool accepted_ = false;  // set before the connection thread starts
    // Only the proxy that dialled it calls over it (set before it is listed).
    bool own_ = false;
    std::atomic<bool> finished_{false};  // the connection thread's last act
    bool ended_ = false;                 // under mutex_: no waiter is woken any more
    uint32_t remote_address_ = 0;
    uint16_t remote_port_ = 0;
    std::mutex mutex_;
    std::map<uint32_t, ZcomReplyWaiter*> waiters_;
    ZcomLock send_lock_;
    ZcomLock receive_lock_;
    std::thread thread_;
};

class ZcomKernel {
  public:
    // Longest wait for a connect to a peer, in seconds.
    static constexpr int32_t kConnectWaitSeconds = 2;
    // Longest time for an awaited reply to arrive whole, for the rest of
    // any other message that has begun and for a send to go out, in
    // seconds (the reply wait).
    static constexpr int32_t kReplyWaitSeconds = 5;
    // Most bytes the results of one reply may hold. A trace poll answers
    // with at most 501 records, about 1.1 MB.
    static constexpr uint64_t kMaxReplyBytes = 16u * 1024u * 1024u;
    static constexpr uint32_t kLoopback = 0x0100007Fu;  // 127.0.0.1, network order
    // Accepted connections open at once: far above the few peers that call
    // a viewer, far below the threads and descriptors a process has.
    static constexpr uint32_t kMaxConnections = 64;
    // Longest wait of an accepted connection for its first message.
    static constexpr int32_t kFirstMessageSeconds = 30;

    ZcomKernel();
    // Uninitialises first.
    ~ZcomKernel();
    ZcomKernel(const ZcomKernel&) = delete;
    ZcomKernel& operator=(const ZcomKernel&) = delete;

    // The process's kernel, created on first use.
    static ZcomKernel* GetInstance();

    // Listens on 127.0.0.1 at the port (0: a free one). True when already
    // listening.
    bool Initialize(uint16_t port);
    // Closes the listening socket, sends code 5 on every connection and
    // closes it, waits for the connection threads and forgets the served
    // objects.
    void Uninitialize();
    bool IsInitialized() const;
    uint32_t GetAddress() const;
    uint16_t GetPort() const;
    std::string AddressText() const;

    // Log of kernel events (none by default); it must outlive the kernel.
    void SetLog(ZcomLogFile* log) { log_ = log; }

    bool RegisterObject(ZcomObject* object);
    bool UnregisterObject(ZcomObject* object);
    // First served object with that interface and, unless 0, class id.
    ZcomObject* FindObject(uint32_t interface_id, uint32_t class_id);

    // The connection to address:port, opened when none is up; the waiter,
    // when given, is entered under a new cookie. Null when no connection
    // opens within kConnectWaitSeconds. The kernel mutex is not held while
    // the connect waits. A proxy's own connection is never taken.
    std::shared_ptr<ZcomConnection> OpenConnection(uint32_t address, uint16_t port, ZcomReplyWaiter* waiter);
    // A new connection to address:port that only its caller uses (a proxy
    // with a connection of its own), with the waiter entered as above.
    std::shared_ptr<ZcomConnection> DialOwnConnection(uint32_t address, uint16_t port,
                                                      ZcomReplyWaiter* waiter);
    // The open connection of the id, with the waiter entered; null when it
    // has closed.
    std::shared_ptr<ZcomConnection> UseConnection(uint64_t id, ZcomReplyWaiter* waiter);
    // Ends the connection of the id, if it is listed: with a reset (abort)
    // or in order.
    void EndConnection(uint64_t id, bool abort);

    int32_t ReplyWaitSeconds() const { return reply_wait_; }
    // Connections opened afterwards use it; at least 1 second.
    void SetReplyWaitSeconds(int32_t seconds) { reply_wait_ = seconds > 0 ? seconds : 1; }
    uint64_t MaxReplyBytes() const { return max_reply_bytes_; }
    void SetMaxReplyBytes(uint64_t bytes) { max_reply_bytes_ = bytes; }
    // Ends the connections of replies that outlast their deadline.
    ZcomReplyWatch& ReplyWatch() { return reply_watch_; }

    // Accepted connections whose thread still runs.
    uint32_t AcceptedConnections() const { return accepted_open_; }
    // Accepts that failed and were waited out since Initialize.
    uint64_t AcceptFailures() const { return accept_failures_; }

    // The connection whose stream this is; null when none. The connection
    // must be kept alive by the caller (a reply waiter or its own thread).
    ZcomConnection* ConnectionOfStream(const ZcomStream* stream);

  private:
    friend class ZcomConnection;
    friend class ZcomObject;

    void AcceptLoop();
    // Waits a pause after a failed accept; false once uninitialised.
    bool PauseAccepting(uint32_t ms);
    // Removes the records of connections whose thread has finished and
    // joins those threads.
    void ReapEnded();
    void StartConnection(const std::shared_ptr<ZcomConnection>& connection);
    // Takes the records of connections that have closed out of the list and
    // joins their threads.
    void DropClosed();
    // Enters the waiter on the connection under a new cookie; false when the
    // connection has ended.
    bool EnterWaiter(const std::shared_ptr<ZcomConnection>& connection, ZcomReplyWaiter& waiter);
    // Handle of an instance handed to a peer (the same handle for the same
    // instance); 0 for null.
    uint32_t HandleOf(ZcomObject* instance);
    ZcomObject* ObjectOfHandle(uint32_t handle);
    // The object of a handle, marked as being called until EndCall; null
    // when the handle is unknown.
    ZcomObject* BeginCall(uint32_t handle);
    void EndCall(ZcomObject* object);
    uint32_t NextCookie();
    // Proxy bookkeeping: every object of this kernel is tracked so that the
    // proxies of a closed connection drop to state 0.
    void Track(ZcomObject* object);
    // Unregisters the object, drops its handle and waits until no call on
    // it is being served.
    void Withdraw(ZcomObject* object);
    void Forget(ZcomObject* object);
    // Proxies bound over the connection drop to state 0.
    void UnbindProxiesOf(uint64_t connection_id);
    void Log(const char* format, ...) __attribute__((format(printf, 2, 3)));
    // The stream of each connection record, for ConnectionOfStream.
    void AddStream(const ZcomStream* stream, ZcomConnection* connection);
    void RemoveStream(const ZcomStream* stream);

    mutable std::mutex mutex_;
    uint32_t address_ = 0;
    uint16_t port_ = 0;
    bool initialized_ = false;
    ZcomSocket listener_;
    std::thread accept_thread_;
    std::condition_variable accept_wake_;  // with mutex_: Uninitialize
    std::atomic<uint32_t> accepted_open_{0};
    std::atomic<uint64_t> accept_failures_{0};
    std::atomic<int32_t> reply_wait_{kReplyWaitSeconds};
    std::atomic<uint64_t> max_reply_bytes_{kMaxReplyBytes};
    std::mutex streams_mutex_;
    std::map<const ZcomStream*, ZcomConnection*> streams_;
    std::list<std::shared_ptr<ZcomConnection>> connections_;
    std::vector<ZcomObject*> served_;
    std::map<uint32_t, ZcomObject*> handles_;
    std::map<ZcomObject*, int> calls_;  // calls being served per object
    std::condition_variable call_ended_;
    uint32_t next_handle_ = 1;
    uint32_t next_cookie_ = 1;
    std::atomic<uint64_t> next_connection_id_{1};
    std::mutex objects_mutex_;
    std::set<ZcomObject*> objects_;
    ZcomLogFile* log_ = nullptr;
    // Last: its thread ends before anything its actions reach goes.
    ZcomReplyWatch reply_watch_;
};

// The process's kernel: Initialize on the port (0: a free one), Uninitialize,
// and its address as "%d.%d.%d.%d:%d".
bool ZcomInitialize(uint16_t port);
void ZcomUninitialize();
std::string ZcomKernelAddressText();

}  // namespace zcom_older
