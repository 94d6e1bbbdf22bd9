// ZcomConnection: one TCP connection between two kernels with its reader
// thread, which receives and dispatches every message. Writers of one
// connection exclude each other with the send lock, held from the first
// byte of a message to its last; the receive lock hands the socket's read
// side from the reader to whoever must read the rest of a raw message. The
// connection is shared by the kernel's map and by every stream that uses
// it; it is destroyed when the last of them lets go, after its reader has
// ended.
//
// Work served for the peer (calls and publications) runs on pool threads,
// at most kMaxRunningWork of one connection at a time and started in arrival
// order; further work waits in the connection's queue, and a peer that
// fills the queue is dropped like one that never reads. So one connection
// can never occupy more than a few threads, whatever it sends.
#pragma once

#include <atomic>
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <set>

#include "zcom_lock.h"
#include "zcom_mutex.h"
#include "zcom_socket.h"
#include "zcom_string.h"
#include "zcom_thread.h"

class CZcomLockHandler;
class ZcomComSend;
class ZcomFrameHold;
class ZcomKernelInternal;
class ZcomMemoryStream;

class ZcomConnection : public ZcomThread, public std::enable_shared_from_this<ZcomConnection> {
  public:
    static constexpr uint32_t kWriteBuffer = 8100;
    // Served work of one connection running at once: a few, so that a call
    // may still be served while another waits on a call back to the peer.
    static constexpr int kMaxRunningWork = 4;
    // Served work waiting for a running slot; one more ends the connection.
    static constexpr size_t kMaxQueuedWork = 256;

    // One piece of served work: called with true to run it, or with false
    // to give back what it holds (its stream, payload or the receive lock)
    // when the connection ends first.
    using Work = std::function<void(bool run)>;

    ZcomConnection(ZcomKernelInternal* kernel, int32_t connect_wait, int32_t send_wait,
                   int32_t reply_timeout);
    ~ZcomConnection() override;

    // The reader.
    void Run() override;
    // Sets the stopping flag and shuts the socket down, so that every
    // holder of the send or receive lock fails its socket call at once and
    // lets the lock go.
    void Stop();
    bool IsStopping() const { return stopping_; }
    // Shuts the socket down without stopping: the reader then ends the
    // connection as broken.
    void CloseSocket() { socket_.Shutdown(); }

    ZcomSocket& Socket() { return socket_; }
    const ZcomSocket& Socket() const { return socket_; }
    ZcomKernelInternal* Kernel() const { return kernel_; }
    const ZcomString& Name() const { return name_; }
    void NameFromSocket();
    int32_t PeerLevel() const { return peer_level_; }
    // Set by the accepting thread for connections a peer opened: they hold
    // a place under the kernel's connection limit until their reader ends
    // or the kernel gives the place to a newcomer. Their first message
    // counts its time from the accept.
    void MarkAccepted();
    bool Accepted() const { return accepted_; }
    bool HoldsPlace() const { return holds_place_; }
    // True once only: the caller stops counting the place.
    bool GiveUpPlace() { return holds_place_.exchange(false); }

    // What the kernel weighs when it must make room, on the monotonic
    // millisecond clock: when the connection was accepted, whether and when
    // its peer last completed a whole message, and whether calls of it are
    // being served with no message of it in progress.
    static int64_t NowMs();
    int64_t AcceptedAtMs() const { return accepted_at_ms_; }
    bool Completed() const { return completed_; }
    int64_t LastCompletedMs() const { return last_completed_ms_; }
    bool ServingCalls() const { return !message_open_ && ServedWork() != 0; }

    // Reads a frame from `source` (the socket, or a message stream reading
    // from it): int32 L, then L bytes, which become the whole contents of
    // `into`. L above kZcomMaxFrameBytes is refused before anything is
    // allocated, and so is L below `least` (a frame too short for what its
    // code must carry); the buffer grows as the bytes arrive, each growth
    // held from the kernel's frame budget by `hold`. False on a refusal, a
    // spent budget or a failed read; the connection then has to end.
    bool ReadFrame(ZcomStream& source, ZcomMemoryStream& into, ZcomFrameHold& hold, uint32_t least);

    // What messages of this connection hold (see ZcomFrameHold): its own
    // reserve of kZcomSmallMessageBytes, and at most kZcomMaxFrameBytes of
    // the kernel's frame budget. Take* are false when they cannot give n;
    // TakeBudget may wait for the budget (ZcomKernelInternal::TakeFrameBytes).
    // `need`: what the message is known to need in all (its announced
    // size, or what it holds then), by which waiting messages take turns.
    bool TakeReserve(uint64_t n);
    void GiveReserve(uint64_t n);
    bool TakeBudget(uint64_t n, uint64_t need);
    void GiveBudget(uint64_t n);
    // n bytes of the budget held by a message that is done with (its reply
    // has gone) stop counting against what the connection may hold, so that
    // its next message never waits for them or is refused for them; the
    // kernel counts them until GiveFinishedBudget, when its heap has gone.
    void FinishBudget(uint64_t n);
    void GiveFinishedBudget(uint64_t n);
    uint64_t BudgetHeld() const { return budget_held_; }
    // Messages of this connection waiting for the frame budget.
    void CountBudgetWait(int delta) { budget_waits_ += delta; }
    bool WaitingForBudget() const { return budget_waits_ != 0; }
    // The connection's rank for the frame budget: when it last began to hold
    // budget while holding none (a kernel-wide count; lower is older). Kept
    // under the kernel's budget mutex.
    void SetBudgetSeniority(uint64_t rank) { budget_seniority_ = rank; }
    uint64_t BudgetSeniority() const { return budget_seniority_; }
    // When (NowMs) a waiting message of this connection last had holders
    // judged; 0 when none has since the current message began.
    void NoteBudgetLook(int64_t ms) { budget_look_ms_ = ms; }
    int64_t LastBudgetLookMs() const { return budget_look_ms_; }

