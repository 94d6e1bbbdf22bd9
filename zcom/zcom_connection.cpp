// The reader of a connection and the pending calls that replies are
// delivered to.
#include "zcom_connection.h"

#include <algorithm>
#include <chrono>
#include <cstring>

#include "zcom_com_socket.h"
#include "zcom_id.h"
#include "zcom_kernel_internal.h"
#include "zcom_lock_handler.h"
#include "zcom_log.h"
#include "zcom_wire.h"

namespace {

// A small message built in place for the reader's own answers.
class Message {
  public:
    Message& Int8(int v) {
        bytes_.WriteInt8(v);
        return *this;
    }
    Message& Int32(int32_t v) {
        bytes_.WriteInt32(v);
        return *this;
    }
    Message& Text(const char* text) {
        ZcomString s(text);
        s.Write(bytes_);
        return *this;
    }
    const uint8_t* Data() const { return bytes_.GetData(); }
    uint32_t Length() const { return bytes_.GetLength(); }

  private:
    // Each answer is built by chained Int8, Int32 and Text calls into this buffer, then sent whole
    // through SendMessageBytes.
    ZcomMemoryStream bytes_{64};
};

void FormatIdForLog(uint32_t id, ZcomString& out) { ZcomFormatId(id, out); }

}  // namespace

// reply_timeout is in seconds and is kept in ms for WaitForReply; zero or a negative value gives
// -1, which waits without limit.
ZcomConnection::ZcomConnection(ZcomKernelInternal* kernel, int32_t connect_wait, int32_t send_wait,
                               int32_t reply_timeout)
    : kernel_(kernel),
      socket_(kWriteBuffer, connect_wait, send_wait, 0),
      reply_wait_(reply_timeout > 0 ? reply_timeout * 1000 : -1),
      reply_timeout_(reply_timeout) {}

// Busy-waits in 20 ms steps until the reader ends, so no reader can still touch pending_ when its
// handlers are deleted.
ZcomConnection::~ZcomConnection() {
    // Owners drop the connection only after its reader has ended.
    while (IsRunning()) ZcomSleep(20);
    for (auto& entry : pending_) delete entry.second;
}

void ZcomConnection::NameFromSocket() {
    ZcomFormatAddress(socket_.GetRemoteAddress(), socket_.GetRemotePort(), name_);
}

void ZcomConnection::Stop() {
    stopping_ = true;
    // Shutting the socket down lets a reader blocked in a read return and see stopping_.
    socket_.Shutdown();
    // A message waiting for the frame budget gives up at once.
    kernel_->WakeBudgetWaiters();
}

void ZcomConnection::SetSendWait(int32_t s) { socket_.SetSendWait(s); }

void ZcomConnection::SetReplyTimeout(int32_t s) {
    reply_timeout_ = s;
    reply_wait_ = s > 0 ? s * 1000 : -1;
}

bool ZcomConnection::Send(const void* data, uint32_t n) {
    // After one failed send, every later send on this connection fails without touching the
    // socket.
    if (stopping_ || send_failed_) return false;
    if (socket_.SendAll(data, n)) return true;
    // The reader then ends the connection as broken, which removes it from
    // the kernel; writers still queued for the send lock fail at once.
    send_failed_ = true;
    CloseSocket();
    return false;
}

bool ZcomConnection::SendMessageBytes(const void* data, uint32_t n) {
    LockSend();
    bool ok = Send(data, n);
    UnlockSend();
    return ok;
}

bool ZcomConnection::SendHello() {
    Message m;
    // Sent as code, hello id 0, this side's protocol level and the banner that ServeHello
    // compares.
    m.Int8(ZCOM_MSG_HELLO).Int32(0).Int32(kZcomProtocolLevel).Text(kZcomBanner);
    return SendMessageBytes(m.Data(), m.Length());
}

void ZcomConnection::GiveHandle(uint32_t handle) {
    ZcomMutexHolder hold(mutex_);
    given_.insert(handle);
}

// ReadPointer relies on this set: only handles given to this connection resolve through it.
bool ZcomConnection::WasGiven(uint32_t handle) const {
    ZcomMutexHolder hold(mutex_);
    return given_.count(handle) != 0;
}

