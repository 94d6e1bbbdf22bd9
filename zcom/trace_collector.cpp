// CTraceCollector: handle table, description and filter trees, and the
// record queue of the process's trace channel.
#include "trace_collector.h"

#include <cstring>
#include <utility>
#include <vector>

#include "trace_filter.h"
#include "trace_producer.h"
#include "trace_qvt.h"
#include "zcom_kernel.h"
#include "zcom_thread.h"

namespace {

// Key of a handle in the filter tree: class Net with instance 2 gives "/Net/2".
ZcomString HandlePath(const CTraceQvt* handle) {
    ZcomString path;
    path.Format("/%s/%s", handle->GetClassName(), handle->GetInstanceName());
    return path;
}

// Both names are compared by content, not by pointer.
bool SameNames(const CTraceQvt* a, const char* class_name, const char* instance_name) {
    return std::strcmp(a->GetClassName(), class_name) == 0 &&
           std::strcmp(a->GetInstanceName(), instance_name) == 0;
}

}  // namespace

CTraceCollector::CTraceCollector() : fifo_(new CTraceDataFiFo), descriptions_(new ZcomContainer) {}

CTraceCollector::~CTraceCollector() { Shutdown(); }

CTraceCollector* CTraceCollector::GetInstance() {
    // Never destroyed: handles of static objects may still unregister while
    // the process ends.
    static CTraceCollector* instance = new CTraceCollector;
    return instance;
}

// Sets consumer_seen_ and checks it after each sleep of kWaitStepMs; GetTraceData and SetFilter
// clear it, so a cleared flag means a consumer called. The wait rounds up to whole steps: with ms
// of two and a half steps it sleeps three times before giving up.
bool CTraceCollector::WaitForConsumer(int ms) {
    consumer_seen_.store(true);
    // The flag is tested after every step, also the last, so a viewer that
    // calls in the final 100 ms is not missed.
    for (;;) {
        ZcomSleep(kWaitStepMs);
        if (!consumer_seen_.load()) return true;
        if (ms <= int(kWaitStepMs)) {
            // On timeout the flag is cleared again, leaving it as a consumer's call would.
            consumer_seen_.store(false);
            return false;
        }
        ms -= int(kWaitStepMs);
    }
}

// Callers hold filter_lock_. Gives null when no filter was ever set, and otherwise whatever
// GetContainerEntry puts in `entry`, which starts null; the handle receives this value as is.
const ZcomContainer* CTraceCollector::FilterEntry(const CTraceQvt* handle) const {
    if (filter_tree_ == nullptr) return nullptr;
    ZcomContainer* entry = nullptr;
    filter_tree_->GetContainerEntry(HandlePath(handle), entry);
    return entry;
}

void CTraceCollector::Register(CTraceQvt* handle) {
    {
        ZcomMutexHolder hold(table_lock_);
        // Takes the first free slot; when every slot is taken the handle is not stored, so later
        // filter changes and Shutdown's Detach skip it, though it still gets the current filter
        // below.
        for (int i = 0; i < table_size_; ++i) {
            if (table_[i] == nullptr) {
                table_[i] = handle;
                break;
            }
        }
    }
    // The table lock is already released here, so Register never holds both locks at once.
    ZcomMutexHolder hold(filter_lock_);
    if (filter_tree_ != nullptr) handle->ApplyFilter(FilterEntry(handle));
}

// The handle's descriptions go; those that other live handles of the same
// class and instance define are published again, so each handle keeps its
// own.
void CTraceCollector::Unregister(const char* class_name, const char* instance_name, CTraceQvt* handle) {
    ZcomString instance_path;
    instance_path.Format("%s/%s", class_name, instance_name);
    // description_lock_ is held through the whole removal, so DescribeCategory cannot publish
    // between the removal and the republishing below.
    ZcomMutexHolder describe(description_lock_);
    std::vector<std::pair<int, ZcomString>> kept;
    {
        ZcomMutexHolder hold(table_lock_);
        for (int i = 0; i < table_size_; ++i) {
            CTraceQvt* other = table_[i];
            if (other == handle) {
                table_[i] = nullptr;
            } else if (other != nullptr && SameNames(other, class_name, instance_name)) {
                const CTraceFilter& filter = other->GetFilter();
                for (int n = 0; n < filter.GetCount(); ++n) {
                    // The names are copied while table_lock_ is held, because the other handles
                    // may change once it is released.
                    if (filter.IsNamed(n)) kept.emplace_back(n, ZcomString(filter.GetCategoryName(n)));
                }
            }
        }
    }
    // When the instance has no descriptions there is nothing to republish, and the gathered names
    // are dropped.
    if (!descriptions_->Remove(instance_path)) return;
    for (const auto& [number, name] : kept) {
        ZcomString path;
        // Instance "Net/2" and category 3 give "Net/2/3/Desc".
        path.Format("%s/%d/Desc", instance_path.GetText(), number);
        descriptions_->SetString(path, name);
    }
    ZcomContainer* class_entry = nullptr;
    // A class left with no instances is removed as well.
    if (descriptions_->GetContainerEntry(class_name, class_entry) && class_entry->GetCount() == 0) {
        descriptions_->Remove(class_name);
    }
}

