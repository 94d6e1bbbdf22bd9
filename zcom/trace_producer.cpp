// ITraceProducer's dispatcher and CTraceProducer, which serves it from a
// CTraceCollector.
#include "trace_producer.h"

#include "trace_collector.h"
#include "zcom_thread.h"

namespace {

// Reads at most a given number of bytes from a source. A read past them,
// or a failed read of the source, fails with error 1.
class BoundedReader : public ZcomStream {
  public:
    BoundedReader(ZcomStream& source, uint64_t limit) : source_(source), left_(limit) {}
    bool Read(void* buffer, uint32_t length) override {
        if (!IsOk()) return false;
        if (length > left_) {
            SetError(ZCOM_ERROR_NOT_CONNECTED);
            return false;
        }
        left_ -= length;
        if (source_.Read(buffer, length)) return true;
        SetError(ZCOM_ERROR_NOT_CONNECTED);
        return false;
    }
    bool Write(const void*, uint32_t) override { return false; }
    bool Flush() override { return true; }
    // The source's: an item beyond the bound is refused by its read.
    int64_t BytesLeft() const override { return source_.BytesLeft(); }
    // What the reader builds is held by the source (the call's message).
    bool HoldBuilt(uint64_t bytes) override {
        if (!IsOk()) return false;
        if (source_.HoldBuilt(bytes)) return true;
        SetError(ZCOM_ERROR_NOT_CONNECTED);
        return false;
    }

  private:
    ZcomStream& source_;
    uint64_t left_;
};

}  // namespace

void ITraceProducer::Invoke(ZcomStream* stream, uint16_t method, uint32_t cookie) {
    switch (method) {
        case kGetFilterInfo:
        case kGetTraceData: {
            ZcomContainer container;
            ArgumentsRead(stream);
            if (stream == nullptr || !stream->IsOk()) return;
            if (method == kGetFilterInfo) {
                GetFilterInfo(container);
            } else {
                GetTraceData(container);
            }
            BeginReply(stream, cookie);
            container.Write(*stream);
            SendMessage(stream);
            return;
        }
        case kSetFilter: {
            ZcomContainer container;
            if (stream != nullptr) {
                BoundedReader filter(*stream, kMaxFilterBytes);
                container.Read(filter);
                if (!filter.IsOk()) {
                    // What it built goes before the caller is let go. A
                    // filter that does not read whole (too long, malformed,
                    // cut short or beyond what its caller may hold) leaves
                    // nothing to answer: the caller's connection is closed,
                    // whether the filter came raw or framed.
                    container.Clear();
                    stream->SetError(ZCOM_ERROR_NOT_CONNECTED);
                    RefuseCaller(stream);
                }
            }
            ArgumentsRead(stream);
            if (stream == nullptr || !stream->IsOk()) return;
            SetFilter(container);
            BeginReply(stream, cookie);
            SendMessage(stream);
            return;
        }
        default:
            ArgumentsRead(stream);
            SetError(ZCOM_ERROR_NO_METHOD);
            return;
    }
}

void ITraceProducer::GetFilterInfo(ZcomContainer&) { SetError(ZCOM_ERROR_NO_METHOD); }
void ITraceProducer::SetFilter(ZcomContainer&) { SetError(ZCOM_ERROR_NO_METHOD); }
void ITraceProducer::GetTraceData(ZcomContainer&) { SetError(ZCOM_ERROR_NO_METHOD); }

CTraceProducer::CTraceProducer(CTraceCollector* collector) : collector_(collector) {
    Register(kTraceProducerClassId);
}

CTraceProducer::~CTraceProducer() { collector_ = nullptr; }

void CTraceProducer::GetFilterInfo(ZcomContainer& out) {
    ZcomSetThreadPriority(collector_->GetThreadPriority());
    collector_->GetFilterInfo(out);
}

void CTraceProducer::SetFilter(ZcomContainer& filter) {
    ZcomSetThreadPriority(collector_->GetThreadPriority());
    collector_->SetFilter(filter);
}

void CTraceProducer::GetTraceData(ZcomContainer& out) {
    ZcomSetThreadPriority(collector_->GetThreadPriority());
    ZcomContainer* data = collector_->GetTraceData();
    out.MoveFrom(*data);
    delete data;
}
