// ZcomKernelInternal: the state of a kernel and its accepting thread. The
// kernel mutex guards the object registry, the connection map, the stream
// sets and the settings; it is never held while a socket is written to, nor
// while an object's method runs. Lock order: kernel mutex, then a
// connection's send lock or mutex, then the pointer proxy's mutex; the
// thread-registry and log mutexes are innermost.
#pragma once

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <list>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <vector>

#include "zcom_event.h"
#include "zcom_kernel.h"
#include "zcom_mutex.h"
#include "zcom_pointer_proxy.h"
#include "zcom_socket.h"
#include "zcom_string.h"
#include "zcom_thread.h"
#include "zcom_wire.h"

class ZcomComRecv;
class ZcomComSend;
class ZcomComSocket;
class ZcomConnection;
class ZcomKernel;
class ZcomLock;
class ZcomObject;

// Bytes held for one received message (its frame or raw bytes, and what a
// served call builds from them); given back when the holder goes, which
// keeps its connection alive until then. A message of at most
// kZcomSmallMessageBytes is held on its connection's own reserve while that
// has room, so it never waits for the shared budget; a larger one (or one
// the reserve cannot take) is held wholly from the kernel's frame budget,
// of which one connection holds at most kZcomMaxFrameBytes.
class ZcomFrameHold {
  public:
    explicit ZcomFrameHold(ZcomConnection& connection) : connection_(connection) {}
    ~ZcomFrameHold() { Release(); }
    ZcomFrameHold(const ZcomFrameHold&) = delete;
    ZcomFrameHold& operator=(const ZcomFrameHold&) = delete;
    // The message's whole size, once its frame has announced it.
    void Announce(uint64_t size) { announced_ = size; }
    // Holds `total` received bytes in all; false (holding what it held)
    // when neither the reserve nor the budget can give the difference.
    bool HoldTotal(uint64_t total);
    // Holds `n` more bytes built from the message; false as above.
    bool HoldBuilt(uint64_t n);
    void Release();
    bool OnBudget() const { return held_ != 0 && !on_reserve_; }
    // The message is done with (its reply goes now): what it holds of the
    // budget no longer counts against its connection's next message
    // (ZcomConnection::FinishBudget); the kernel counts it until Release.
    void Finish();

  private:
    bool Hold(uint64_t wanted);

    ZcomConnection& connection_;
    uint64_t received_ = 0;
    uint64_t built_ = 0;
    uint64_t held_ = 0;
    uint64_t announced_ = 0;
    bool on_reserve_ = false;
    // Of held_, what Finish took off the connection's count.
    uint64_t finished_ = 0;
};

class ZcomKernelInternal : public ZcomThread {
  public:
    ZcomKernelInternal(ZcomKernel* owner, int32_t connect_wait, int32_t send_wait, int32_t reply_timeout);
    ~ZcomKernelInternal() override;

    // The accepting thread.
    void Run() override;