uint32_t ZcomConnection::NewPendingCall(ZcomComSend* stream, ZcomLock* reply_lock) {
    ZcomMutexHolder hold(mutex_);
    uint32_t id = next_call_id_;
    // Ids skip 0 and any cookie still pending, and wrap from 0xFFFFFFFF to 1. Example: with
    // next_call_id_ = 0xFFFFFFFF and 1 pending, the new id is 2.
    do {
        id = id == 0xFFFFFFFFu ? 1 : id + 1;
    } while (pending_.count(id) != 0);
    next_call_id_ = id;
    // With a reply lock the reply is signalled through that lock; without one, an event handler is
    // created that WaitForReply can block on.
    CZcomLockHandler* handler =
        reply_lock != nullptr
            ? static_cast<CZcomLockHandler*>(new CZcomLockLockHandler(stream, id, reply_lock))
            : new CZcomLockEventHandler(stream, id);
    pending_[id] = handler;
    return id;
}

int32_t ZcomConnection::WaitForReply(uint32_t cookie) {
    CZcomLockEventHandler* handler = nullptr;
    {
        ZcomMutexHolder hold(mutex_);
        auto it = pending_.find(cookie);
        // Only an event handler can be waited for; a lock handler or an unknown cookie makes
        // WaitForReply return 0 at once.
        if (it != pending_.end()) handler = dynamic_cast<CZcomLockEventHandler*>(it->second);
    }
    if (handler == nullptr) return 0;
    int32_t wait = reply_wait_;
    handler->Wait(wait < 0 ? ZCOM_INFINITE : uint32_t(wait));
    ZcomMutexHolder hold(mutex_);
    // A reply delivered just as the wait timed out still counts: its
    // results are waiting (and the receive lock is held) for this caller.
    int32_t result = handler->Finished() ? handler->Result() : CZcomLockEventHandler::kTimedOut;
    // The waiter erases and deletes its own handler, so the reader never sees it again after this
    // point.
    pending_.erase(cookie);
    delete handler;
    return result;
}

void ZcomConnection::RemovePendingCall(uint32_t cookie) {
    ZcomMutexHolder hold(mutex_);
    auto it = pending_.find(cookie);
    if (it == pending_.end()) return;
    delete it->second;
    pending_.erase(it);
}

void ZcomConnection::Serve(Work work) {
    bool start = false, overflow = false;
    {
        std::lock_guard<std::mutex> hold(work_mutex_);
        if (!stopping_ && !send_failed_) {
            // At most kMaxRunningWork tasks run for a connection at a time; beyond that, up to
            // kMaxQueuedWork wait for a running task to take them.
            if (running_work_ < kMaxRunningWork) {
                ++running_work_;
                start = true;
            } else if (queued_work_.size() < kMaxQueuedWork) {
                queued_work_.push_back(std::move(work));
                return;
            } else {
                // A full queue breaks the connection: the socket is closed and this work runs at
                // once with false.
                overflow = true;
            }
        }
    }
    if (start) {
        kernel_->RunTask([self = shared_from_this(), work = std::move(work)]() mutable {
            self->RunServed(std::move(work));
        });
        return;
    }
    if (overflow) {
        ZcomLog::Write("Too many calls waiting on %s", static_cast<const char*>(name_));
        // The reader then ends the connection as broken.
        send_failed_ = true;
        CloseSocket();
    }
    // Work that is not started, because the connection is stopping, has failed or has overflowed,
    // still runs once, with false, on the caller's thread.
    work(false);
}

void ZcomConnection::RunServed(Work work) {
    for (;;) {
        // A task drains the queue before it ends, and each piece of work learns whether the
        // connection is still live.
        work(!stopping_ && !send_failed_);
        // The finished work is dropped before work_mutex_ is taken, so whatever it captured is
        // released outside the lock.
        work = nullptr;
        std::lock_guard<std::mutex> hold(work_mutex_);
        if (queued_work_.empty()) {
            --running_work_;
            return;
        }
        work = std::move(queued_work_.front());
        queued_work_.pop_front();
    }
}

void ZcomConnection::DropQueuedWork() {
    std::deque<Work> dropped;
    {
        std::lock_guard<std::mutex> hold(work_mutex_);
        // Dropped work runs after the lock is released, because work that calls Serve or
        // ServedWork would block on the non-recursive mutex.
        dropped.swap(queued_work_);
    }
    for (Work& work : dropped) work(false);
}

