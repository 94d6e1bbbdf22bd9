// CTraceCollector: the process-wide gatherer of trace records. It keeps the
// handles' table, the description tree of classes, instances and named
// categories, the viewer's filter tree and the bounded record queue, and
// serves them to the trace viewer through ITraceProducer on its Zcom
// kernel.
//
// Description tree: /class/instance/number holding "Desc" = the category's
// name. Filter tree: /class/instance with children whose NAMES are the
// category numbers to enable.
//
// Locks: the filter lock before the table lock; the description lock before
// the table lock; the queue lock is never held with another.
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>

#include "trace_data_fifo.h"
#include "zcom_container.h"
#include "zcom_mutex.h"

class CTraceQvt;
class CTraceFilter;
class CTraceProducer;

class CTraceCollector {
  public:
    static constexpr int kTableSize = 2000;
    static constexpr uint32_t kWaitStepMs = 100;
    // Queue limit of the hot-folder program; records are dropped when full.
    static constexpr int kDefaultLimit = 500;

    // A collector of its own (tests); programs use GetInstance.
    CTraceCollector();
    virtual ~CTraceCollector();
    CTraceCollector(const CTraceCollector&) = delete;
    CTraceCollector& operator=(const CTraceCollector&) = delete;

    // The process-wide collector, created on the first call (on the main
    // thread, before any other thread traces) and kept until the process
    // ends.
    static CTraceCollector* GetInstance();

    // Starts the Zcom kernel on address:port (port 0: the system's choice)
    // and announces the trace producer on it. False when already
    // initialised (nothing changes) or when the kernel or the producer does
    // not start (nothing is left running).
    bool Initialize(int thread_priority, uint16_t port, const char* address, int queue_limit,
                    bool drop_when_full);
    // Detaches every handle (they trace nothing from then on and do not
    // unregister); when initialised also stops the producer and the kernel
    // and drops the pending records and the filter tree. False when the
    // producer was not started. The description tree stays.
    bool Shutdown();
    // True when the viewer called SetFilter or GetTraceData within ms
    // milliseconds (checked every 100 ms).
    bool WaitForConsumer(int ms);

    void Register(CTraceQvt* handle);
    void Unregister(const char* class_name, const char* instance_name, CTraceQvt* handle);
    // Names a category of a handle's filter under the description lock and
    // publishes it at path; the container is taken over.
    void DescribeCategory(CTraceFilter& filter, int number, const char* name, const char* path,
                          ZcomContainer* description);
    // Takes the container over; deleted when the path exists.
    void SetDescription(const char* path, ZcomContainer* description);
    // Takes the record over and queues it.
    void Add(ZcomContainer* record);

    // A copy of the description tree.
    void GetFilterInfo(ZcomContainer& out);
    // "Clock" and the records queued since the last call, owned by the
    // caller.
    ZcomContainer* GetTraceData();
    // Takes the container's children as the new filter tree and applies it
    // to every handle.
    void SetFilter(ZcomContainer& filter);
    void ApplyFilterToAll();
    int GetThreadPriority() const { return thread_priority_; }
    bool IsInitialized() const { return initialized_; }

  private:
    // Records of class/instance in the filter tree (null when absent); the
    // caller holds the filter lock.
    const ZcomContainer* FilterEntry(const CTraceQvt* handle) const;

    ZcomMutex filter_lock_;
    ZcomMutex description_lock_;
    ZcomMutex table_lock_;
    int queue_limit_ = kDefaultLimit;
    bool drop_when_full_ = true;
    const int table_size_ = kTableSize;
    CTraceQvt* table_[kTableSize] = {};
    int thread_priority_ = 0;
    bool initialized_ = false;
    CTraceProducer* producer_ = nullptr;
    std::atomic<bool> consumer_seen_{false};
    std::unique_ptr<CTraceDataFiFo> fifo_;
    std::unique_ptr<ZcomContainer> descriptions_;
    std::unique_ptr<ZcomContainer> filter_tree_;
};