    bool Initialize(int port, const char* address);
    void Uninitialize();
    void SetConnectTimeout(int32_t s);
    void SetSendWait(int32_t s);
    void SetReplyTimeout(int32_t s);
    void SetLimits(const ZcomKernelLimits& limits);
    ZcomKernelLimits Limits() const;
    uint32_t StallMs() const { return stall_ms_; }
    uint32_t MinBytesPerSecond() const { return min_rate_; }
    // The frame budget. Takes n bytes for a message of `taker`, which
    // already counts them against its own limit (kZcomMaxFrameBytes), and
    // is known to need `need` bytes in all (its announced size, or what it
    // holds then): a connection holds of the budget what its messages have
    // built, and a message waits only when that would pass the budget.
    // Waiting messages rank by when their connection began to hold budget
    // (one holding none after all others, in the order they asked), except
    // that messages needing more than kLargeNeed rank after all others, so
    // that the budget leaves room for ordinary calls among peers that each
    // take a largest frame as soon as they get room. A message
    // takes at once when its bytes fit beside what the waiting messages
    // ranked before it ask for, else it waits until they do (FitsBefore).
    // So while there is room for all, nobody waits, and the first in line is
    // passed only while it could not fit before waiting messages give way
    // or end.
    //
    // Waiting messages never hold each other up for good. When even all
    // that messages not waiting for budget hold (those being read or
    // served, which give it back in bounded time, and those closed that
    // still give it back) could not make room for any waiting message, the
    // waiting connections ranked last give way, as many as the first in
    // line lacks room for (GiveWayToFirstInLine): their messages fail and
    // their connections close, freeing what they held. While some waiting
    // message could fit, it goes on and gives back what it holds when it
    // ends, so the first in line gets on either way. Once it has
    // waited kBudgetShareWaitMs (at once when its message waited before),
    // and every kPeerLookMs after, it also closes holders whose messages
    // cannot arrive in their own time at the rate they delivered over their
    // whole message or over their last kRecentMs (CloseHoldersThatCannotFinish)
    // as far as all waiting messages lack room. False, without waiting, when
    // the bytes could never fit (the taker's own hold passes the budget);
    // false after the kernel's stall time (at least kBudgetShareWaitMs) of
    // waiting, when the taker gives way or stops, or as soon as the taker's
    // peer has ended its side of the connection (the message can no longer
    // be answered). A message that waits lets the system take more of its
    // bytes meanwhile (ZcomSocket::TakeMoreUnread), so that a peer that
    // closes after sending it is seen though those bytes are not read.
    bool TakeFrameBytes(uint64_t n, ZcomConnection& taker, uint64_t need);
    // Gives n bytes back.
    void GiveFrameBytes(uint64_t n);
    // Lets waiting messages look again (a connection stopped).
    void WakeBudgetWaiters();
    // Messages waiting for the frame budget.
    size_t BudgetWaiters() const;
    static constexpr int64_t kBudgetShareWaitMs = 500;
    // Half of what one connection may hold: a message that needs more waits
    // behind ordinary ones.
    static constexpr uint64_t kLargeNeed = kZcomMaxFrameBytes / 2;
    // A message read for less than this is not judged yet.
    static constexpr int64_t kJudgedAfterMs = 1000;
    // A holder is judged over its whole message and over this much of its
    // last message time: a burst long ago buys no slow trickle now.
    static constexpr int64_t kRecentMs = 10000;
    // A holder that delivered at the rate its message needs before a pause
    // of at most this long is not closed while a holder that delivered less
    // over the same time holds budget.
    static constexpr int64_t kPauseKeptMs = 10000;
    // How often a waiting message looks whether its peer is still there,
    // and the first in line whether holders must make way.
    static constexpr int64_t kPeerLookMs = 100;
    uint64_t FrameBytesHeld() const { return frame_bytes_; }
    // Bytes small messages hold on their connections' reserves.
    void CountReserveBytes(int64_t n) { reserve_bytes_ += uint64_t(n); }
    uint64_t ReserveBytesHeld() const { return reserve_bytes_; }
    // Accepted connections whose reader still runs.
    uint32_t AcceptedConnections() const { return accepted_open_; }
    uint32_t Address() const;
    uint16_t Port() const;
    ZcomString AddressText() const;
    ZcomPointerProxy& Proxy() { return proxy_; }
    ZcomKernel* Owner() const { return owner_; }

    // Objects.
    void AddObject(ZcomObject* object);
    bool RemoveObject(ZcomObject* object);
    bool Announce(ZcomObject* object);
    bool Withdraw(ZcomObject* object);
    // The first announced object (by address) of the interface and, when
    // not 0, the class; its calls-in-progress count is raised.
    ZcomObject* FindObject(uint32_t interface_id, uint32_t class_id, bool remote_peer);
    void EndCall(ZcomObject* object);
    // Calls on the object the waiting thread may not wait for: the one it
    // is serving itself (an object may end its own life in a call).
    static int32_t OwnCalls(const ZcomObject* object);
    // Waits until no other thread serves a call on the object.
    static void WaitForCalls(const ZcomObject* object);
    // Called by a destructor: a call serving the object on this thread must
    // not touch it afterwards.
    static void NoteDestroyed(const ZcomObject* object);

