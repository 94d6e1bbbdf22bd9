// CTraceDataFiFo: bounded queue of trace records with the lost-records
// notice.
#include "trace_data_fifo.h"

#include <climits>

#include "zcom_thread.h"

namespace {

// The notice a reader sees in place of `lost` dropped records: it carries
// the clock of the record stored right after it.
ZcomContainer* LostNotice(int32_t lost, const ZcomContainer& next) {
    unsigned int clock = 0;
    next.GetUInt("Clock", clock);
    ZcomString text;
    text.Format(CTraceDataFiFo::kLostText, lost);
    auto* notice = new ZcomContainer;
    notice->SetUInt("Clock", clock);
    notice->SetString("InstanceDesc", "1");
    notice->SetString("ClassDesc", "CTraceDataFifo");
    notice->SetString("Text", text);
    notice->SetString("CategoryDesc", "Error");
    return notice;
}

}  // namespace

void CTraceDataFiFo::Push(ZcomContainer* record, int limit, bool drop) {
    if (record == nullptr) return;
    lock_.Lock();
    if (count_ > limit) {
        if (drop) {
            if (lost_ < INT32_MAX) ++lost_;
            lock_.Unlock();
            delete record;
            return;
        }
        while (count_ > limit) {
            lock_.Unlock();
            ZcomSleep(kWaitStepMs);
            lock_.Lock();
        }
    } else if (lost_ > 0) {
        ZcomContainer* notice = LostNotice(lost_, *record);
        lost_ = 0;
        if (!records_.AddOwned(uint32_t(count_), notice)) delete notice;
        ++count_;
    }
    if (!records_.AddOwned(uint32_t(count_), record)) delete record;
    ++count_;
    lock_.Unlock();
}

ZcomContainer* CTraceDataFiFo::TakeAll() {
    auto* all = new ZcomContainer;
    ZcomMutexHolder hold(lock_);
    all->MoveFrom(records_);
    count_ = 0;
    return all;
}

int32_t CTraceDataFiFo::GetLost() {
    ZcomMutexHolder hold(lock_);
    return lost_;
}
