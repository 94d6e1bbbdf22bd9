// The kernel: accepting and dialling connections, the object registry,
// routing of requests and replies, and serving calls on pool threads.
#include "zcom_kernel_internal.h"

#include <algorithm>
#include <chrono>
#include <cstring>
#include <vector>

#include "platform/process/process_services.h"
#include "platform/sockets/tcp_socket.h"
#include "zcom_com_socket.h"
#include "zcom_connection.h"
#include "zcom_id.h"
#include "zcom_kernel.h"
#include "zcom_lock_handler.h"
#include "zcom_log.h"
#include "zcom_object.h"
#include "zcom_object_site.h"
#include "zcom_wire.h"

namespace {

// Waits of the accepting thread after a failed accept: the first, and the
// longest the doubling reaches.
constexpr uint32_t kAcceptBackoffFirstMs = 100;
constexpr uint32_t kAcceptBackoffLastMs = 1000;

// The asynchronous-call interface runs only locally.
constexpr uint32_t kAsyncExecuteInterface = ZcomMakeId(72, 166, 39, 113);

void RunHeapTask(void* task, ZcomMemoryStream*) {
    auto* function = static_cast<std::function<void()>*>(task);
    (*function)();
    delete function;
}

// The object whose call (or disconnection) this thread is serving.
thread_local const ZcomObject* serving = nullptr;
// Set when the served object was destroyed inside its own call.
thread_local bool serving_ended = false;

class ServingScope {
  public:
    explicit ServingScope(const ZcomObject* object) : previous_(serving), previous_ended_(serving_ended) {
        serving = object;
        serving_ended = false;
    }
    ~ServingScope() {
        serving = previous_;
        serving_ended = previous_ended_;
    }
    bool Ended() const { return serving_ended; }

  private:
    const ZcomObject* previous_;
    bool previous_ended_;
};

const char* Star(bool star) { return star ? "* " : ""; }

ZcomString IdText(uint32_t id) {
    ZcomString text;
    ZcomFormatId(id, text);
    return text;
}

int64_t NowMsSince1970() {
    using namespace std::chrono;
    return duration_cast<milliseconds>(system_clock::now().time_since_epoch()).count();
}

}  // namespace

ZcomKernelInternal::ZcomKernelInternal(ZcomKernel* owner, int32_t connect_wait, int32_t send_wait,
                                       int32_t reply_timeout)
    : owner_(owner),
      listener_(1024),
      connect_wait_(connect_wait),
      send_wait_(send_wait),
      reply_timeout_(reply_timeout) {
    ZcomKernelLimits defaults;
    max_connections_ = defaults.max_connections;
    stall_ms_ = defaults.stall_ms;
    min_rate_ = defaults.min_bytes_per_second;
    frame_budget_ = defaults.frame_budget_bytes;
    Start(0);
    idle_.Wait(ZCOM_INFINITE);
}

ZcomKernelInternal::~ZcomKernelInternal() {
    stopping_ = true;
    Uninitialize();
    start_.Set();
    while (IsRunning()) ZcomSleep(20);
    // Connections dialled by a kernel that never listened end here.
    std::map<Endpoint, std::shared_ptr<ZcomConnection>> dialled;
    {
        ZcomMutexHolder hold(mutex_);
        dialled.swap(connections_);
    }
    for (auto& entry : dialled) {
        if (entry.second) Dispose(entry.second);
    }
    {
        std::unique_lock<std::mutex> hold(tasks_mutex_);
        tasks_done_.wait(hold, [this] { return tasks_ == 0; });
    }
    ZcomMutexHolder hold(mutex_);
    for (auto& entry : objects_) {
        ZcomObjectSite* site = entry.first->site_;
        if (site->registered) proxy_.UnregisterPointer(entry.first);
        site->kernel = nullptr;
    }
    objects_.clear();
}

void ZcomKernelInternal::RunTask(std::function<void()> task) {
    {
        std::lock_guard<std::mutex> hold(tasks_mutex_);
        ++tasks_;
    }
    auto* wrapped = new std::function<void()>([this, task = std::move(task)]() mutable {
        {
            // Everything the task holds goes before the kernel may.
            std::function<void()> run = std::move(task);
            run();
        }
        TaskEnded();
    });
    ZcomKernel::RunFunction(RunHeapTask, wrapped, nullptr);
}

void ZcomKernelInternal::TaskEnded() {
    std::lock_guard<std::mutex> hold(tasks_mutex_);
    if (--tasks_ == 0) tasks_done_.notify_all();
}

void ZcomKernelInternal::StartReader(ZcomConnection& connection) {
    {
        std::lock_guard<std::mutex> hold(tasks_mutex_);
        ++tasks_;
    }
    connection.Start(0);
}

void ZcomKernelInternal::ReaderEnded(ZcomConnection& connection) {
    if (connection.GiveUpPlace()) accepted_open_ -= 1;
    TaskEnded();
}

bool ZcomFrameHold::HoldTotal(uint64_t total) {
    if (total <= received_) return true;
    if (!Hold(total + built_)) return false;
    received_ = total;
    return true;
}

bool ZcomFrameHold::HoldBuilt(uint64_t n) {
    if (n == 0) return true;
    if (!Hold(received_ + built_ + n)) return false;
    built_ += n;
    return true;
}

bool ZcomFrameHold::Hold(uint64_t wanted) {
    if (wanted <= held_) return true;
    // What the message is known to need: its announced size, or what it
    // holds then.
    const uint64_t need = std::max(wanted, announced_);
    if (held_ == 0 || on_reserve_) {
        // Still small: the connection's reserve, while it has room.
        if (wanted <= kZcomSmallMessageBytes && connection_.TakeReserve(wanted - held_)) {
            held_ = wanted;
            on_reserve_ = true;
            return true;
        }
        // Grown out of the reserve (or the reserve is in use): the whole
        // message moves to the budget.
        if (!connection_.TakeBudget(wanted, need)) return false;
        if (on_reserve_) connection_.GiveReserve(held_);
        on_reserve_ = false;
        held_ = wanted;
        return true;
    }
    if (!connection_.TakeBudget(wanted - held_, need)) return false;
    held_ = wanted;
    return true;
}