    // Requests and replies.
    enum class ReplyKind { kNone, kLock, kEvent };
    std::shared_ptr<ZcomConnection> GetConnection(uint32_t address, uint16_t port, bool existing_only);
    ZcomComSend* OpenRequest(ZcomObject* object, uint32_t address, uint16_t port, ReplyKind kind,
                             ZcomLock* reply_lock, uint32_t& cookie, bool existing_only,
                             const char* pass_phrase);
    bool ReplyAllowed(ZcomObject* object, ZcomStream* stream);
    bool SendMessage(ZcomStream* stream);
    bool EndRead(ZcomStream* stream);
    // Closes the connection of a receive stream (a served call refused its
    // caller's message).
    void CloseCaller(ZcomStream* stream);
    bool IsReceiveStream(ZcomStream* stream);
    // The message stream on a connection that the stream is, or null.
    ZcomComSocket* MessageStream(ZcomStream* stream);
    void AddReceiveStream(ZcomComRecv* stream);
    void RemoveReceiveStream(ZcomComRecv* stream);
    // Removes and deletes a received call's stream; what its message held
    // is given back last, after the heap it freed has gone back to the
    // system. The stream's connection must outlive the call.
    void DisposeReceiveStream(ZcomComRecv* stream);

    // Called by a connection's reader.
    void ConnectionEnded(ZcomConnection* connection);
    // The last thing a connection's reader thread does with its kernel: the
    // kernel's destructor waits for every reader it started, as for tasks.
    void ReaderEnded(ZcomConnection& connection);
    // Serves a connect request: the handle given (0 when nothing was
    // found) and the class id to send back.
    uint32_t ServeConnect(ZcomConnection& connection, uint32_t interface_id, uint32_t& class_id);
    void StartRawCall(std::shared_ptr<ZcomConnection> connection);
    void StartFramedCall(ZcomComRecv* stream);
    // Takes over the payload and the budget held for it.
    void StartPublish(std::shared_ptr<ZcomConnection> connection, ZcomMemoryStream* payload,
                      std::shared_ptr<ZcomFrameHold> hold);
    void ReleaseHandle(ZcomConnection& connection, uint32_t handle);
    // Reads a handle from a message stream of the connection: a handle
    // given to it or a transient one.
    ZcomObject* ReadHandle(ZcomConnection& connection, ZcomStream& stream);

    // Runs a task on a pool thread; the kernel's destructor waits for every
    // task it started.
    void RunTask(std::function<void()> task);

  private:
    struct ObjectEntry {
        bool announced = false;
        ZcomConnection* last_connection = nullptr;
    };
    using Endpoint = std::pair<uint32_t, uint16_t>;

    void ServeCall(ZcomComRecv* stream, bool raw);
    // One step of the accepting loop: takes (or refuses) one connection,
    // or waits out a failed accept; false once the listening socket is gone.
    bool AcceptOne(bool& failing, uint32_t& backoff_ms);
    // With every connection place taken: closes the accepted connection
    // that may give its place to a newcomer (see ZcomKernelLimits), which
    // stops counting at once. False when none may.
    bool MakeRoom(const ZcomString& newcomer);
    // For the waiting messages, of which `taker` is the first: closes, of
    // the connections that hold budget while their message waits for its
    // peer's bytes, those that cannot finish (BehindMs) and are not kept
    // (DeliveredAtItsRate), the one that delivered least over the same time
    // (at most their last kRecentMs) first, until what they hold, with what
    // holders closed before still hold, covers `shortfall` bytes. False when
    // it closed none.
    bool CloseHoldersThatCannotFinish(const ZcomConnection& taker, uint64_t shortfall);
    // How far (ms of message time) a message arriving as `p` falls short
    // of finishing in its own time at the rate it delivered over its whole
    // message, or at the rate of its last kRecentMs, whichever is further:
    // the time its owed bytes take at that rate, less the time it has left
    // once they have come. A message that did not announce its size owes
    // what a message of the connection's maximum still would, so it must
    // deliver at the rate such a message needs. Negative or 0: it can
    // finish; INT64_MAX: nothing came over one of them. Only a message read
    // for at least kJudgedAfterMs is judged (else 0).
    static int64_t BehindMs(const ZcomSocket::MessageProgress& p);
    // Whether a message arriving as `p` has paused for at most
    // kPauseKeptMs after delivering, over the last kRecentMs before its
    // pause (all of it when the message is younger), at the rate its whole
    // message needs.
    static bool DeliveredAtItsRate(const ZcomSocket::MessageProgress& p);

