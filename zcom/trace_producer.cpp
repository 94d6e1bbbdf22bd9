// ITraceProducer's dispatcher and CTraceProducer, which serves it from a
// CTraceCollector.
#include "trace_producer.h"

#include "trace_collector.h"
#include "zcom_thread.h"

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
            if (stream != nullptr) container.Read(*stream);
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