void ZcomFrameHold::Finish() {
    if (on_reserve_ || held_ == finished_) return;
    connection_.FinishBudget(held_ - finished_);
    finished_ = held_;
}

void ZcomFrameHold::Release() {
    if (held_ != 0) {
        if (on_reserve_) {
            connection_.GiveReserve(held_);
        } else {
            if (held_ > finished_) connection_.GiveBudget(held_ - finished_);
            if (finished_ != 0) connection_.GiveFinishedBudget(finished_);
        }
    }
    finished_ = 0;
    held_ = 0;
    received_ = 0;
    built_ = 0;
    on_reserve_ = false;
}

bool ZcomKernelInternal::TakeFrameBytes(uint64_t n, ZcomConnection& taker, uint64_t need) {
    using Clock = std::chrono::steady_clock;
    const uint64_t limit = frame_budget_;
    std::unique_lock<std::mutex> lock(budget_mutex_);
    // Nothing others give back makes room for more than the whole budget.
    if (taker.BudgetHeld() > limit) return false;
    // The taker counts n already: holding nothing else, it begins to hold
    // now and ranks after every connection that held before (of its kind).
    if (taker.BudgetHeld() <= n) taker.SetBudgetSeniority(++budget_seniority_);
    const uint64_t seniority = taker.BudgetSeniority();
    const bool large = need > kLargeNeed;
    const auto place =
        std::find_if(budget_waiters_.begin(), budget_waiters_.end(), [&](const BudgetWaiter& w) {
            return w.large > large || (w.large == large && w.seniority > seniority);
        });
    if (FitsBefore(n, place)) {
        frame_bytes_ += n;
        return true;
    }
    // Not read on while it waits: the system takes more of its bytes, so
    // that a peer that closes after sending them is seen below.
    taker.Socket().TakeMoreUnread();
    const auto me = budget_waiters_.insert(place, BudgetWaiter{&taker, large, seniority, n});
    WaitingConnection& mine = budget_waiting_[&taker];
    mine.waits += 1;
    mine.asked += n;
    taker.CountBudgetWait(1);
    const auto share_wait = std::chrono::milliseconds(kBudgetShareWaitMs);
    const auto peer_look = std::chrono::milliseconds(kPeerLookMs);
    const auto start = Clock::now();
    const auto give_up = start + std::max<Clock::duration>(std::chrono::milliseconds(stall_ms_), share_wait);
    // A message grows in steps, each of which may find the budget spent
    // again: one that has waited before looks at once.
    auto next_close = taker.LastBudgetLookMs() != 0 ? start : start + share_wait;
    bool taken = false;
    for (;;) {
        if (mine.gives_way) {
            ZcomLog::Write("Frame budget held by messages that wait for one another; %s gives way",
                           static_cast<const char*>(taker.Name()));
            break;
        }
        if (FitsBefore(n, me)) {
            frame_bytes_ += n;
            taken = true;
            break;
        }
        if (taker.IsStopping() || stopping_) break;
        // A peer that has gone takes its message's place in line with it:
        // no answer could reach it.
        if (taker.Socket().PeerEnded()) {
            ZcomLog::Write("Frame budget spent; %s has gone, its waiting message is dropped",
                           static_cast<const char*>(taker.Name()));
            break;
        }
        const auto now = Clock::now();
        if (now >= give_up) break;
        // The first in line speaks for all of them.
        const bool first = FirstInLine() == me;
        if (first && GiveWayToFirstInLine()) {
            budget_freed_.notify_all();
        } else if (first && now >= next_close) {
            // The budget has been spent for a while: holders that cannot
            // finish their message in their own time make way for all that
            // wait.
            uint64_t wanted = frame_bytes_;
            for (const BudgetWaiter& w : budget_waiters_)
                if (!GivesWay(w)) wanted += w.bytes;
            lock.unlock();
            taker.NoteBudgetLook(ZcomConnection::NowMs());
            CloseHoldersThatCannotFinish(taker, wanted > limit ? wanted - limit : 1);
            lock.lock();
            next_close = Clock::now() + peer_look;
            continue;
        }
        auto until = std::min(give_up, now + peer_look);
        if (first) until = std::min(until, next_close);
        budget_freed_.wait_until(lock, until);
    }
    budget_waiters_.erase(me);
    mine.asked -= n;
    if (--mine.waits == 0) budget_waiting_.erase(&taker);
    taker.CountBudgetWait(-1);
    // Those behind may take now.
    budget_freed_.notify_all();
    return taken;
}

uint64_t ZcomKernelInternal::RoomOnceGivenBack() const {
    uint64_t held_waiting = 0;
    for (const auto& [connection, waiting] : budget_waiting_) {
        // What it has taken: its hold counts what it asks for.
        const uint64_t counted = connection->BudgetHeld();
        if (!waiting.gives_way && counted > waiting.asked) held_waiting += counted - waiting.asked;
    }
    const uint64_t limit = frame_budget_;
    return limit > held_waiting ? limit - held_waiting : 0;
}

bool ZcomKernelInternal::FitsBefore(uint64_t n, BudgetLine::const_iterator end) const {
    const uint64_t limit = frame_budget_;
    uint64_t wanted = frame_bytes_;
    if (end != budget_waiters_.cbegin()) {
        const uint64_t room = RoomOnceGivenBack();
        for (auto it = budget_waiters_.cbegin(); it != end; ++it)
            if (!GivesWay(*it) && it->bytes <= room) wanted += it->bytes;
    }
    return wanted <= limit && n <= limit - wanted;
}

