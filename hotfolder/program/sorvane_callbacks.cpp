/*
 * Turns worker-thread reports into calls queued onto the dialog's thread. Post and Detach share
 * one mutex, so each call is either queued before Detach or dropped.
 */
#include "hotfolder/program/sorvane_callbacks.h"

#include <QMetaObject>
#include <QObject>

#include "hotfolder/zirida_external.h"

void CDialogRelay::Post(std::function<void()> call) {
    std::lock_guard<std::mutex> guard(mutex_);
    if (target_ == nullptr) return;
    QMetaObject::invokeMethod(target_, std::move(call), Qt::QueuedConnection);
}

void CDialogRelay::Detach() {
    std::lock_guard<std::mutex> guard(mutex_);
    target_ = nullptr;
}

void CSorvaneCallback::OnEvent(int32_t code, std::string text, CExecJob* job) {
    if (code == 4) return;
    auto event = std::make_shared<ExecutorEvent>();
    event->code = static_cast<uint32_t>(code);
    event->job = job;
    if (job != nullptr) {
        event->text = text + " " + job->GetName();
        if (auto* external = dynamic_cast<CZiridaExternal*>(job))
            event->imageCount = external->GetImageCount();
    } else {
        event->text = std::move(text);
    }
    // Copied, so the queued call does not use this listener.
    ExecutorEventHandler handler = handler_;
    relay_->Post([handler, event]() { handler(event); });
}

void CStopCallback::OnEvent(int32_t, std::string, CExecJob*) {
    // Set before posting, because the dialog's destructor waits on this flag after Detach, when
    // the posted handler is dropped.
    relay_->MarkExecutorEnded();
    relay_->Post(handler_);
}
