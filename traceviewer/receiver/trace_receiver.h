// CTraceReceiver: the viewer's side of the trace protocol. A reconnect
// thread connects the producer proxy whenever the receiver is not
// connected (every 200 ms); the user-interface thread polls the producer
// for pending records, turns each into a CTraceEntry and delivers it to the
// file output and then the window output. Filters go their own way (a
// CFilterSender), so that the polls go on while the producer keeps a
// filter waiting. Entries the reconnect and filter threads make are handed
// over under a lock and delivered on the user-interface thread by the next
// Poll or DeliverPending.
#pragma once

#include <atomic>
#include <chrono>
#include <cstdint>
#include <ctime>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "filter_sender.h"
#include "remote_file_table.h"
#include "trace_output.h"
#include "trace_producer_proxy.h"
#include "zcom_event.h"

// The main frame as the receiver sees it.
class CReceiverFrame {
  public:
    virtual ~CReceiverFrame() = default;
    // Called from the reconnect thread: the frame must hand the state to
    // its own thread (0 connected, 1 disconnected).
    virtual void PostConnectionState(int state) = 0;
    // Called on the user-interface thread.
    virtual void SetConnectionState(int state) = 0;
    virtual void SetAddress(const std::string& address, const std::string& port) = 0;
};

class CTraceReceiver {
  public:
    static constexpr uint32_t kLocalColor = 255;  // red
    static constexpr int kReconnectPeriodMs = 200;
    static constexpr const char* kFilterBusyText = CFilterSender::kBusyText;
    static constexpr const char* kFilterRefusedText = CFilterSender::kRefusedText;
    using FilterOutcome = CFilterSender::Outcome;

    explicit CTraceReceiver(zcom_older::ZcomKernel* kernel = nullptr);
    ~CTraceReceiver();
    CTraceReceiver(const CTraceReceiver&) = delete;
    CTraceReceiver& operator=(const CTraceReceiver&) = delete;

    // Starts the reconnect thread; false when one runs or cannot start.
    bool Start(const std::string& address, const std::string& port);
    // Stops the thread, abandons a filter under way and closes every
    // remote file; false when no thread ran.
    bool Stop();
    // One request for trace data and its dispatch; false when not
    // connected or the call failed.
    bool Poll();
    // Begins sending the filter while connected and no other filter is
    // under way (false otherwise); its outcome comes from TakeFilterOutcome.
    // The polls meanwhile go on with the filter the producer has.
    bool BeginFilter(const ZcomContainer& filter);
    FilterOutcome TakeFilterOutcome() { return filter_sender_.Take(); }
    // Ends a filter under way at once; the producer drops it.
    void AbandonFilter() { filter_sender_.Abandon(); }
    // Sends the filter in place of one under way and waits for the outcome
    // (within a CallRound's budget while one lives): true when the producer
    // took it.
    bool SendFilter(const ZcomContainer& filter);
    bool RequestFilterInfo(ZcomContainer& out);
    // A line of the viewer's own, delivered with the next Poll or
    // DeliverPending.
    void SayLocal(const std::string& text) { QueueLocal(text); }
    // Delivers the entries the reconnect thread made.
    void DeliverPending();
    void Deliver(const CTraceEntry& entry);
    // Dispatch of one reply container (used by Poll).
    void Dispatch(const ZcomContainer& reply);

    void SetMainWindow(CReceiverFrame* frame) { frame_ = frame; }
    void SetColorMap(const std::map<std::string, uint32_t>* colors) { colors_ = colors; }
    void SetSettingsPath(const std::string& path) { settings_path_ = path; }
    void SetFileOutput(CTraceOutput* output) { file_output_ = output; }
    void SetWindowOutput(CTraceOutput* output) { window_output_ = output; }
    void EnableFileOutput(bool on) { file_output_enabled_ = on; }
    void EnableWindowOutput(bool on) { window_output_enabled_ = on; }
    void SetRemoteFilePolicy(const CRemoteFilePolicy& policy) { files_.SetPolicy(policy); }

    // The calls made while a round lives end within its budget together,
    // so that the window thread, which makes them, is held at most that
    // long however the producer paces its replies.
    class CallRound {
      public:
        CallRound(CTraceReceiver& receiver, std::chrono::milliseconds budget);
        ~CallRound();
        CallRound(const CallRound&) = delete;
        CallRound& operator=(const CallRound&) = delete;

      private:
        CTraceReceiver& receiver_;
    };
    // The kernel's reply wait.
    std::chrono::milliseconds ReplyWait() const;

    bool IsConnected() const { return connected_ != 0; }
    // False once a poll or a filter-tree call failed, until one works
    // again.
    bool LastCallWorked() const { return last_call_worked_; }
    uint32_t GetClockBase() const { return clock_base_; }
    std::time_t GetTimeBase() const { return time_base_; }
    bool IsNested() const { return nested_; }
    size_t OpenRemoteFiles() const { return files_.OpenCount(); }

  private:
    void ReconnectLoop();
    // False, with the local entry "Connection to TraceProducer down", when
    // the proxy's last call failed.
    bool Judge();
    void QueueLocal(const std::string& text);

    quillwatch::ITraceProducer proxy_;
    CReceiverFrame* frame_ = nullptr;
    std::atomic<int> connected_{0};
    bool refresh_frame_ = true;
    bool last_call_worked_ = true;
    std::atomic<int> first_reply_{1};
    // The end of the CallRound that lives (max: none).
    zcom_older::ReplyClock::time_point round_end_ = zcom_older::ReplyClock::time_point::max();
    bool nested_ = true;
    uint32_t clock_base_ = 0;
    std::time_t time_base_ = 0;
    ZcomEvent stop_;
    std::thread thread_;
    std::string address_, port_;
    const std::map<std::string, uint32_t>* colors_ = nullptr;
    CRemoteFileTable files_;
    bool window_output_enabled_ = true;
    bool file_output_enabled_ = true;
    CTraceOutput* file_output_ = nullptr;
    CTraceOutput* window_output_ = nullptr;
    std::string settings_path_;
    std::mutex pending_mutex_;
    std::vector<CTraceEntry> pending_;
    // Last: its thread, which reports through QueueLocal, ends first.
    CFilterSender filter_sender_;
};