ZcomKernelInternal::BudgetLine::iterator ZcomKernelInternal::FirstInLine() {
    return std::find_if(budget_waiters_.begin(), budget_waiters_.end(),
                        [&](const BudgetWaiter& w) { return !GivesWay(w); });
}

bool ZcomKernelInternal::GiveWayToFirstInLine() {
    uint64_t room = RoomOnceGivenBack();
    auto any_fits = [&] {
        for (const BudgetWaiter& w : budget_waiters_)
            if (!GivesWay(w) && w.bytes <= room) return true;
        return false;
    };
    if (any_fits()) return false;
    // What a waiting connection gives back when it gives way: what it
    // holds beside what it asks for.
    auto give_way = [&](const BudgetWaiter& w) {
        WaitingConnection& waiting = budget_waiting_.at(w.connection);
        const uint64_t counted = w.connection->BudgetHeld();
        if (waiting.gives_way || counted <= waiting.asked) return false;
        waiting.gives_way = true;
        room += counted - waiting.asked;
        return true;
    };
    bool told = false;
    // First those whose messages cannot arrive in their own time at the
    // rate they delivered before they stopped to wait and that did not
    // deliver at the rate their message needs (as holders being read are
    // judged), those ranked last first, until a waiting message could
    // fit.
    for (auto w = budget_waiters_.rbegin(); w != budget_waiters_.rend() && !any_fits(); ++w) {
        const ZcomSocket::MessageProgress p = w->connection->Socket().Progress(true);
        if (BehindMs(p) > 0 && !DeliveredAtItsRate(p) && give_way(*w)) told = true;
    }
    if (any_fits()) return told;
    // Then those ranked last (large ones first, of each kind those that
    // began to hold last), until the first in line could.
    const auto first = FirstInLine();
    if (first == budget_waiters_.end()) return told;
    for (auto w = budget_waiters_.rbegin(); w != budget_waiters_.rend() && first->bytes > room; ++w) {
        if (w->connection != first->connection && give_way(*w)) told = true;
    }
    return told;
}

void ZcomKernelInternal::GiveFrameBytes(uint64_t n) {
    {
        std::lock_guard<std::mutex> lock(budget_mutex_);
        frame_bytes_ -= n;
    }
    budget_freed_.notify_all();
}

void ZcomKernelInternal::WakeBudgetWaiters() {
    { std::lock_guard<std::mutex> lock(budget_mutex_); }
    budget_freed_.notify_all();
}

size_t ZcomKernelInternal::BudgetWaiters() const {
    std::lock_guard<std::mutex> lock(budget_mutex_);
    return budget_waiters_.size();
}

namespace {

// The bytes a message arriving as `p` may still bring: what it announced,
// or, when it did not, what a message of the connection's maximum would.
uint64_t OwedAtMost(const ZcomSocket::MessageProgress& p) {
    if (p.announced || p.received >= kZcomMaxFrameBytes) return p.owed;
    return std::max<uint64_t>(p.owed, kZcomMaxFrameBytes - p.received);
}

// The message time its time limit gives a message of `size` bytes in all.
int64_t TimeForSize(const ZcomSocket::MessageProgress& p, uint64_t size) {
    const int64_t credit = p.bytes_per_second != 0 ? int64_t(size * 1000 / p.bytes_per_second) : 0;
    return int64_t(p.allowance_ms) + credit;
}

// How far (ms of message time) a message arriving as `p` falls short of
// finishing in its own time at the rate of `delivered` bytes over `span_ms`.
int64_t ShortOfItsTime(const ZcomSocket::MessageProgress& p, uint64_t delivered, int64_t span_ms) {
    if (delivered == 0) return INT64_MAX;
    const uint64_t owed = OwedAtMost(p);
    // The time its owed bytes add to its own time when they come.
    const int64_t earned = p.bytes_per_second != 0 ? int64_t(owed * 1000 / p.bytes_per_second) : 0;
    const int64_t allowed = p.time_left_ms + earned;
    const int64_t needed = int64_t(owed * uint64_t(std::max<int64_t>(0, span_ms)) / delivered);
    return needed - allowed;
}

}  // namespace

int64_t ZcomKernelInternal::BehindMs(const ZcomSocket::MessageProgress& p) {
    if (!p.waiting || p.message_ms < kJudgedAfterMs) return 0;
    // At the rate of its whole message so far, and at that of its last
    // seconds (the same while it is younger): whatever came before them
    // buys nothing now.
    const int64_t recent_ms = std::min(p.message_ms, kRecentMs);
    return std::max(ShortOfItsTime(p, p.received, p.message_ms),
                    ShortOfItsTime(p, p.DeliveredWithin(recent_ms), recent_ms));
}

bool ZcomKernelInternal::DeliveredAtItsRate(const ZcomSocket::MessageProgress& p) {
    if (!p.waiting || p.pause_ms > kPauseKeptMs) return false;
    // Over the last kRecentMs of message time before its pause (or all of
    // it, when the message is younger).
    const int64_t paused_at = p.message_ms - p.pause_ms;
    const int64_t from = std::max<int64_t>(0, paused_at - kRecentMs);
    const uint64_t delivered = p.DeliveredSince(from);
    const int64_t delivering = paused_at - from;
    if (delivering <= 0) return delivered != 0;
    // delivered / delivering >= size / TimeForSize(size).
    const uint64_t size = p.received + OwedAtMost(p);
    return delivered * uint64_t(std::max<int64_t>(1, TimeForSize(p, size))) >= size * uint64_t(delivering);
}

