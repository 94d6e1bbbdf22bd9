// Pending calls of a connection: one handler per request that expects a
// reply, found by its cookie when the reply arrives. The lock handler wakes
// a caller that waits on its own reply lock; the event handler wakes
// ZcomObject::SendAndWait, which waits with a time limit.
#pragma once

#include <cstdint>
#include <memory>

#include "zcom_event.h"
#include "zcom_memory_stream.h"

class ZcomComSend;
class ZcomLock;

class CZcomLockHandler {
  public:
    CZcomLockHandler(ZcomComSend* stream, uint32_t id) : stream_(stream), id_(id) {}
    virtual ~CZcomLockHandler() = default;
    CZcomLockHandler(const CZcomLockHandler&) = delete;
    CZcomLockHandler& operator=(const CZcomLockHandler&) = delete;

    // Called under the connection mutex.
    // The reply has arrived (its results are readable from the stream).
    virtual void Signal() = 0;
    // The connection has ended or the reply could not be read.
    virtual void Fail() = 0;

    ZcomComSend* Stream() const { return stream_; }
    uint32_t Id() const { return id_; }
    int32_t Result() const { return result_; }
    bool Finished() const { return finished_; }

    // A reply can arrive before its request has left the sender's hands;
    // it then waits here until the sender is done with the stream.
    bool Sent() const { return sent_; }
    void MarkSent() { sent_ = true; }
    void Stash(std::unique_ptr<ZcomMemoryStream> framed) {
        stashed_ = true;
        stash_ = std::move(framed);
    }
    bool Stashed() const { return stashed_; }
    std::unique_ptr<ZcomMemoryStream> TakeStash() {
        stashed_ = false;
        return std::move(stash_);
    }

  protected:
    // Signal and Fail act once: a call that failed to decode is failed
    // again when its connection ends.
    bool Finish() {
        if (finished_) return false;
        finished_ = true;
        return true;
    }

    ZcomComSend* stream_;
    uint32_t id_;
    int32_t result_ = 0;
    bool finished_ = false;
    bool sent_ = false;
    bool stashed_ = false;
    // The framed reply's results; null for a raw reply (read from the
    // socket).
    std::unique_ptr<ZcomMemoryStream> stash_;
};

class CZcomLockLockHandler : public CZcomLockHandler {
  public:
    CZcomLockLockHandler(ZcomComSend* stream, uint32_t id, ZcomLock* reply_lock)
        : CZcomLockHandler(stream, id), reply_lock_(reply_lock) {}
    void Signal() override;
    // Also records error 1 on the request stream.
    void Fail() override;

  private:
    ZcomLock* reply_lock_;
};

class CZcomLockEventHandler : public CZcomLockHandler {
  public:
    using CZcomLockHandler::CZcomLockHandler;
    void Signal() override;
    // Records no error on the stream: the waiter reports the failure.
    void Fail() override;
    // True when the event was set within ms.
    bool Wait(uint32_t ms) { return event_.Wait(ms); }
    static constexpr int32_t kTimedOut = 2;

  private:
    ZcomEvent event_;
};
