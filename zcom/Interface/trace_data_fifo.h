// CTraceDataFiFo: the bounded queue of pending trace records. Records are
// added under the decimal name of their place since the last TakeAll ("0",
// "1", ...), each at the front of the list, so the list runs from the newest
// to the oldest. With dropping, a record that finds more than `limit`
// entries queued is deleted and counted; the count is reported by a
// lost-records notice in front of the next record stored, so no loss goes
// unreported. Without dropping, the tracing thread waits in 500 ms steps
// until the reader has emptied the queue.
#pragma once

#include <cstdint>

#include "zcom_container.h"
#include "zcom_mutex.h"

class CTraceDataFiFo {
  public:
    // Text of the notice; the number of records lost fills in the %d.
    static constexpr const char* kLostText = "%d Trace messages lost";
    static constexpr uint32_t kWaitStepMs = 500;

    CTraceDataFiFo() = default;
    virtual ~CTraceDataFiFo() = default;
    CTraceDataFiFo(const CTraceDataFiFo&) = delete;
    CTraceDataFiFo& operator=(const CTraceDataFiFo&) = delete;

    // Takes the record over.
    void Push(ZcomContainer* record, int limit, bool drop);
    // All pending records in a new container owned by the caller; the lost
    // count is kept for the notice in front of the next record.
    ZcomContainer* TakeAll();
    int32_t GetLost();

  private:
    ZcomContainer records_;
    int32_t count_ = 0;
    int32_t lost_ = 0;
    ZcomMutex lock_;
};