bool ZcomKernelInternal::CloseHoldersThatCannotFinish(const ZcomConnection& taker, uint64_t shortfall) {
    struct Holder {
        std::shared_ptr<ZcomConnection> connection;
        ZcomSocket::MessageProgress progress;
        int64_t behind;
    };
    std::vector<Holder> holders;
    {
        ZcomMutexHolder hold(mutex_);
        // What holders closed before still hold comes back soon.
        uint64_t coming_back = 0;
        giving_way_.erase(std::remove_if(giving_way_.begin(), giving_way_.end(),
                                         [&](const std::weak_ptr<ZcomConnection>& closed) {
                                             const std::shared_ptr<ZcomConnection> c = closed.lock();
                                             if (!c || c->BudgetHeld() == 0) return true;
                                             coming_back += c->BudgetHeld();
                                             return false;
                                         }),
                          giving_way_.end());
        if (coming_back >= shortfall) return false;
        shortfall -= coming_back;
        for (auto& entry : connections_) {
            const std::shared_ptr<ZcomConnection>& c = entry.second;
            if (!c || c.get() == &taker || c->IsStopping() || c->WaitingForBudget() || c->BudgetHeld() == 0)
                continue;
            holders.push_back(Holder{c, c->Socket().Progress(), 0});
            if (!holders.back().progress.waiting) holders.pop_back();
        }
    }
    for (Holder& h : holders) h.behind = BehindMs(h.progress);
    // Bytes that came over the time of the shorter of two messages, at
    // most their last seconds.
    auto delivered = [](const Holder& of, const Holder& beside) {
        return of.progress.DeliveredWithin(
            std::min({of.progress.message_ms, beside.progress.message_ms, kRecentMs}));
    };
    // Whether `a` delivered less than `b` over the same time.
    auto less = [&](const Holder& a, const Holder& b) { return delivered(a, b) < delivered(b, a); };
    std::vector<const Holder*> closing;
    // Holders that may give way: they cannot finish, and a holder that
    // delivered at its rate and pauses briefly stays while one that
    // delivered less holds budget.
    for (const Holder& h : holders) {
        if (h.behind <= 0) continue;
        if (DeliveredAtItsRate(h.progress) &&
            std::any_of(holders.begin(), holders.end(),
                        [&](const Holder& other) { return &other != &h && less(other, h); }))
            continue;
        closing.push_back(&h);
    }
    // The one that delivered least over the same time first; of equals, the
    // one furthest behind (of those, in the map's order). Spans differ from
    // pair to pair, so each next one is picked from those left.
    auto before = [&](const Holder& a, const Holder& b) {
        if (less(a, b)) return true;
        return !less(b, a) && a.behind > b.behind;
    };
    uint64_t freed = 0;
    size_t closed = 0;
    for (; closed < closing.size() && freed < shortfall; ++closed) {
        for (size_t i = closed + 1; i < closing.size(); ++i)
            if (before(*closing[i], *closing[closed])) std::swap(closing[i], closing[closed]);
        const Holder& h = *closing[closed];
        const ZcomSocket::MessageProgress& p = h.progress;
        ZcomLog::Write(
            "Frame budget spent; closing %s, whose message cannot arrive in its time at its rate "
            "(%llu bytes in %lld ms, %llu in the last %lld ms, %llu%s owed, %lld ms left), for %s",
            static_cast<const char*>(h.connection->Name()), static_cast<unsigned long long>(p.received),
            static_cast<long long>(p.message_ms),
            static_cast<unsigned long long>(p.DeliveredWithin(std::min(p.message_ms, kRecentMs))),
            static_cast<long long>(std::min(p.message_ms, kRecentMs)),
            static_cast<unsigned long long>(OwedAtMost(p)), p.announced ? "" : " at most",
            static_cast<long long>(p.time_left_ms), static_cast<const char*>(taker.Name()));
        freed += h.connection->BudgetHeld();
        // Its reader ends it as broken, which gives back what it holds.
        h.connection->CloseSocket();
        ZcomMutexHolder hold(mutex_);
        giving_way_.push_back(h.connection);
    }
    return closed != 0;
}

void ZcomKernelInternal::SetLimits(const ZcomKernelLimits& limits) {
    max_connections_ = limits.max_connections;
    stall_ms_ = limits.stall_ms;
    min_rate_ = limits.min_bytes_per_second;
    frame_budget_ = limits.frame_budget_bytes;
}

ZcomKernelLimits ZcomKernelInternal::Limits() const {
    ZcomKernelLimits limits;
    limits.max_connections = max_connections_;
    limits.stall_ms = stall_ms_;
    limits.min_bytes_per_second = min_rate_;
    limits.frame_budget_bytes = frame_budget_;
    return limits;
}

std::shared_ptr<ZcomConnection> ZcomKernelInternal::NewConnection() {
    ZcomMutexHolder hold(mutex_);
    int32_t send_wait = send_wait_ != 0 ? send_wait_ : ZcomKernel::kDefaultSendWait;
    return std::make_shared<ZcomConnection>(this, connect_wait_, send_wait, reply_timeout_);
}

bool ZcomKernelInternal::Initialize(int port, const char* address_text) {
    ZcomString text;
    {
        ZcomMutexHolder hold(mutex_);
        if (address_ != 0 || port_ != 0 || listener_.GetState() != ZCOM_SOCKET_CLOSED) return false;
        if (ZcomKernel::GetLastError() != 0) return false;
        if (port < 0 || port > 0xFFFF) return false;
        uint32_t address = ZcomResolveAddress(address_text, 0);
        if (address == 0 && (address_text == nullptr || std::strcmp(address_text, "0.0.0.0") != 0))
            return false;
        // Exactly the address given: 127.0.0.1 is the loopback interface
        // only.
        // The system's longest backlog: under a burst of connects, a short
        // queue would make the system drop them and the peers retry later.
        if (!listener_.Bind(address, uint16_t(port)) || !listener_.Listen(platform::kMaxBacklog)) {
            listener_.Close();
            return false;
        }
        address_ = listener_.GetLocalAddress();
        port_ = listener_.GetLocalPort();
        ZcomFormatAddress(address_, port_, address_text_);
        // Peers' frames of up to kZcomMaxFrameBytes come and go on many
        // threads: each must go back to the system when it is freed.
        platform::KeepLargeBlocksMapped();
        text = address_text_;
    }
    // The accepting thread starts without the kernel mutex held.
    start_.Set();
    listening_.Wait(ZCOM_INFINITE);
    ZcomLog::Write("Initialize %s", static_cast<const char*>(text));
    return true;
}

