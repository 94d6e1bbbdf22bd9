// ITraceProducer's dispatcher and CTraceProducer, which serves it from a
// CTraceCollector.
#include "trace_producer.h"

#include "trace_collector.h"
#include "zcom_thread.h"

namespace {

// Reads at most a given number of bytes from a source. A read past them
// fails with error 1 and marks the reader exceeded; a failed read of the
// source fails with error 1.
class BoundedReader : public ZcomStream {
  public:
    BoundedReader(ZcomStream& source, uint64_t limit) : source_(source), left_(limit) {}
    bool Read(void* buffer, uint32_t length) override {
        if (!IsOk()) return false;
        if (length > left_) {
            exceeded_ = true;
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
    // The source's: an item beyond the bound is refused by its read, which
    // tells a bound passed from a malformed message.
    int64_t BytesLeft() const override { return source_.BytesLeft(); }
    bool Exceeded() const { return exceeded_; }

  private:
    ZcomStream& source_;
    uint64_t left_;
    bool exceeded_ = false;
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
                    // What it built goes before the caller is let go.
                    container.Clear();
                    stream->SetError(ZCOM_ERROR_NOT_CONNECTED);
                    if (filter.Exceeded()) RefuseCaller(stream);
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
