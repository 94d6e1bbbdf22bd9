// CFilterSender: the viewer's filter on its way to the trace producer. Each
// filter is sent from a thread of its own over a connection of its own, so
// that the receiver's polls go on over theirs, with the filter the producer
// has, while the producer keeps a large filter waiting in its line for room
// among larger calls. A filter not answered within the reply wait is
// abandoned with a reset, which the producer sees at once and so drops the
// filter from its line, and is reported busy. One whose connection the
// producer ended is reported refused once the producer answers a new
// connection, and the producer down when it does not; after a busy or
// refused filter, the next filter's connection that goes unanswered is
// reported down too. Every outcome leaves the filter's connection closed.
#pragma once

#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

#include "trace_producer_proxy.h"
#include "zcom_container.h"
#include "zcom_older/zcom_older_reply.h"

class CFilterSender {
  public:
    enum class Outcome {
        kNone,      // no send begun since the last outcome was taken
        kUnderWay,  // a send goes on
        kTaken,     // the producer answered the filter
        kNotTaken,  // it did not (reported as above), or it was abandoned
    };
    // Texts to show, called on the sending thread.
    using Report = std::function<void(const std::string& text)>;

    static constexpr const char* kBusyText =
        "TraceProducer busy: the filter was not answered in time; it is sent again";
    static constexpr const char* kRefusedText =
        "TraceProducer refused the filter and closed the connection; it is sent again";
    static constexpr const char* kDownText = "Connection to TraceProducer down";

    CFilterSender(zcom_older::ZcomKernel* kernel, Report report);
    // Stops first.
    ~CFilterSender();
    CFilterSender(const CFilterSender&) = delete;
    CFilterSender& operator=(const CFilterSender&) = delete;

    // The producer's "address:port" for the sends begun from now on.
    void SetLocation(const std::string& location);
    // Begins sending a copy of the filter; its call ends by `end` at the
    // latest, and by the reply wait after its request began in any case.
    // False while another send is under way, or when the thread cannot
    // start.
    bool Begin(const ZcomContainer& filter,
               zcom_older::ReplyClock::time_point end = zcom_older::ReplyClock::time_point::max());
    // The outcome of the last send begun; kTaken and kNotTaken are given
    // once, then kNone.
    Outcome Take();
    // As Take, after waiting up to `until` for a send under way to end.
    Outcome Wait(zcom_older::ReplyClock::time_point until);
    // Ends a send under way at once (its connection reset), without a
    // report, and returns when it has ended; its outcome is kNotTaken.
    void Abandon();
    // Abandons a send under way and ends the thread.
    void Stop();

  private:
    void Loop();
    // One send: dial, call, judge, close. Runs on the sending thread.
    Outcome Send(const ZcomContainer& filter, zcom_older::ReplyClock::time_point end);
    // A new connection for the next call; false when none is answered.
    bool Dial(const std::string& location);
    bool Abandoned();

    quillwatch::ITraceProducer proxy_;
    const Report report_;
    // The sending thread's own: a dial that follows a busy or refused
    // filter reports the producer down when it goes unanswered.
    bool after_refusal_ = false;

    std::mutex mutex_;
    std::condition_variable changed_;
    std::string location_;
    std::unique_ptr<ZcomContainer> filter_;  // the send to begin
    zcom_older::ReplyClock::time_point end_{};
    bool busy_ = false;  // a send begun has not ended
    bool abandon_ = false;
    bool stop_ = false;
    Outcome outcome_ = Outcome::kNone;
    std::thread thread_;
};