void ZcomKernelInternal::Run() {
    for (;;) {
        {
            ZcomMutexHolder hold(mutex_);
            address_text_ = "";
        }
        idle_.Set();
        start_.Wait(ZCOM_INFINITE);
        if (stopping_) return;
        idle_.Reset();
        accept_stop_.Reset();
        listening_.Set();
        bool failing = false;
        uint32_t backoff_ms = kAcceptBackoffFirstMs;
        refusing_ = false;
        while (AcceptOne(failing, backoff_ms)) {
        }
        start_.Reset();
        listening_.Reset();
    }
}

bool ZcomKernelInternal::AcceptOne(bool& failing, uint32_t& backoff_ms) {
    std::shared_ptr<ZcomConnection> connection = NewConnection();
    int error = 0;
    if (!listener_.Accept(connection->Socket(), &error)) {
        // Only a listening socket that is closed or no longer valid ends
        // the loop; running out of descriptors, buffers or memory, or a
        // connection aborted before it was taken, is waited out.
        if (listener_.GetState() != ZCOM_SOCKET_LISTENING || platform::AcceptFailureIsLasting(error))
            return false;
        if (error == 0) return true;  // taken, then dropped: accept again at once
        if (!failing) {
            failing = true;
            ZcomLog::Write("Accept failed on %s (error %d); accepting again after pauses",
                           static_cast<const char*>(AddressText()), error);
        }
        // The stop event cuts the pause short when the kernel stops.
        accept_stop_.Wait(backoff_ms);
        backoff_ms = std::min(backoff_ms * 2, kAcceptBackoffLastMs);
        return true;
    }
    if (failing) {
        failing = false;
        ZcomLog::Write("Accepting again on %s", static_cast<const char*>(AddressText()));
    }
    backoff_ms = kAcceptBackoffFirstMs;
    connection->NameFromSocket();
    if (accepted_open_ >= max_connections_ && !MakeRoom(connection->Name())) {
        // Refused at once: the peer sees its connection closed.
        if (!refusing_) {
            refusing_ = true;
            ZcomLog::Write("Too many connections on %s; refusing %s", static_cast<const char*>(AddressText()),
                           static_cast<const char*>(connection->Name()));
        }
        connection->Socket().Close();
        return true;
    }
    refusing_ = false;
    connection->MarkAccepted();
    accepted_open_ += 1;
    Endpoint key(connection->Socket().GetRemoteAddress(), connection->Socket().GetRemotePort());
    std::shared_ptr<ZcomConnection> replaced;
    {
        ZcomMutexHolder hold(mutex_);
        auto it = connections_.find(key);
        if (it != connections_.end()) replaced = it->second;
        connections_[key] = connection;
        StartReader(*connection);
    }
    if (replaced) Dispose(replaced);
    return true;
}

bool ZcomKernelInternal::MakeRoom(const ZcomString& newcomer) {
    const int64_t now = ZcomConnection::NowMs();
    const int64_t stall = int64_t(stall_ms_);
    std::shared_ptr<ZcomConnection> silent, idle;
    {
        ZcomMutexHolder hold(mutex_);
        for (auto& entry : connections_) {
            const std::shared_ptr<ZcomConnection>& c = entry.second;
            if (!c || !c->HoldsPlace() || c->IsStopping()) continue;
            if (!c->Completed()) {
                // Never sent a whole message: the oldest of these goes first.
                if (!silent || c->AcceptedAtMs() < silent->AcceptedAtMs()) silent = c;
            } else if (now - c->LastCompletedMs() >= stall && !c->ServingCalls()) {
                if (!idle || c->LastCompletedMs() < idle->LastCompletedMs()) idle = c;
            }
        }
    }
    std::shared_ptr<ZcomConnection> chosen = silent ? silent : idle;
    if (!chosen || !chosen->GiveUpPlace()) return false;
    accepted_open_ -= 1;
    ZcomLog::Write("Too many connections on %s; closing %s, idle longest, for %s",
                   static_cast<const char*>(AddressText()), static_cast<const char*>(chosen->Name()),
                   static_cast<const char*>(newcomer));
    // Its reader ends it as broken, which removes it from the kernel.
    chosen->CloseSocket();
    return true;
}

void ZcomKernelInternal::Uninitialize() {
    {
        ZcomMutexHolder hold(mutex_);
        if (address_ == 0 && port_ == 0 && listener_.GetState() == ZCOM_SOCKET_CLOSED) return;
        ZcomLog::Write("Uninitialize %s", static_cast<const char*>(address_text_));
        accept_stop_.Set();
        listener_.Close();
    }
    idle_.Wait(ZCOM_INFINITE);
    std::map<Endpoint, std::shared_ptr<ZcomConnection>> ended;
    {
        ZcomMutexHolder hold(mutex_);
        ended.swap(connections_);
        address_ = 0;
        port_ = 0;
    }
    for (auto& entry : ended) {
        if (entry.second) Dispose(entry.second);
    }
}

void ZcomKernelInternal::Dispose(std::shared_ptr<ZcomConnection> connection) {
    connection->Stop();
    RunTask([connection] {
        while (connection->IsRunning()) ZcomSleep(20);
    });
}

void ZcomKernelInternal::SetConnectTimeout(int32_t s) {
    ZcomMutexHolder hold(mutex_);
    connect_wait_ = s;
    for (auto& entry : connections_)
        if (entry.second) entry.second->SetConnectWait(s);
}

void ZcomKernelInternal::SetSendWait(int32_t s) {
    ZcomMutexHolder hold(mutex_);
    send_wait_ = s;
    for (auto& entry : connections_)
        if (entry.second) entry.second->SetSendWait(s != 0 ? s : ZcomKernel::kDefaultSendWait);
}

