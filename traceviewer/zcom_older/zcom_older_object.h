// ZcomObject of the older Zcom level: an object served by this process's
// kernel (state 1), a local alias (state 2) or a proxy of an object of
// another kernel (state 3), reached by the bare message codes 1 to 5.
// Handles and reply cookies that cross the wire are ids in the kernel's
// tables, never pointers.
//
// A proxy call:
//   ZcomReplyWaiter reply;
//   ZcomStream* s = proxy.BeginInvoke(method, reply);    // null: error 2
//   if (s) { write the arguments; proxy.SendMessage(s);
//            if (proxy.WaitReply(s, reply)) {
//                read the results from reply.Results();
//                proxy.ResultsRead(reply); } }
// A reply, from the wait for its beginning to its last byte, must arrive
// within the kernel's reply wait and hold at most the kernel's reply cap;
// past either the connection is closed and the call fails with error 5. A
// request must have gone out by the call's end (SetCallsEndBy), else the
// call fails with error 4. A call abandoned so closes its connection with
// a reset, so that the peer drops what it still waits to read of it at
// once.
// Serving a call (Invoke): read the arguments, ArgumentsRead (exactly once,
// also for an unknown method, which answers nothing), run the method, then
// BeginReply(stream, cookie), write the results, SendMessage.
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>

#include "zcom_event.h"
#include "zcom_lock.h"
#include "zcom_older_reply.h"
#include "zcom_stream.h"

namespace zcom_older {

class ZcomKernel;
class ZcomConnection;

enum ZcomOlderError : int32_t {
    kErrorNone = 0,
    kErrorNotConnected = 1,   // no binding
    kErrorCommunication = 2,  // no connection, sending failed
    kErrorNoMethod = 3,       // interface base methods
    kErrorRequestStream = 4,  // the request stream failed while sending
    kErrorReplyStream = 5,    // the stream failed while the reply was read
};

enum ZcomOlderState : int32_t {
    kStateNone = 0,
    kStateLocal = 1,
    kStateAlias = 2,
    kStateRemote = 3,
};

// The caller's side of one awaited reply: its lock, the cookie under which
// it waits, the connection it waits on, its deadline and the stream its
// results are read from.
class ZcomReplyWaiter {
  public:
    ZcomReplyWaiter() = default;
    // Withdraws a watch left running.
    ~ZcomReplyWaiter();
    ZcomReplyWaiter(const ZcomReplyWaiter&) = delete;
    ZcomReplyWaiter& operator=(const ZcomReplyWaiter&) = delete;

    // The results of a reply that has begun (WaitReply gave true).
    ZcomStream* Results() { return results_.get(); }

  private:
    friend class ZcomObject;
    friend class ZcomKernel;
    friend class ZcomConnection;

    // Set by the connection thread when the reply has begun (or the
    // connection has ended); the receive lock is then held for the caller.
    ZcomEvent replied_;
    uint32_t cookie_ = 0;
    std::shared_ptr<ZcomConnection> connection_;
    ReplyClock::time_point deadline_{};
    std::unique_ptr<ZcomReplyStream> results_;
    ZcomReplyWatch* watch_ = nullptr;
    uint64_t watch_id_ = 0;
    // Ends a request still going out at the call's end, and says so.
    uint64_t send_watch_id_ = 0;
    std::atomic<bool> send_abandoned_{false};
    // Set when the peer ended the connection while the reply was awaited.
    bool ended_by_peer_ = false;
};

// How a proxy's last call ended, as far as the wire tells.
enum class ZcomCallEnd : int32_t {
    kAnswered = 0,
    // Not answered in time while the connection stayed open: the request
    // did not go out by the call's end, or no reply began within the reply
    // wait (the connection is then closed here).
    kNoReplyInTime = 1,
    // The peer ended the connection while the request went out or the
    // reply was awaited.
    kEndedByPeer = 2,
    // Anything else: no connection, the request not sent, a reply that
    // failed, came too late or was too large.
    kFailed = 3,
};

class ZcomObject {
  public:
    // Bound to the kernel given, or to the process's kernel.
    explicit ZcomObject(ZcomKernel* kernel = nullptr);
    // A registered object is unregistered first.
    virtual ~ZcomObject();
    ZcomObject(const ZcomObject&) = delete;
    ZcomObject& operator=(const ZcomObject&) = delete;

    // The object that serves one connecting peer (default: this).
    virtual ZcomObject* CreateInstance() { return this; }
    // Dispatcher of incoming calls.
    virtual void Invoke(ZcomStream* stream, uint16_t method, uint32_t cookie) = 0;

    // Only while no interface id is set.
    void SetInterfaceId(uint32_t id);
    uint32_t GetInterfaceId() const { return interface_id_; }
    uint32_t GetClassId() const { return class_id_; }
    int32_t GetState() const { return state_; }
    int32_t GetError() const { return error_; }
    // The first error wins.
    void SetError(int32_t code);
    void ResetError() {
        error_ = kErrorNone;
        call_end_ = ZcomCallEnd::kAnswered;
    }
    // How the last call of a remote proxy ended (since ResetError).
    ZcomCallEnd LastCallEnd() const {
        if (error_ == kErrorNone) return ZcomCallEnd::kAnswered;
        const ZcomCallEnd end = call_end_;
        return end == ZcomCallEnd::kAnswered ? ZcomCallEnd::kFailed : end;
    }
    bool IsOk() const { return error_ == kErrorNone; }
    ZcomKernel* GetKernel() const { return kernel_; }