size_t ZcomConnection::ServedWork() const {
    std::lock_guard<std::mutex> hold(work_mutex_);
    return size_t(running_work_) + queued_work_.size();
}

namespace {

// Adds n to a count unless that would pass the limit.
bool TakeWithin(std::atomic<uint64_t>& count, uint64_t n, uint64_t limit) {
    uint64_t held = count.load();
    do {
        // The test is written as n > limit - held so that held + n cannot overflow. Example: with
        // limit 100 and held 90, n = 20 is refused and n = 10 reaches 100.
        if (held > limit || n > limit - held) return false;
    } while (!count.compare_exchange_weak(held, held + n));
    return true;
}

}  // namespace

bool ZcomConnection::TakeReserve(uint64_t n) {
    // Each connection's reserve is capped at kZcomSmallMessageBytes, and the kernel's total
    // follows every change.
    if (!TakeWithin(reserve_held_, n, kZcomSmallMessageBytes)) return false;
    kernel_->CountReserveBytes(int64_t(n));
    return true;
}

void ZcomConnection::GiveReserve(uint64_t n) {
    reserve_held_ -= n;
    kernel_->CountReserveBytes(-int64_t(n));
}

bool ZcomConnection::TakeBudget(uint64_t n, uint64_t need) {
    if (!TakeWithin(budget_held_, n, kZcomMaxFrameBytes)) return false;
    if (kernel_->TakeFrameBytes(n, *this, need)) return true;
    // The kernel refused, so the connection's share taken just above is rolled back and the two
    // counts stay equal.
    budget_held_ -= n;
    return false;
}

void ZcomConnection::GiveBudget(uint64_t n) {
    budget_held_ -= n;
    kernel_->GiveFrameBytes(n);
}

// The connection's count and the kernel's are given back separately: FinishBudget lowers only this
// connection's share, and GiveFinishedBudget later returns the bytes to the kernel.
void ZcomConnection::FinishBudget(uint64_t n) { budget_held_ -= n; }

void ZcomConnection::GiveFinishedBudget(uint64_t n) { kernel_->GiveFrameBytes(n); }