void CTraceCollector::DescribeCategory(CTraceFilter& filter, int number, const char* name, const char* path,
                                       ZcomContainer* description) {
    ZcomMutexHolder describe(description_lock_);
    // SetCategoryName refuses a number out of range or already named; the description, which this
    // call owns, is then deleted instead of stored.
    if (!filter.SetCategoryName(number, name)) {
        delete description;
        return;
    }
    SetDescription(path, description);
}

void CTraceCollector::SetDescription(const char* path, ZcomContainer* description) {
    // Takes ownership: the description goes into the tree, or is deleted when AddEntry refuses the
    // path.
    ZcomMutexHolder describe(description_lock_);
    if (!descriptions_->AddEntry(path, description)) delete description;
}

// Queue limit and drop mode are the ones given to Initialize.
void CTraceCollector::Add(ZcomContainer* record) { fifo_->Push(record, queue_limit_, drop_when_full_); }

void CTraceCollector::GetFilterInfo(ZcomContainer& out) {
    ZcomMutexHolder describe(description_lock_);
    out.Assign(*descriptions_);
}

ZcomContainer* CTraceCollector::GetTraceData() {
    // Takes every queued record at once; the caller owns the result, which also carries the
    // current clock, and clearing consumer_seen_ tells WaitForConsumer that a reader came.
    ZcomContainer* data = fifo_->TakeAll();
    consumer_seen_.store(false);
    data->SetUInt("Clock", CTraceQvt::GetClock());
    return data;
}

void CTraceCollector::SetFilter(ZcomContainer& filter) {
    {
        ZcomMutexHolder hold(filter_lock_);
        // The caller's container is moved into a fresh tree that replaces the old one, and every
        // registered handle then gets its entry.
        filter_tree_.reset(new ZcomContainer);
        filter_tree_->MoveFrom(filter);
        ApplyFilterToAll();
    }
    consumer_seen_.store(false);
}

void CTraceCollector::ApplyFilterToAll() {
    ZcomMutexHolder filters(filter_lock_);
    ZcomMutexHolder hold(table_lock_);
    for (int i = 0; i < table_size_; ++i) {
        if (table_[i] != nullptr) table_[i]->ApplyFilter(FilterEntry(table_[i]));
    }
}

bool CTraceCollector::Initialize(int thread_priority, uint16_t port, const char* address, int queue_limit,
                                 bool drop_when_full) {
    // A second Initialize is refused until Shutdown clears the flag.
    if (initialized_) return false;
    queue_limit_ = queue_limit;
    drop_when_full_ = drop_when_full;
    thread_priority_ = thread_priority;
    if (!ZcomInitialize(port, address, 0, 0, 0)) return false;
    producer_ = new CTraceProducer(this);
    // Initialization counts only when the producer could be announced.
    initialized_ = producer_->Announce();
    if (!initialized_) {
        // A producer nobody can find serves nothing: stop what was started,
        // so a later Initialize can try again.
        producer_->Unregister();
        ZcomUninitialize();
        delete producer_;
        producer_ = nullptr;
    }
    return initialized_;
}

bool CTraceCollector::Shutdown() {
    {
        // Handles are detached and dropped even when not initialized, so none of them points back
        // at the collector afterwards.
        ZcomMutexHolder hold(table_lock_);
        for (int i = 0; i < table_size_; ++i) {
            if (table_[i] != nullptr) table_[i]->Detach();
            table_[i] = nullptr;
        }
    }
    if (!initialized_) return false;
    producer_->Unregister();
    ZcomUninitialize();
    // Records still queued are taken out and freed.
    delete fifo_->TakeAll();
    delete producer_;
    producer_ = nullptr;
    {
        ZcomMutexHolder hold(filter_lock_);
        filter_tree_.reset();
    }
    initialized_ = false;
    return true;
}