    // Registers the object with its kernel under the class id; state 1.
    bool Register(uint32_t class_id);
    // No longer served; returns when no call on the object is being served.
    // A served class calls it first in its destructor, so that no call runs
    // into a half-destroyed object.
    void Unregister();

    // No location: ConnectByClass. A location is "host:port" (see
    // ZcomParseLocation); anything else, library paths among them, is
    // refused. False at once for a registered object.
    bool Connect(const char* location, uint32_t class_id);
    // An object served by the own kernel only; the component registry is
    // not consulted.
    bool ConnectByClass(uint32_t class_id);
    bool ConnectLocal(uint32_t class_id);
    // "127.0.0.1", "localhost" and "localhost.localdomain" are dialled as
    // the loopback address; a connect to the own kernel becomes
    // ConnectLocal. Two attempts; false after both failed.
    bool ConnectRemote(const char* location, uint32_t class_id);
    // From now on a connect dials a connection of this proxy's own, which
    // no other call shares, and its calls go over that one only: so they
    // neither wait behind others' calls nor hold others' up.
    void UseOwnConnection() { own_connection_ = true; }
    // Ends the own connection (also one being dialled) in order, or with a
    // reset when `abandon`: a call over it fails, and the peer sees the end
    // at once. From any thread.
    void EndOwnConnection(bool abandon);

    void BindLocal(ZcomObject* object, uint32_t class_id);
    // connection_id: the connection the handle was obtained over; its close
    // unbinds the proxy (0: none).
    void BindRemote(uint32_t handle, uint32_t address, uint16_t port, uint32_t class_id,
                    uint64_t connection_id = 0);
    // Back to state 0 (proxies of a closed connection).
    void Unbind();
    ZcomObject* GetAliasTarget() const { return state_ == kStateAlias ? alias_ : nullptr; }

    // Opens a call of a remote proxy: the request head is written under
    // the connection's send lock. Null with error 2 when no connection
    // opens. A request not gone out by the call's end is abandoned then.
    ZcomStream* BeginInvoke(uint16_t method, ZcomReplyWaiter& reply);
    // Flushes and releases the send lock. Null stream: error 2 (no lock is
    // held then); a stream in error: error 4.
    void SendMessage(ZcomStream* stream);
    // The calls of this object end by `end` at the latest, whatever is
    // left of their own reply wait (ReplyClock::time_point::max(): no such
    // limit). Set and used by the calling thread.
    void SetCallsEndBy(ReplyClock::time_point end) { calls_end_ = end; }

    // Waits for the reply of a sent request; the kernel's reply wait,
    // counted from here, covers the whole reply. True when the reply began
    // (or the connection broke while waiting): the caller then reads the
    // results from reply.Results() and calls ResultsRead. False with error
    // 4 when the request never left, with error 5 when no reply began in
    // time (the connection is then closed): nothing is awaited and
    // ResultsRead is not called.
    bool WaitReply(ZcomStream* stream, ZcomReplyWaiter& reply);
    // Ends the reading of a reply's results: error 5, and the connection
    // closed, when they failed, came too late or were too large; the
    // connection's receive lock is released.
    void ResultsRead(ZcomReplyWaiter& reply);
    // Releases the receive lock. Null stream: error 2; in error: error 5.
    void ArgumentsRead(ZcomStream* stream);
    // Takes the connection's send lock and writes the reply head; null
    // stream: error 2 and no lock.
    void BeginReply(ZcomStream* stream, uint32_t cookie);

    uint32_t GetRemoteAddress() const { return address_; }
    uint16_t GetRemotePort() const { return port_; }
    uint32_t GetHandle() const { return handle_; }

  private:
    friend class ZcomKernel;

    // Waits for the reply of the waiter up to its deadline; false when
    // none began in time, the waiter withdrawn and its connection closed.
    // True: the results are ready to be read within the deadline.
    bool AwaitReply(ZcomReplyWaiter& reply);
    // False when the results failed; the connection is then closed. The
    // receive lock is released.
    bool EndResults(ZcomReplyWaiter& reply);

    ZcomKernel* kernel_;
    std::atomic<int32_t> error_{kErrorNone};
    std::atomic<ZcomCallEnd> call_end_{ZcomCallEnd::kAnswered};
    std::atomic<int32_t> state_{kStateNone};
    uint32_t interface_id_ = 0;
    // Written by the connecting thread, read by connection threads.
    std::atomic<uint32_t> class_id_{0};
    std::atomic<uint32_t> address_{0};
    std::atomic<uint16_t> port_{0};
    std::atomic<uint32_t> handle_{0};
    std::atomic<uint64_t> connection_id_{0};
    bool own_connection_ = false;
    // The own connection being dialled or bound (0: none).
    std::atomic<uint64_t> own_connection_id_{0};
    ZcomObject* alias_ = nullptr;
    ReplyClock::time_point calls_end_ = ReplyClock::time_point::max();
};

}  // namespace zcom_older