    void Dispose(std::shared_ptr<ZcomConnection> connection);
    // Starts the reader thread of a connection, counted like a task.
    void StartReader(ZcomConnection& connection);
    void TaskEnded();
    std::shared_ptr<ZcomConnection> NewConnection();
    bool ServedRemotely(ZcomObject* object) const;
    void SetLastConnection(ZcomObject* object, ZcomConnection* connection);

    ZcomKernel* owner_;
    ZcomPointerProxy proxy_;
    ZcomSocket listener_;
    ZcomEvent idle_;
    ZcomEvent start_;
    ZcomEvent listening_;
    mutable ZcomMutex mutex_;
    uint32_t address_ = 0;
    uint16_t port_ = 0;
    int32_t connect_wait_;
    int32_t send_wait_;
    int32_t reply_timeout_;
    std::atomic<bool> stopping_{false};
    // Set by Uninitialize: a backing-off accepting thread stops waiting.
    ZcomEvent accept_stop_;
    std::atomic<uint32_t> max_connections_;
    std::atomic<uint32_t> stall_ms_;
    std::atomic<uint32_t> min_rate_;
    std::atomic<uint64_t> frame_budget_;
    // Changed under budget_mutex_ (innermost), read without it.
    std::atomic<uint64_t> frame_bytes_{0};
    mutable std::mutex budget_mutex_;
    std::condition_variable budget_freed_;
    // Messages waiting for the budget, in rank order: ordinary ones before
    // large ones, then by their connection's seniority, then in the order
    // they asked.
    struct BudgetWaiter {
        const ZcomConnection* connection;
        bool large;  // it needs more than kLargeNeed
        uint64_t seniority;
        uint64_t bytes;  // what it waits to take
    };
    using BudgetLine = std::list<BudgetWaiter>;
    BudgetLine budget_waiters_;
    // The connections of the waiting messages: how many wait and what they
    // ask for in all (their hold counts it already), and whether they give
    // way to the first in line (then all of them fail, and what the
    // connection holds comes back).
    struct WaitingConnection {
        int waits = 0;
        uint64_t asked = 0;
        bool gives_way = false;
    };
    std::map<const ZcomConnection*, WaitingConnection> budget_waiting_;
    // The last seniority given.
    uint64_t budget_seniority_ = 0;
    // The rest under budget_mutex_. The budget left once everything held by
    // messages that do not wait for it has come back: those being read or
    // served give it back in bounded time (or are judged), closed ones soon.
    uint64_t RoomOnceGivenBack() const;
    // Whether n bytes fit beside what the waiting messages before `end` ask
    // for. A message that asks for more than RoomOnceGivenBack could not
    // fit until messages that wait give way or finish: it holds up nobody.
    bool FitsBefore(uint64_t n, BudgetLine::const_iterator end) const;
    bool GivesWay(const BudgetWaiter& w) const { return budget_waiting_.at(w.connection).gives_way; }
    // The first in line that does not give way.
    BudgetLine::iterator FirstInLine();
    // When no waiting message could fit even once all that messages not
    // waiting hold has come back, waiting connections that hold budget give
    // way: first those whose messages cannot arrive in their own time at
    // the rate they delivered before they stopped to wait, over their whole
    // message or their last seconds (BehindMs, unless DeliveredAtItsRate),
    // until one could fit; then those ranked last, until the first in line
    // could. True when any was told to.
    bool GiveWayToFirstInLine();
    std::atomic<uint64_t> reserve_bytes_{0};
    std::atomic<uint32_t> accepted_open_{0};
    bool refusing_ = false;  // accepting thread only
    ZcomString address_text_;
    std::map<ZcomObject*, ObjectEntry> objects_;
    std::map<Endpoint, std::shared_ptr<ZcomConnection>> connections_;
    // Holders closed to make way, until what they held has come back.
    std::vector<std::weak_ptr<ZcomConnection>> giving_way_;
    // Keyed by the stream base: a pointer is cast to its message type only
    // after its set has vouched for it.
    std::set<ZcomStream*> receive_streams_;
    std::set<ZcomStream*> awaiting_reply_;
    std::set<ZcomStream*> one_way_;

    std::mutex tasks_mutex_;
    std::condition_variable tasks_done_;
    int tasks_ = 0;
};
