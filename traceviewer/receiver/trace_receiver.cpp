// CTraceReceiver: reconnecting, polling and dispatching trace records.
#include "trace_receiver.h"

#include <system_error>

#include "zcom_older/zcom_older_kernel.h"

using quillwatch::ITraceProducer;

CTraceReceiver::CTraceReceiver(zcom_older::ZcomKernel* kernel)
    : proxy_(kernel), filter_sender_(kernel, [this](const std::string& text) { QueueLocal(text); }) {}

CTraceReceiver::~CTraceReceiver() { Stop(); }

CTraceReceiver::CallRound::CallRound(CTraceReceiver& receiver, std::chrono::milliseconds budget)
    : receiver_(receiver) {
    // Sets the shared deadline: SendFilter reads round_end_, and the proxy ends its own calls by
    // the same time.
    receiver_.round_end_ = zcom_older::ReplyClock::now() + budget;
    receiver_.proxy_.SetCallsEndBy(receiver_.round_end_);
}

CTraceReceiver::CallRound::~CallRound() {
    // Back to max, meaning no round; later calls fall back to the plain reply wait.
    receiver_.round_end_ = zcom_older::ReplyClock::time_point::max();
    receiver_.proxy_.SetCallsEndBy(zcom_older::ReplyClock::time_point::max());
}

std::chrono::milliseconds CTraceReceiver::ReplyWait() const {
    // The kernel gives whole seconds; 5 becomes 5000 ms.
    return std::chrono::seconds(proxy_.GetKernel()->ReplyWaitSeconds());
}

bool CTraceReceiver::Start(const std::string& address, const std::string& port) {
    if (thread_.joinable()) return false;
    // Clears a stop event left set by an earlier Stop; otherwise the new loop would end at once.
    stop_.Reset();
    address_ = address;
    port_ = port;
    // Only sends begun after this use the new location.
    filter_sender_.SetLocation(address + ":" + port);
    try {
        thread_ = std::thread([this] { ReconnectLoop(); });
    } catch (const std::system_error&) {
        return false;
    }
    return true;
}

bool CTraceReceiver::Stop() {
    const bool ran = thread_.joinable();
    if (ran) {
        stop_.Set();
        thread_.join();
    }
    // Runs even when no thread ran, so a filter under way and any open files are always ended.
    filter_sender_.Abandon();
    files_.CloseAll();
    return ran;
}

void CTraceReceiver::ReconnectLoop() {
    const std::string location = address_ + ":" + port_;
    // The first connection after Start is a connection; later ones
    // follow a lost one.
    bool connected_before = false;
    // Wait(0) only checks the stop event; the 200 ms pause comes from the Wait below.
    while (!stop_.Wait(0)) {
        if (connected_ == 0) {
            // Posts "disconnected" before each attempt, so the frame shows the retry.
            if (frame_ != nullptr) frame_->PostConnectionState(1);
            if (proxy_.Connect(location.c_str(), 0)) {
                // Set before connected_, so the first reply after every connect sets the clock
                // base again.
                first_reply_ = 1;
                connected_ = 1;
                if (frame_ != nullptr) frame_->PostConnectionState(0);
                QueueLocal(connected_before ? "Reconnected to TraceProducer" : "Connected to TraceProducer");
                connected_before = true;
            }
        }
        if (stop_.Wait(kReconnectPeriodMs)) break;
    }
    // Leaves the receiver disconnected after Stop, so Poll and the filter calls refuse until the
    // next connection.
    connected_ = 0;
}

void CTraceReceiver::QueueLocal(const std::string& text) {
    std::lock_guard<std::mutex> hold(pending_mutex_);
    // The entry's time is the moment it is queued, not the moment it is delivered.
    pending_.push_back(CTraceEntry::Local(text, kLocalColor));
}

void CTraceReceiver::DeliverPending() {
    std::vector<CTraceEntry> entries;
    {
        std::lock_guard<std::mutex> hold(pending_mutex_);
        // Swapping under the lock lets Deliver run without holding it, while other threads keep
        // queueing.
        entries.swap(pending_);
    }
    for (const CTraceEntry& entry : entries) Deliver(entry);
}