void ZcomKernelInternal::SetReplyTimeout(int32_t s) {
    ZcomMutexHolder hold(mutex_);
    reply_timeout_ = s;
    for (auto& entry : connections_)
        if (entry.second) entry.second->SetReplyTimeout(s);
}

uint32_t ZcomKernelInternal::Address() const {
    ZcomMutexHolder hold(mutex_);
    return address_;
}

uint16_t ZcomKernelInternal::Port() const {
    ZcomMutexHolder hold(mutex_);
    return port_;
}

ZcomString ZcomKernelInternal::AddressText() const {
    ZcomMutexHolder hold(mutex_);
    return address_text_;
}

// ---- objects ----

void ZcomKernelInternal::AddObject(ZcomObject* object) {
    ZcomMutexHolder hold(mutex_);
    objects_[object] = ObjectEntry{};
}

bool ZcomKernelInternal::RemoveObject(ZcomObject* object) {
    bool known;
    {
        ZcomMutexHolder hold(mutex_);
        known = objects_.erase(object) != 0;
    }
    WaitForCalls(object);
    return known;
}

int32_t ZcomKernelInternal::OwnCalls(const ZcomObject* object) { return serving == object ? 1 : 0; }

void ZcomKernelInternal::WaitForCalls(const ZcomObject* object) {
    while (object->site_->calls_in_progress.load() > OwnCalls(object)) ZcomSleep(50);
}

void ZcomKernelInternal::NoteDestroyed(const ZcomObject* object) {
    if (serving == object) serving_ended = true;
}

bool ZcomKernelInternal::Announce(ZcomObject* object) {
    ZcomMutexHolder hold(mutex_);
    auto it = objects_.find(object);
    if (it == objects_.end()) return false;
    it->second.announced = true;
    if (ZcomLog::IsOn()) {
        uint32_t iface = object->GetInterfaceId(), klass = object->GetClassId();
        ZcomLog::Write("%sObject 0x%lx (interface %s, class %s) registered on %s",
                       Star(iface == 0 || klass == 0),
                       static_cast<unsigned long>(reinterpret_cast<uintptr_t>(object)),
                       static_cast<const char*>(IdText(iface)), static_cast<const char*>(IdText(klass)),
                       static_cast<const char*>(address_text_));
    }
    return true;
}

bool ZcomKernelInternal::Withdraw(ZcomObject* object) {
    ZcomMutexHolder hold(mutex_);
    auto it = objects_.find(object);
    if (it == objects_.end()) return false;
    proxy_.UnregisterPointer(object);
    it->second.announced = false;
    return true;
}

bool ZcomKernelInternal::ServedRemotely(ZcomObject* object) const {
    return !object->site_->local_only && object->GetInterfaceId() != kAsyncExecuteInterface;
}

ZcomObject* ZcomKernelInternal::FindObject(uint32_t interface_id, uint32_t class_id, bool remote_peer) {
    ZcomMutexHolder hold(mutex_);
    for (auto& entry : objects_) {
        ZcomObject* object = entry.first;
        if (!entry.second.announced || object->GetInterfaceId() != interface_id) continue;
        if (class_id != 0 && object->GetClassId() != class_id) continue;
        if (remote_peer && !ServedRemotely(object)) continue;
        object->site_->calls_in_progress += 1;
        return object;
    }
    return nullptr;
}

void ZcomKernelInternal::EndCall(ZcomObject* object) {
    ZcomMutexHolder hold(mutex_);
    object->site_->calls_in_progress -= 1;
}

void ZcomKernelInternal::SetLastConnection(ZcomObject* object, ZcomConnection* connection) {
    ZcomMutexHolder hold(mutex_);
    auto it = objects_.find(object);
    if (it != objects_.end()) it->second.last_connection = connection;
}

uint32_t ZcomKernelInternal::ServeConnect(ZcomConnection& connection, uint32_t interface_id,
                                          uint32_t& class_id) {
    ZcomObject* found = FindObject(interface_id, class_id, true);
    if (found == nullptr) return 0;
    ZcomObject* instance = found->CreateInstance();
    uint32_t handle = 0;
    if (instance != nullptr) {
        if (instance != found) found->site_->instances_handed_out = true;
        {
            ZcomMutexHolder hold(mutex_);
            instance->site_->registrations += 1;
        }
        handle = proxy_.RegisterPointer(instance);
        connection.GiveHandle(handle);
    }
    class_id = found->GetClassId();
    EndCall(found);
    return handle;
}

void ZcomKernelInternal::ReleaseHandle(ZcomConnection& connection, uint32_t handle) {
    if (!connection.WasGiven(handle)) return;
    ZcomObject* object = nullptr;
    {
        ZcomMutexHolder hold(mutex_);
        ZcomObject* candidate = proxy_.RegisteredObject(handle);
        if (candidate != nullptr && objects_.count(candidate) != 0 &&
            candidate->site_->instances_handed_out) {
            object = candidate;
            objects_.erase(candidate);
        }
    }
    if (object != nullptr) object->Release();
}

ZcomObject* ZcomKernelInternal::ReadHandle(ZcomConnection& connection, ZcomStream& stream) {
    int32_t handle = 0;
    if (!stream.ReadInt32(handle)) return nullptr;
    if (connection.WasGiven(uint32_t(handle))) return proxy_.RegisteredObject(uint32_t(handle));
    if (proxy_.RegisteredObject(uint32_t(handle)) != nullptr) return nullptr;
    return proxy_.ObjectOf(uint32_t(handle));
}

// ---- connections ----

