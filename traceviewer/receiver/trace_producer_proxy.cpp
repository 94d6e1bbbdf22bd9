// Client and server halves of the viewer's trace producer interface.
#include "trace_producer_proxy.h"

#include "zcom_older/zcom_older_container.h"

namespace quillwatch {

using zcom_older::kErrorNoMethod;
using zcom_older::kErrorNotConnected;
using zcom_older::kErrorRequestStream;

// The defaults only record kErrorNoMethod; a served producer overrides them.
void ITraceProducer::GetFilterInfo(ZcomContainer&) { SetError(kErrorNoMethod); }
void ITraceProducer::SetFilter(ZcomContainer&) { SetError(kErrorNoMethod); }
void ITraceProducer::GetTraceData(ZcomContainer&) { SetError(kErrorNoMethod); }

// Serves one incoming request. The arguments are read first, then the method runs only if the
// stream is sound, and then a reply is written under the request's cookie.
void ITraceProducer::Invoke(ZcomStream* stream, uint16_t method, uint32_t cookie) {
    ZcomContainer container;
    switch (method) {
        case kGetFilterInfo:
        case kGetTraceData:
            ArgumentsRead(stream);
            // The reply goes out even when reading failed, then carrying an empty container.
            if (stream != nullptr && stream->IsOk()) {
                if (method == kGetFilterInfo) {
                    GetFilterInfo(container);
                } else {
                    GetTraceData(container);
                }
            }
            BeginReply(stream, cookie);
            if (stream != nullptr) zcom_older::WriteBinary(*stream, container);
            SendMessage(stream);
            return;
        case kSetFilter:
            // SetFilter's only argument is the container, read before the arguments end. Its reply
            // carries no data.
            if (stream != nullptr) zcom_older::ReadBinary(*stream, container);
            ArgumentsRead(stream);
            if (stream != nullptr && stream->IsOk()) SetFilter(container);
            BeginReply(stream, cookie);
            SendMessage(stream);
            return;
        // An unknown method finishes reading the request and begins no reply.
        default:
            ArgumentsRead(stream);
            SetError(kErrorNoMethod);
            return;
    }
}

void ITraceProducer::Call(Method method, const ZcomContainer* in, ZcomContainer* out) {
    // Stands in for a missing `out`, and as the empty filter written when SetFilter gets no `in`.
    ZcomContainer scratch;
    if (out == nullptr) out = &scratch;
    switch (GetState()) {
        case zcom_older::kStateAlias: {
            // An alias runs the method directly on its target. The target's error is reset first
            // and copied back afterwards.
            auto* target = dynamic_cast<ITraceProducer*>(GetAliasTarget());
            if (target == nullptr) {
                SetError(kErrorNotConnected);
                return;
            }
            target->ResetError();
            // A copy, because SetFilter takes a non-const container.
            ZcomContainer filter;
            if (in != nullptr) filter.Assign(*in);
            if (method == kGetFilterInfo) target->GetFilterInfo(*out);
            if (method == kSetFilter) target->SetFilter(filter);
            if (method == kGetTraceData) target->GetTraceData(*out);
            if (!target->IsOk()) SetError(target->GetError());
            return;
        }
        case zcom_older::kStateRemote: {
            // A filter containing types the older level lacks is refused before any request is
            // begun.
            if (in != nullptr && !zcom_older::HasOnlyOlderTypes(*in)) {
                SetError(kErrorRequestStream);
                return;
            }
            zcom_older::ZcomReplyWaiter reply;
            ZcomStream* stream = BeginInvoke(method, reply);
            if (stream == nullptr) return;
            if (method == kSetFilter) zcom_older::WriteBinary(*stream, in != nullptr ? *in : scratch);
            SendMessage(stream);
            // A failed begin or wait returns without reading results.
            if (!WaitReply(stream, reply)) return;
            // Only methods 0 and 2 carry a result container to read.
            if (method != kSetFilter) zcom_older::ReadBinary(*reply.Results(), *out);
            ResultsRead(reply);
            return;
        }
        default:
            SetError(kErrorNotConnected);
            return;
    }
}

}  // namespace quillwatch