    void LockSend() { send_lock_.Lock(); }
    void UnlockSend() { send_lock_.Unlock(); }
    void UnlockReceive() { receive_lock_.Unlock(); }
    // Sends n bytes while the caller holds the send lock; a failure ends
    // the connection (a message cut short leaves the peer out of step).
    bool Send(const void* data, uint32_t n);
    // Sends one whole small message under the send lock.
    bool SendMessageBytes(const void* data, uint32_t n);
    // Asks the peer for its level (hello, code 6).
    bool SendHello();

    // A pending call for the request: a lock handler with a reply lock,
    // else an event handler. Returns the cookie.
    uint32_t NewPendingCall(ZcomComSend* stream, ZcomLock* reply_lock);
    // Waits for the event handler of the cookie up to the reply wait, then
    // removes it: 1 reply arrived, 0 connection failed, 2 timed out.
    int32_t WaitForReply(uint32_t cookie);
    void RemovePendingCall(uint32_t cookie);
    // The request of the cookie has been sent: a reply that came first is
    // delivered now.
    void MarkSent(uint32_t cookie);

    void SetConnectWait(int32_t s) { socket_.SetConnectWait(s); }
    void SetSendWait(int32_t s);
    void SetReplyTimeout(int32_t s);

    // Runs the work on a pool thread when fewer than kMaxRunningWork run,
    // else queues it; a full queue closes the socket. Work that cannot run
    // (a stopping or failed connection, a full queue) is given back at once.
    void Serve(Work work);
    // Work currently running or queued.
    size_t ServedWork() const;

    // Handles given to this connection in connect replies: the only ones
    // it may invoke or release.
    void GiveHandle(uint32_t handle);
    bool WasGiven(uint32_t handle) const;

  private:
    // Handles one message whose code byte has been read, the receive lock
    // held; false breaks the connection.
    bool Dispatch(uint8_t code);
    bool ServeConnect();
    bool TakeRawReply(uint8_t code);
    bool TakeFramedReply();
    bool ServeHello();
    // A frame shorter than `least` bytes is malformed.
    bool ReadPayload(ZcomMemoryStream& into, ZcomFrameHold& hold, uint32_t least);
    // Under the mutex: hands a reply (framed: its results; raw: null) to
    // its pending call, or keeps it until the request has been sent.
    void Deliver(CZcomLockHandler* handler, std::unique_ptr<ZcomMemoryStream> framed);
    void Complete(CZcomLockHandler* handler, std::unique_ptr<ZcomMemoryStream> framed);
    // A running slot: runs the work, then whatever the queue holds.
    void RunServed(Work work);
    // Gives back every queued work (the reader's last act).
    void DropQueuedWork();

    // The reader's bounds on one message (the kernel's stall time and
    // least rate); a first message of an accepted connection counts from
    // the accept.
    void BeginMessage();
    void MessageCompleted();

    ZcomKernelInternal* kernel_;
    uint32_t next_call_id_ = 0;
    std::map<uint32_t, CZcomLockHandler*> pending_;
    ZcomString name_;
    ZcomSocket socket_;
    mutable ZcomMutex mutex_;
    ZcomLock send_lock_;
    ZcomLock receive_lock_;
    std::atomic<int32_t> reply_wait_;
    std::atomic<int32_t> reply_timeout_;
    std::atomic<bool> stopping_{false};
    std::atomic<bool> send_failed_{false};
    std::atomic<int32_t> peer_level_{-1};
    std::atomic<bool> accepted_{false};
    std::atomic<bool> holds_place_{false};
    std::atomic<int64_t> accepted_at_ms_{0};
    std::atomic<bool> completed_{false};
    std::atomic<int64_t> last_completed_ms_{0};
    std::atomic<bool> message_open_{false};
    std::atomic<int> budget_waits_{0};
    std::atomic<uint64_t> budget_seniority_{0};
    std::atomic<int64_t> budget_look_ms_{0};
    std::atomic<uint64_t> reserve_held_{0};
    std::atomic<uint64_t> budget_held_{0};
    std::set<uint32_t> given_;
    mutable std::mutex work_mutex_;
    std::deque<Work> queued_work_;
    int running_work_ = 0;
};
