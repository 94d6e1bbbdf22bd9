// CFilterSender: one filter at a time, on a thread and a connection of its
// own.
#include "filter_sender.h"

#include <algorithm>
#include <chrono>
#include <system_error>

#include "zcom_older/zcom_older_kernel.h"

using quillwatch::ITraceProducer;
using zcom_older::ReplyClock;
using zcom_older::ZcomCallEnd;

CFilterSender::CFilterSender(zcom_older::ZcomKernel* kernel, Report report)
    : proxy_(kernel), report_(std::move(report)) {
    proxy_.UseOwnConnection();
}

CFilterSender::~CFilterSender() { Stop(); }

void CFilterSender::SetLocation(const std::string& location) {
    std::lock_guard<std::mutex> hold(mutex_);
    location_ = location;
}

bool CFilterSender::Begin(const ZcomContainer& filter, ReplyClock::time_point end) {
    auto copy = std::make_unique<ZcomContainer>();
    copy->Assign(filter);
    std::lock_guard<std::mutex> hold(mutex_);
    if (busy_ || stop_) return false;
    if (!thread_.joinable()) {
        try {
            thread_ = std::thread([this] { Loop(); });
        } catch (const std::system_error&) {
            return false;
        }
    }
    filter_ = std::move(copy);
    end_ = end;
    busy_ = true;
    outcome_ = Outcome::kUnderWay;
    changed_.notify_all();
    return true;
}

CFilterSender::Outcome CFilterSender::Take() {
    std::lock_guard<std::mutex> hold(mutex_);
    const Outcome outcome = outcome_;
    if (outcome != Outcome::kUnderWay) outcome_ = Outcome::kNone;
    return outcome;
}

CFilterSender::Outcome CFilterSender::Wait(ReplyClock::time_point until) {
    {
        std::unique_lock<std::mutex> hold(mutex_);
        if (until == ReplyClock::time_point::max()) {
            changed_.wait(hold, [this] { return !busy_; });
        } else {
            changed_.wait_until(hold, until, [this] { return !busy_; });
        }
    }
    return Take();
}

void CFilterSender::Abandon() {
    std::unique_lock<std::mutex> hold(mutex_);
    if (!busy_) return;
    abandon_ = true;
    // Ends a call under way; a send that has not dialled yet sees the flag.
    // A connection being dialled is known only once its connect has gone
    // through, so it is looked for again until the send has ended.
    do {
        hold.unlock();
        proxy_.EndOwnConnection(true);
        hold.lock();
    } while (!changed_.wait_for(hold, std::chrono::milliseconds(50), [this] { return !busy_; }));
    abandon_ = false;
}

void CFilterSender::Stop() {
    {
        std::lock_guard<std::mutex> hold(mutex_);
        stop_ = true;
    }
    changed_.notify_all();
    Abandon();
    if (thread_.joinable()) thread_.join();
    std::lock_guard<std::mutex> hold(mutex_);
    stop_ = false;
}

bool CFilterSender::Abandoned() {
    std::lock_guard<std::mutex> hold(mutex_);
    return abandon_ || stop_;
}

void CFilterSender::Loop() {
    std::unique_lock<std::mutex> hold(mutex_);
    for (;;) {
        changed_.wait(hold, [this] { return stop_ || filter_ != nullptr; });
        if (stop_ && filter_ == nullptr) return;
        std::unique_ptr<ZcomContainer> filter = std::move(filter_);
        const ReplyClock::time_point end = end_;
        hold.unlock();
        const Outcome outcome = Send(*filter, end);
        filter.reset();
        hold.lock();
        outcome_ = outcome;
        busy_ = false;
        changed_.notify_all();
    }
}

bool CFilterSender::Dial(const std::string& location) {
    if (!proxy_.Connect(location.c_str(), 0)) return false;
    if (!Abandoned()) return true;
    // Abandoned while the dial went on, perhaps before its connection was
    // known.
    proxy_.EndOwnConnection(true);
    return false;
}

CFilterSender::Outcome CFilterSender::Send(const ZcomContainer& filter, ReplyClock::time_point end) {
    std::string location;
    {
        std::lock_guard<std::mutex> hold(mutex_);
        location = location_;
    }
    if (Abandoned()) return Outcome::kNotTaken;
    if (!Dial(location)) {
        if (after_refusal_ && !Abandoned()) report_(kDownText);
        return Outcome::kNotTaken;
    }
    const auto reply_wait = std::chrono::seconds(proxy_.GetKernel()->ReplyWaitSeconds());
    proxy_.ResetError();
    proxy_.SetCallsEndBy(std::min(ReplyClock::now() + reply_wait, end));
    proxy_.Call(ITraceProducer::kSetFilter, &filter, nullptr);
    proxy_.SetCallsEndBy(ReplyClock::time_point::max());
    if (proxy_.IsOk()) {
        proxy_.EndOwnConnection(false);
        after_refusal_ = false;
        return Outcome::kTaken;
    }
    // A call that failed has left its connection closed; one not answered
    // in time, with a reset.
    proxy_.EndOwnConnection(true);
    if (Abandoned()) return Outcome::kNotTaken;
    after_refusal_ = true;
    if (proxy_.LastCallEnd() == ZcomCallEnd::kNoReplyInTime) {
        report_(kBusyText);
        return Outcome::kNotTaken;
    }
    // The producer ended the connection, or it broke: whether the producer
    // is up shows in whether it answers a new one.
    if (Dial(location)) {
        proxy_.EndOwnConnection(false);
        report_(kRefusedText);
    } else if (!Abandoned()) {
        report_(kDownText);
    }
    return Outcome::kNotTaken;
}
