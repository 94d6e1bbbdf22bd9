// ITraceProducer: the remote interface through which the trace viewer reads
// a program's trace channel; CTraceProducer serves it from the process's
// CTraceCollector on the collector's Zcom kernel.
//
// Methods (containers travel in their binary form):
//   0 GetFilterInfo: no arguments; replies a copy of the description tree.
//   1 SetFilter: one container, the filter tree; replies nothing after the
//     reply head. A filter of more than kMaxFilterBytes in its binary form,
//     a malformed one, or one whose built tree passes what its caller may
//     hold (see ZcomKernelLimits) is refused and its connection closed.
//   2 GetTraceData: no arguments; replies "Clock" and one sub-container per
//     record queued since the previous call, named "0", "1", ... in queue
//     order and listed from the newest to the oldest, "Clock" first.
//   any other: error 3 on the object, no reply.
#pragma once

#include <cstdint>

#include "zcom_container.h"
#include "zcom_id.h"
#include "zcom_object.h"

class CTraceCollector;

constexpr uint32_t kTraceProducerInterfaceId = ZcomMakeId(56, 206, 38, 19);
constexpr uint32_t kTraceProducerClassId = ZcomMakeId(56, 206, 38, 30);

class ITraceProducer : public ZcomObject {
  public:
    enum Method : uint16_t {
        kGetFilterInfo = 0,
        kSetFilter = 1,
        kGetTraceData = 2,
    };

    // A filter names the categories to enable of each handle, a few dozen
    // bytes each: this is generous.
    static constexpr uint32_t kMaxFilterBytes = 4u * 1024u * 1024u;

    ITraceProducer() { SetInterfaceId(kTraceProducerInterfaceId); }

    void Invoke(ZcomStream* stream, uint16_t method, uint32_t cookie) override;

    // Here each only records error 3.
    virtual void GetFilterInfo(ZcomContainer& out);
    virtual void SetFilter(ZcomContainer& filter);
    virtual void GetTraceData(ZcomContainer& out);
};

class CTraceProducer : public ITraceProducer {
  public:
    // Registers the producer with the kernel under kTraceProducerClassId.
    explicit CTraceProducer(CTraceCollector* collector);
    ~CTraceProducer() override;

    // Each first sets the serving thread's priority to the collector's.
    void GetFilterInfo(ZcomContainer& out) override;
    void SetFilter(ZcomContainer& filter) override;
    void GetTraceData(ZcomContainer& out) override;

  private:
    CTraceCollector* collector_;
};