std::shared_ptr<ZcomConnection> ZcomKernelInternal::GetConnection(uint32_t address, uint16_t port,
                                                                  bool existing_only) {
    Endpoint key(address, port);
    for (;;) {
        std::shared_ptr<ZcomConnection> connection;
        {
            ZcomMutexHolder hold(mutex_);
            auto it = connections_.find(key);
            if (it != connections_.end()) {
                if (it->second) return it->second;
            } else if (existing_only) {
                return nullptr;
            } else {
                connections_[key] = nullptr;  // being dialled
                int32_t send_wait = send_wait_ != 0 ? send_wait_ : ZcomKernel::kDefaultSendWait;
                connection = std::make_shared<ZcomConnection>(this, connect_wait_, send_wait, reply_timeout_);
            }
        }
        if (!connection) {
            ZcomSleep(10);
            continue;
        }
        if (!connection->Socket().Connect(address, port)) {
            ZcomMutexHolder hold(mutex_);
            auto it = connections_.find(key);
            if (it != connections_.end() && !it->second) connections_.erase(it);
            return nullptr;
        }
        connection->NameFromSocket();
        StartReader(*connection);
        // Ask for the peer's level so that calls to it can travel framed.
        connection->SendHello();
        {
            ZcomMutexHolder hold(mutex_);
            auto it = connections_.find(key);
            if (it != connections_.end() && !it->second) {
                it->second = connection;
                return connection;
            }
        }
        Dispose(connection);
        return nullptr;
    }
}

void ZcomKernelInternal::ConnectionEnded(ZcomConnection* connection) {
    std::shared_ptr<ZcomConnection> ended;
    std::vector<ZcomObject*> disconnected;
    {
        ZcomMutexHolder hold(mutex_);
        for (auto it = connections_.begin(); it != connections_.end(); ++it) {
            if (it->second.get() == connection) {
                ended = it->second;
                connections_.erase(it);
                break;
            }
        }
        for (auto& entry : objects_) {
            if (entry.second.last_connection == connection) {
                entry.second.last_connection = nullptr;
                disconnected.push_back(entry.first);
                entry.first->site_->calls_in_progress += 1;
            }
        }
    }
    if (ended) Dispose(ended);
    for (ZcomObject* object : disconnected) {
        ServingScope scope(object);
        object->Disconnected();
        if (!scope.Ended()) EndCall(object);
    }
}

// ---- requests and replies ----

ZcomComSend* ZcomKernelInternal::OpenRequest(ZcomObject* object, uint32_t address, uint16_t port,
                                             ReplyKind kind, ZcomLock* reply_lock, uint32_t& cookie,
                                             bool existing_only, const char* pass_phrase) {
    cookie = 0;
    std::shared_ptr<ZcomConnection> connection = GetConnection(address, port, existing_only);
    if (!connection) return nullptr;
    bool secured = pass_phrase != nullptr && *pass_phrase != '\0';
    ZcomComSend* stream =
        new ZcomComSend(connection, kind != ReplyKind::kNone, secured ? pass_phrase : nullptr);
    ZcomMutexHolder hold(mutex_);
    if (kind != ReplyKind::kNone) {
        cookie = connection->NewPendingCall(stream, kind == ReplyKind::kLock ? reply_lock : nullptr);
        stream->SetCookie(cookie);
        awaiting_reply_.insert(stream);
    } else {
        one_way_.insert(stream);
    }
    auto it = objects_.find(object);
    if (it != objects_.end()) it->second.last_connection = connection.get();
    return stream;
}

bool ZcomKernelInternal::IsReceiveStream(ZcomStream* stream) {
    ZcomMutexHolder hold(mutex_);
    return receive_streams_.count(stream) != 0;
}

ZcomComSocket* ZcomKernelInternal::MessageStream(ZcomStream* stream) {
    ZcomMutexHolder hold(mutex_);
    if (receive_streams_.count(stream) != 0) return static_cast<ZcomComRecv*>(stream);
    if (awaiting_reply_.count(stream) != 0 || one_way_.count(stream) != 0)
        return static_cast<ZcomComSend*>(stream);
    return nullptr;
}

bool ZcomKernelInternal::ReplyAllowed(ZcomObject* object, ZcomStream* stream) {
    ZcomMutexHolder hold(mutex_);
    if (receive_streams_.count(stream) == 0) return false;
    auto* recv = static_cast<ZcomComRecv*>(stream);
    auto it = objects_.find(object);
    if (it != objects_.end()) it->second.last_connection = &recv->Connection();
    return true;
}

bool ZcomKernelInternal::SendMessage(ZcomStream* stream) {
    enum { kNone, kReply, kAwaiting, kOneWay } kind = kNone;
    {
        ZcomMutexHolder hold(mutex_);
        if (receive_streams_.count(stream) != 0) {
            kind = kReply;
        } else if (awaiting_reply_.count(stream) != 0) {
            kind = kAwaiting;
        } else if (one_way_.count(stream) != 0) {
            kind = kOneWay;
        }
    }
    if (kind == kNone) return false;
    // The socket is written without the kernel mutex: a peer that stops
    // reading holds up only its own connection, and only for the send wait.
    bool ok = stream->Flush();
    if (kind == kOneWay) {
        {
            ZcomMutexHolder hold(mutex_);
            one_way_.erase(stream);
        }
        delete stream;
        return true;
    }
    return ok;
}

bool ZcomKernelInternal::EndRead(ZcomStream* stream) {
    bool awaiting = false, received = false;
    {
        ZcomMutexHolder hold(mutex_);
        if (awaiting_reply_.erase(stream) != 0) {
            awaiting = true;
        } else if (receive_streams_.count(stream) != 0) {
            received = true;
        }
    }
    if (awaiting) {
        auto* send = static_cast<ZcomComSend*>(stream);
        // As for raw arguments below: raw results refused part way leave
        // their rest on the wire.
        if (send->ReadsFromSocket() && send->GetError() == ZCOM_ERROR_NOT_CONNECTED)
            send->Connection().CloseSocket();
        send->ReleaseReceiveLock();
        send->Connection().RemovePendingCall(send->Cookie());
        delete send;
        return true;
    }
    if (received) {
        auto* recv = static_cast<ZcomComRecv*>(stream);
        // Raw arguments refused part way (a short read, a count above the
        // readers' limits) leave the rest of them on the wire, where the
        // reader would take them for further messages: the connection ends
        // before the reader gets the socket back.
        if (recv->ReadsFromSocket() && recv->GetError() == ZCOM_ERROR_NOT_CONNECTED)
            recv->Connection().CloseSocket();
        recv->ReleaseReceiveLock();
        recv->RestartForReply();
        return true;
    }
    return false;
}

