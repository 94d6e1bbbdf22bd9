// The trace producer's interface as the viewer reaches it over the older
// Zcom level: remote methods 0 GetFilterInfo (out container), 1 SetFilter
// (in container), 2 GetTraceData (out container). Call() runs a method on
// whatever the object is bound to; the object's error code tells whether
// it worked.
#pragma once

#include <cstdint>

#include "zcom_container.h"
#include "zcom_older/zcom_older_object.h"

namespace quillwatch {

class ITraceProducer : public zcom_older::ZcomObject {
  public:
    static constexpr uint32_t kInterfaceId = (56u << 24) | (206u << 16) | (38u << 8) | 19u;

    enum Method : uint16_t {
        kGetFilterInfo = 0,
        kSetFilter = 1,
        kGetTraceData = 2,
    };

    explicit ITraceProducer(zcom_older::ZcomKernel* kernel = nullptr) : ZcomObject(kernel) {
        SetInterfaceId(kInterfaceId);
    }

    // Served side: the three methods; anything else ends the read of the
    // request and answers nothing.
    void Invoke(ZcomStream* stream, uint16_t method, uint32_t cookie) override;

    // Here each only records error 3; a served producer overrides them.
    virtual void GetFilterInfo(ZcomContainer& out);
    virtual void SetFilter(ZcomContainer& filter);
    virtual void GetTraceData(ZcomContainer& out);

    // The method on the bound object: directly on an alias, by a request
    // on a remote proxy, error 1 otherwise. `in` is written for method 1,
    // `out` read for methods 0 and 2.
    void Call(Method method, const ZcomContainer* in, ZcomContainer* out);
};

}  // namespace quillwatch