int64_t ZcomConnection::NowMs() {
    using namespace std::chrono;
    // A steady clock, so the message timings are unaffected by changes to the wall clock.
    return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

void ZcomConnection::MarkAccepted() {
    accepted_at_ms_ = NowMs();
    message_open_ = true;
    holds_place_ = true;
    accepted_ = true;
}

void ZcomConnection::BeginMessage() {
    message_open_ = true;
    budget_look_ms_ = 0;
    // Starts the socket's stall and least-rate watch for the new message, using the kernel's
    // limits.
    socket_.BeginMessage(kernel_->StallMs(), kernel_->MinBytesPerSecond());
}

void ZcomConnection::MessageCompleted() {
    last_completed_ms_ = NowMs();
    completed_ = true;
    message_open_ = false;
}

void ZcomConnection::Run() {
    if (ZcomLog::IsOn()) {
        ZcomString local;
        ZcomFormatAddress(socket_.GetLocalAddress(), socket_.GetLocalPort(), local);
        ZcomLog::Write("Connection from %s (local) to %s (remote) created", static_cast<const char*>(local),
                       static_cast<const char*>(name_));
    }
    ZcomString local_name;
    ZcomFormatAddress(socket_.GetLocalAddress(), socket_.GetLocalPort(), local_name);
    bool broken = false;
    // A message's time counts from its code byte, except that an accepted
    // peer's first message counts from the accept.
    bool awaiting_first = accepted_;
    // The first message of an accepted peer is timed from the accept, so its timing begins before
    // the first code byte is read.
    if (awaiting_first) BeginMessage();
    bool received_code = false;
    while (!stopping_) {
        // The lock is taken before each code byte and stays held until the message is consumed, by
        // a Dispatch branch or by the call that reads the rest.
        receive_lock_.Lock();
        // The receive lock comes back once the previous message has been
        // consumed, by this thread or by the call that read its arguments.
        if (received_code) MessageCompleted();
        // Between messages a peer may stay silent as long as it likes; once
        // a message has begun, its bytes must keep coming, at the least rate.
        socket_.SetReceiveWait(0);
        socket_.SetProgressWait(0);
        // Ends the previous message's timing; the first message is skipped because its timing is
        // the one started at the accept.
        if (!awaiting_first) socket_.EndMessage();
        uint8_t code = 0;
        if (!socket_.Read(&code, 1)) {
            receive_lock_.Unlock();
            ZcomLog::Write("Read error on %s", static_cast<const char*>(name_));
            broken = true;
            break;
        }
        if (!awaiting_first) BeginMessage();
        awaiting_first = false;
        received_code = true;
        socket_.SetReceiveWait(reply_timeout_);
        socket_.SetProgressWait(int32_t(kernel_->StallMs()));
        // A false result from Dispatch means the stream is out of step or the message was refused,
        // so the connection ends as broken.
        if (!Dispatch(code)) {
            broken = true;
            break;
        }
    }
    // When a Stop came from elsewhere, the reader only cleans up; it reports the end itself only
    // when it found the break.
    if (broken && !stopping_) {
        Stop();
        ZcomLog::Write("Broken connection from %s to %s", static_cast<const char*>(local_name),
                       static_cast<const char*>(name_));
        kernel_->ConnectionEnded(this);
    }
    {
        ZcomMutexHolder hold(mutex_);
        // Every caller still waiting for a reply on this connection is failed, so no waiter blocks
        // on a reader that has ended.
        for (auto& entry : pending_) entry.second->Fail();
    }
    // Nothing queued runs on an ended connection; what it holds goes now.
    DropQueuedWork();
    ZcomLog::Write("Connection from %s to %s closed", static_cast<const char*>(local_name),
                   static_cast<const char*>(name_));
    // Called last, after pending calls have failed and queued work has been dropped.
    kernel_->ReaderEnded(*this);
}

bool ZcomConnection::Dispatch(uint8_t code) {
    switch (code) {
        case ZCOM_MSG_CONNECT:
            return ServeConnect();
        case ZCOM_MSG_CONNECT_REPLY:
        case ZCOM_MSG_REPLY:
            return TakeRawReply(code);
        case ZCOM_MSG_INVOKE:
            // The served call reads the rest straight from the socket and
            // lets the receive lock go once it has its arguments.
            kernel_->StartRawCall(shared_from_this());
            return true;
        case ZCOM_MSG_CLOSE:
            // stopping_ is now set, so the loop in Run ends after this message.
            Stop();
            kernel_->ConnectionEnded(this);
            receive_lock_.Unlock();
            return true;
        case ZCOM_MSG_HELLO:
            return ServeHello();
        case ZCOM_MSG_HELLO_REPLY: {
            int32_t ignored = 0, level = 0;
            // The first int32 of the hello reply is read only to keep the stream in step.
            bool ok = socket_.ReadInt32(ignored) && socket_.ReadInt32(level);
            receive_lock_.Unlock();
            if (ok) peer_level_ = level;
            return ok;
        }
        case ZCOM_MSG_INVOKE_FRAMED: {
            ZcomComRecv* stream = new ZcomComRecv(shared_from_this(), true);
            // The stream is registered with the kernel before its frame is read, so a failed read
            // must dispose of it through the kernel.
            kernel_->AddReceiveStream(stream);
            bool ok = stream->ReadMessage();
            receive_lock_.Unlock();
            if (!ok) {
                kernel_->DisposeReceiveStream(stream);
                return false;
            }
            kernel_->StartFramedCall(stream);
            return true;
        }
        case ZCOM_MSG_REPLY_FRAMED:
            return TakeFramedReply();
        case ZCOM_MSG_ASK_HELLO: {
            receive_lock_.Unlock();
            SendHello();
            return true;
        }
        // The peer gives back a handle; the release reaches the kernel only when the whole int32
        // was read.
        case ZCOM_MSG_RELEASE: {
            int32_t handle = 0;
            bool ok = socket_.ReadInt32(handle);
            receive_lock_.Unlock();
            if (ok) kernel_->ReleaseHandle(*this, uint32_t(handle));
            return ok;
        }
        case ZCOM_MSG_NOP:
            receive_lock_.Unlock();
            return true;
        case ZCOM_MSG_PUBLISH: {
            ZcomMemoryStream* payload = new ZcomMemoryStream(64);
            // The hold is shared because the publication and its budget pass together to the
            // kernel's task.
            auto hold = std::make_shared<ZcomFrameHold>(*this);
            bool ok = ReadPayload(*payload, *hold, kZcomPublicationHeadBytes);
            receive_lock_.Unlock();
            if (!ok) {
                delete payload;
                ZcomLog::Write("Socket error on %s)", static_cast<const char*>(name_));
                return false;
            }
            kernel_->StartPublish(shared_from_this(), payload, std::move(hold));
            return true;
        }
        default:
            receive_lock_.Unlock();
            ZcomLog::Write("Bad function code from %s (Code %d)", static_cast<const char*>(name_), int(code));
            return false;
    }
}

bool ZcomConnection::ReadPayload(ZcomMemoryStream& into, ZcomFrameHold& hold, uint32_t least) {
    return ReadFrame(socket_, into, hold, least);
}

bool ZcomConnection::ReadFrame(ZcomStream& source, ZcomMemoryStream& into, ZcomFrameHold& hold,
                               uint32_t least) {
    int32_t length = 0;
    if (!source.ReadInt32(length)) return false;
    // A negative length, one above kZcomMaxFrameBytes or one below the required head size ends the
    // connection.
    if (length < 0 || uint32_t(length) > kZcomMaxFrameBytes || uint32_t(length) < least) {
        ZcomLog::Write("Frame of %ld bytes refused on %s", long(length), static_cast<const char*>(name_));
        return false;
    }
    const uint32_t total = uint32_t(length);
    // Whoever weighs this message's progress knows what it still owes.
    socket_.ExpectBytes(total);
    hold.Announce(total);
    into.Clear();
    uint32_t done = 0;
    while (done < total) {
        // The buffer grows by doubling, from kZcomReadChunkBytes up to the frame length, so a peer
        // that announces a large frame gets memory only as its bytes arrive. Example: a total of 5
        // chunks is read to 1, 2, 4 and then 5 chunks.
        uint32_t target = std::min(total, std::max(kZcomReadChunkBytes, done * 2));
        // Budget is held before the buffer grows, so memory is never taken beyond what is held.
        if (!hold.HoldTotal(target)) {
            ZcomLog::Write("Frame budget spent; closing %s", static_cast<const char*>(name_));
            return false;
        }
        // One byte more than the frame: a length must stay below the
        // capacity.
        if (!into.Reserve(target + 1)) return false;
        if (!source.Read(into.GetData() + done, target - done)) return false;
        done = target;
    }
    return into.SetLength(total);
}

bool ZcomConnection::ServeConnect() {
    int32_t interface_id = 0, class_id = 0, cookie = 0;
    bool ok = socket_.ReadInt32(interface_id) && socket_.ReadInt32(class_id) && socket_.ReadInt32(cookie);
    receive_lock_.Unlock();
    if (!ok) return false;
    // class_out is passed in and out: the kernel may replace the class id the peer asked for, and
    // the reply carries the result.
    uint32_t class_out = uint32_t(class_id);
    uint32_t handle = kernel_->ServeConnect(*this, uint32_t(interface_id), class_out);
    // Always raw and unframed, whatever the peer level.
    Message m;
    m.Int8(ZCOM_MSG_CONNECT_REPLY).Int32(cookie).Int32(int32_t(handle)).Int32(int32_t(class_out));
    SendMessageBytes(m.Data(), m.Length());
    if (ZcomLog::IsOn()) {
        ZcomString iface, klass;
        FormatIdForLog(uint32_t(interface_id), iface);
        FormatIdForLog(class_out, klass);
        // A star marks a connect where the handle, the interface or the class came out as zero.
        bool star = handle == 0 || interface_id == 0 || class_out == 0;
        ZcomLog::Write("%sObject 0x%x (interface %s, class %s) connected from %s", star ? "* " : "", handle,
                       static_cast<const char*>(iface), static_cast<const char*>(klass),
                       static_cast<const char*>(name_));
    }
    return true;
}

bool ZcomConnection::TakeRawReply(uint8_t code) {
    int32_t cookie = 0;
    if (!socket_.ReadInt32(cookie)) {
        ZcomLog::Write("Socket error on %s)", static_cast<const char*>(name_));
        receive_lock_.Unlock();
        return false;
    }
    ZcomMutexHolder hold(mutex_);
    auto it = pending_.find(uint32_t(cookie));
    // A reply for an unknown cookie, or for a call already finished, leaves unread bytes on the
    // socket, so the connection is ended.
    if (it == pending_.end() || it->second->Finished()) {
        ZcomLog::Write("Unknown lock ID %s.%d)", static_cast<const char*>(name_), cookie);
        receive_lock_.Unlock();
        return false;
    }
    // The caller reads the rest from the socket and then ends the read,
    // which lets the receive lock go.
    Deliver(it->second, nullptr);
    return true;
}

bool ZcomConnection::TakeFramedReply() {
    int32_t cookie = 0;
    if (!socket_.ReadInt32(cookie)) {
        ZcomLog::Write("Socket error on %s)", static_cast<const char*>(name_));
        receive_lock_.Unlock();
        return false;
    }
    ZcomMemoryStream payload(2048);
    // The reply is handed to its caller below; its budget goes back then.
    ZcomFrameHold frame_hold(*this);
    // The payload is read before the cookie is looked up, so a refused reply is still taken from
    // the socket in full.
    bool read = ReadPayload(payload, frame_hold, 0);
    receive_lock_.Unlock();
    if (!read) {
        ZcomLog::Write("Socket error on %s)", static_cast<const char*>(name_));
        return false;
    }
    ZcomMutexHolder hold(mutex_);
    auto it = pending_.find(uint32_t(cookie));
    if (it == pending_.end() || it->second->Finished()) {
        ZcomLog::Write("Unknown lock ID %s.%d)", static_cast<const char*>(name_), cookie);
        return false;
    }
    // A new stream takes the payload by Swap, so the stack buffer is left empty when the function
    // returns.
    auto framed = std::make_unique<ZcomMemoryStream>(2048);
    framed->Swap(payload);
    Deliver(it->second, std::move(framed));
    return true;
}

void ZcomConnection::Deliver(CZcomLockHandler* handler, std::unique_ptr<ZcomMemoryStream> framed) {
    // A reply can arrive before its sender has finished Flush. It is then stashed, and MarkSent
    // completes it, which for a raw reply also keeps the receive lock held until then.
    if (!handler->Sent()) {
        handler->Stash(std::move(framed));
        return;
    }
    Complete(handler, std::move(framed));
}

void ZcomConnection::Complete(CZcomLockHandler* handler, std::unique_ptr<ZcomMemoryStream> framed) {
    if (!framed) {
        // For a raw reply the caller's stream reads the rest straight from the socket and takes
        // over the receive lock, which it gives back when it ends the read.
        handler->Stream()->ReadFromSocket(true);
        handler->Signal();
    } else if (handler->Stream()->TakeReply(*framed)) {
        handler->Signal();
    } else {
        handler->Fail();
        ZcomLog::Write("Read or decode error %s.%d)", static_cast<const char*>(name_), int(handler->Id()));
    }
}

void ZcomConnection::MarkSent(uint32_t cookie) {
    ZcomMutexHolder hold(mutex_);
    auto it = pending_.find(cookie);
    if (it == pending_.end()) return;
    it->second->MarkSent();
    // Completes a reply that arrived before the send finished, unless the call has already failed
    // or been completed.
    if (it->second->Stashed() && !it->second->Finished()) Complete(it->second, it->second->TakeStash());
}

bool ZcomConnection::ServeHello() {
    int32_t hello_id = 0, level = 0;
    ZcomString banner;
    bool ok = socket_.ReadInt32(hello_id) && socket_.ReadInt32(level);
    if (ok) {
        // The peer's level is recorded before the banner is checked, and is kept even when the
        // banner does not match.
        peer_level_ = level;
        ok = banner.Read(socket_) && socket_.IsOk();
    }
    receive_lock_.Unlock();
    // A bad read or a banner other than kZcomBanner ends the connection without any answer.
    if (!ok || !(banner == kZcomBanner)) return false;
    Message m;
    // The reply echoes the peer's hello id and states this side's protocol level.
    m.Int8(ZCOM_MSG_HELLO_REPLY).Int32(hello_id).Int32(kZcomProtocolLevel);
    SendMessageBytes(m.Data(), m.Length());
    return true;
}