void ZcomKernelInternal::CloseCaller(ZcomStream* stream) {
    std::shared_ptr<ZcomConnection> connection;
    {
        ZcomMutexHolder hold(mutex_);
        if (receive_streams_.count(stream) == 0) return;
        connection = static_cast<ZcomComRecv*>(stream)->SharedConnection();
    }
    ZcomLog::Write("Call refused; closing %s", static_cast<const char*>(connection->Name()));
    connection->CloseSocket();
}

void ZcomKernelInternal::AddReceiveStream(ZcomComRecv* stream) {
    ZcomMutexHolder hold(mutex_);
    receive_streams_.insert(stream);
}

void ZcomKernelInternal::RemoveReceiveStream(ZcomComRecv* stream) {
    ZcomMutexHolder hold(mutex_);
    receive_streams_.erase(stream);
}

// ---- serving calls ----

void ZcomKernelInternal::StartRawCall(std::shared_ptr<ZcomConnection> connection) {
    ZcomConnection& served = *connection;
    // The call holds the receive lock until it has read its arguments, so
    // the reader reads nothing more of this connection meanwhile.
    served.Serve([this, connection = std::move(connection)](bool run) {
        if (!run) {
            connection->UnlockReceive();
            return;
        }
        ZcomComRecv* stream = new ZcomComRecv(connection, false);
        stream->ReadFromSocket(true);
        AddReceiveStream(stream);
        ServeCall(stream, true);
    });
}

void ZcomKernelInternal::StartFramedCall(ZcomComRecv* stream) {
    stream->Connection().Serve([this, stream](bool run) {
        if (run) {
            ServeCall(stream, false);
            return;
        }
        DisposeReceiveStream(stream);
    });
}

void ZcomKernelInternal::ServeCall(ZcomComRecv* stream, bool raw) {
    ZcomConnection& connection = stream->Connection();
    int32_t handle = 0;
    int16_t method = 0;
    int32_t cookie = 0;
    bool ok = stream->ReadInt32(handle) && stream->ReadInt16(method) && stream->ReadInt32(cookie);
    ZcomObject* target = nullptr;
    if (ok && connection.WasGiven(uint32_t(handle))) {
        ZcomMutexHolder hold(mutex_);
        ZcomObject* candidate = proxy_.RegisteredObject(uint32_t(handle));
        if (candidate != nullptr && objects_.count(candidate) != 0 && ServedRemotely(candidate)) {
            target = candidate;
            target->site_->calls_in_progress += 1;
        }
    }
    if (target == nullptr) {
        // A raw call whose target is unknown cannot be skipped: its
        // arguments have no length.
        if (raw) connection.CloseSocket();
    } else {
        if (ZcomLog::IsOn()) {
            uint32_t iface = target->GetInterfaceId(), klass = target->GetClassId();
            ZcomLog::Write("%sMethod %d of object 0x%lx (interface %s, class %s) invoked from %s",
                           Star(iface == 0 || klass == 0), int(uint16_t(method)),
                           static_cast<unsigned long>(reinterpret_cast<uintptr_t>(target)),
                           static_cast<const char*>(IdText(iface)), static_cast<const char*>(IdText(klass)),
                           static_cast<const char*>(connection.Name()));
        }
        ServingScope scope(target);
        target->Invoke(stream, uint16_t(method), uint32_t(cookie));
        if (!scope.Ended()) EndCall(target);
        // A call that failed reading and did not end its read.
        if (raw && stream->ReadsFromSocket() && stream->GetError() == ZCOM_ERROR_NOT_CONNECTED)
            connection.CloseSocket();
    }
    DisposeReceiveStream(stream);  // lets the receive lock go if the call never ended its read
}

void ZcomKernelInternal::DisposeReceiveStream(ZcomComRecv* stream) {
    // A call refused while reading its message, or one whose message was
    // too large for its connection's reserve, may have built and freed much
    // (up to the readers' limits) on this thread; what it freed goes back
    // to the system rather than stay with the thread, and only then does
    // what it held of the budget, so that what the budget grants others never
    // comes on top of memory not yet given back.
    const bool large = stream->GetError() == ZCOM_ERROR_NOT_CONNECTED || stream->HeldBudget();
    std::unique_ptr<ZcomFrameHold> hold = large ? stream->TakeFrameHold() : nullptr;
    RemoveReceiveStream(stream);
    delete stream;
    if (large) platform::ReturnFreeMemory();
}

void ZcomKernelInternal::StartPublish(std::shared_ptr<ZcomConnection> connection, ZcomMemoryStream* payload,
                                      std::shared_ptr<ZcomFrameHold> hold) {
    ZcomConnection& served = *connection;
    served.Serve([connection = std::move(connection), payload, hold = std::move(hold)](bool run) {
        if (!run) {
            delete payload;
            hold->Release();
            return;
        }
        // No publications or subscriptions exist here; the one question
        // answered is the time query (sub-code 6, int32 request id), with
        // sub-code 0, the request id and the milliseconds since 1970.
        int32_t sub_code = 0, request = 0;
        if (payload->ReadInt32(sub_code) && sub_code == 6 && payload->ReadInt32(request)) {
            ZcomMemoryStream answer(64);
            answer.WriteInt8(ZCOM_MSG_PUBLISH);
            answer.WriteInt32(16);
            answer.WriteInt32(0);
            answer.WriteInt32(request);
            answer.WriteInt64(NowMsSince1970());
            connection->SendMessageBytes(answer.GetData(), answer.GetLength());
        }
        delete payload;
        hold->Release();
    });
}
