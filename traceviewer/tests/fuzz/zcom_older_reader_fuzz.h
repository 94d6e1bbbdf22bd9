// One fuzz input through the older level's readers of peer data: the first
// byte chooses the reader (0 binary container, 1 container text form,
// 2 incoming messages of one connection to a kernel serving a trace
// producer, 3 a reply's results as a proxy reads them, under a reply cap of
// kFuzzReplyCap bytes), the rest is the input. A binary container that
// reads must write and read back with as many children; a text container
// is written and read again; a reply's reader never takes more than its
// cap. Shared by the libFuzzer entry point and the corpus replay test.
#pragma once

#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <sstream>
#include <string>

#include "receiver/trace_producer_proxy.h"
#include "zcom_container.h"
#include "zcom_id.h"
#include "zcom_memory_stream.h"
#include "zcom_older/zcom_older_container.h"
#include "zcom_older/zcom_older_kernel.h"
#include "zcom_older/zcom_older_reply.h"

namespace zcom_older_fuzz {

// A served producer that answers with a small fixed record.
class ServedProducer : public quillwatch::ITraceProducer {
  public:
    explicit ServedProducer(zcom_older::ZcomKernel* kernel) : ITraceProducer(kernel) {}
    ~ServedProducer() override { Unregister(); }
    void GetFilterInfo(ZcomContainer& out) override { out.SetString("CJob/1/1/Desc", "Error"); }
    void SetFilter(ZcomContainer& filter) override { filters_ += filter.GetCount(); }
    void GetTraceData(ZcomContainer& out) override {
        out.SetUInt("Clock", 100);
        out.SetString("0/Text", "record");
    }
    uint32_t filters_ = 0;
};

// The reply cap of reader 3, small so that seeds over it stay small.
constexpr uint64_t kFuzzReplyCap = 4096;

}  // namespace zcom_older_fuzz

// 1 when the input was read completely, 0 when the reader refused it; for
// reader 3, 1 also when the reply was refused before its bytes ran out
// (over the cap, or announcing more than the cap leaves).
inline int ZcomOlderReaderFuzzInput(const uint8_t* data, size_t size) {
    if (size < 1 || size - 1 > 0x7FFFFFFF) return 0;
    ZcomMemoryStream in(64);
    in.Write(data + 1, uint32_t(size - 1));
    switch (data[0] % 4) {
        case 0: {
            ZcomContainer c;
            if (!zcom_older::ReadBinary(in, c)) return 0;
            ZcomMemoryStream form;
            if (!zcom_older::WriteBinary(form, c)) std::abort();
            ZcomContainer back;
            if (!zcom_older::ReadBinary(form, back) || back.GetCount() != c.GetCount()) std::abort();
            return 1;
        }
        case 1: {
            std::istringstream text(std::string(reinterpret_cast<const char*>(data + 1), size - 1));
            ZcomContainer c;
            zcom_older::ReadText(text, c);
            std::ostringstream out;
            zcom_older::WriteText(out, c);
            std::istringstream again(out.str());
            ZcomContainer back;
            zcom_older::ReadText(again, back);
            return c.GetCount() > 0 ? 1 : 0;
        }
        case 3: {
            zcom_older::ZcomReplyStream results(in, zcom_older_fuzz::kFuzzReplyCap,
                                                zcom_older::ReplyClock::now() + std::chrono::hours(1));
            ZcomContainer c;
            const bool read = zcom_older::ReadBinary(results, c);
            if (results.BytesRead() > zcom_older_fuzz::kFuzzReplyCap) std::abort();
            return read || in.BytesLeft() > 0 ? 1 : 0;
        }
        default: {
            zcom_older::ZcomKernel kernel;
            zcom_older_fuzz::ServedProducer producer(&kernel);
            producer.Register(ZcomMakeId(56, 206, 38, 30));
            ZcomMemoryStream replies(64);
            zcom_older::ZcomConnection connection(kernel, in, replies);
            connection.Serve();
            return replies.GetLength() > 0 ? 1 : 0;
        }
    }
}