void CTraceReceiver::Deliver(const CTraceEntry& entry) {
    // The file output is fed before the window output; a disabled or unset output is skipped.
    if (file_output_enabled_ && file_output_ != nullptr) file_output_->AddEntry(entry);
    if (window_output_enabled_ && window_output_ != nullptr) window_output_->AddEntry(entry);
}

bool CTraceReceiver::Judge() {
    last_call_worked_ = proxy_.IsOk();
    if (last_call_worked_) return true;
    // Delivered at once, on the calling thread. Clearing connected_ makes the reconnect thread try
    // again within one period.
    Deliver(CTraceEntry::Local("Connection to TraceProducer down", kLocalColor));
    connected_ = 0;
    return false;
}

bool CTraceReceiver::Poll() {
    DeliverPending();
    // The frame is refreshed once, on the first Poll after construction.
    if (refresh_frame_ && frame_ != nullptr) {
        frame_->SetConnectionState(connected_ != 0 ? 0 : 1);
        frame_->SetAddress(address_, port_);
        refresh_frame_ = false;
    }
    if (connected_ == 0) return false;
    ZcomContainer reply;
    // Reset so that Judge sees only this call's result.
    proxy_.ResetError();
    proxy_.Call(ITraceProducer::kGetTraceData, nullptr, &reply);
    if (!Judge()) return false;
    Dispatch(reply);
    return true;
}

bool CTraceReceiver::BeginFilter(const ZcomContainer& filter) {
    // Begins with no deadline of its own; the sender's reply wait still bounds the call.
    return connected_ != 0 && filter_sender_.Begin(filter);
}

bool CTraceReceiver::SendFilter(const ZcomContainer& filter) {
    if (connected_ == 0) return false;
    // Ends any send under way so that this filter replaces it.
    filter_sender_.Abandon();
    if (!filter_sender_.Begin(filter, round_end_)) return false;
    // Outside a CallRound round_end_ is max, so this waits until the send ends.
    return filter_sender_.Wait(round_end_) == FilterOutcome::kTaken;
}

bool CTraceReceiver::RequestFilterInfo(ZcomContainer& out) {
    if (connected_ == 0) return false;
    proxy_.ResetError();
    proxy_.Call(ITraceProducer::kGetFilterInfo, nullptr, &out);
    return Judge();
}

void CTraceReceiver::Dispatch(const ZcomContainer& reply) {
    // The exchange reads and clears the flag in one step. The first reply after a connect decides
    // the format: a top-level "Clock" means flat entries timed against it; without one, entries
    // are nested under "TraceEntry" and carry "Time".
    if (first_reply_.exchange(0) != 0) {
        unsigned int clock = 0;
        if (reply.GetUInt("Clock", clock)) {
            clock_base_ = clock;
            time_base_ = std::time(nullptr);
            nested_ = false;
        } else {
            nested_ = true;
            clock_base_ = 0;
        }
    }
    std::vector<std::string> problems;
    for (const ZcomContainerEntry* child = reply.GetFirstChild(); child != nullptr;
         child = child->GetNext()) {
        // Children that are not containers are ignored.
        if (child->GetType() != ZCOM_TYPE_CONTAINER) continue;
        const auto& item = static_cast<const ZcomContainer&>(*child);
        // A file command is recognised before the nested check, so it is never skipped as an
        // entry. Its problems are delivered right away and cleared for the next child.
        if (item.GetString("File") != nullptr) {
            files_.Run(item, settings_path_, std::time(nullptr), problems);
            for (const std::string& text : problems) Deliver(CTraceEntry::Local(text, kLocalColor));
            problems.clear();
            continue;
        }
        const ZcomContainer* entry = &item;
        if (nested_) {
            const ZcomContainerEntry* inner = item.Find("TraceEntry");
            // A child without a nested entry is skipped.
            if (inner == nullptr || inner->GetType() != ZCOM_TYPE_CONTAINER) continue;
            entry = static_cast<const ZcomContainer*>(inner);
        }
        CTraceEntry record = CTraceEntry::FromContainer(*entry, clock_base_, time_base_);
        // The category's colour from the map replaces the entry's colour; a category not in the
        // map keeps its own.
        if (colors_ != nullptr) {
            auto it = colors_->find(record.category_name);
            if (it != colors_->end()) record.color = it->second;
        }
        Deliver(record);
    }
}
