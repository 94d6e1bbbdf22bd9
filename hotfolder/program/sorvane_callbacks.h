// How the worker threads of the hot-folder program reach its dialog: every
// report becomes a call queued onto the dialog's thread; no worker thread
// ever waits for the dialog, so the dialog may wait for them (stopping the
// watcher, ending the executor) without a deadlock.
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>

#include "hotfolder/async_execute.h"

class QObject;

// Queues calls onto the thread of a target object. After Detach (done before
// the target is destroyed) calls are dropped; a call queued before is
// dropped with the target's pending events.
class CDialogRelay {
  public:
    explicit CDialogRelay(QObject* target) : target_(target) {}
    void Post(std::function<void()> call);
    void Detach();
    // Set by the executor thread after its loop and its jobs have ended.
    void MarkExecutorEnded() { executorEnded_.store(true); }
    bool ExecutorEnded() const { return executorEnded_.load(); }
    void ClearExecutorEnded() { executorEnded_.store(false); }

  private:
    std::mutex mutex_;
    QObject* target_;
    std::atomic<bool> executorEnded_{false};
};

// An executor event on its way to the dialog; job stays valid until the
// dialog has handled the event (the executor releases finished jobs only
// when told to).
struct ExecutorEvent {
    uint32_t code = 0;
    std::string text;
    int32_t imageCount = 0;
    CExecJob* job = nullptr;
};

using ExecutorEventHandler = std::function<void(const std::shared_ptr<ExecutorEvent>&)>;

// The executor's listener: every event but 4 (idle) goes to the dialog, with
// the job's name appended to the text and the job's image count.
class CSorvaneCallback : public CExecuteCallback {
  public:
    CSorvaneCallback(std::shared_ptr<CDialogRelay> relay, ExecutorEventHandler handler)
        : relay_(std::move(relay)), handler_(std::move(handler)) {}
    void OnEvent(int32_t code, std::string text, CExecJob* job) override;

  private:
    std::shared_ptr<CDialogRelay> relay_;
    ExecutorEventHandler handler_;
};

// Handed to the executor's run; called once when the run has ended.
class CStopCallback : public CExecuteCallback {
  public:
    CStopCallback(std::shared_ptr<CDialogRelay> relay, std::function<void()> handler)
        : relay_(std::move(relay)), handler_(std::move(handler)) {}
    void OnEvent(int32_t code, std::string text, CExecJob* job) override;

  private:
    std::shared_ptr<CDialogRelay> relay_;
    std::function<void()> handler_;
};
