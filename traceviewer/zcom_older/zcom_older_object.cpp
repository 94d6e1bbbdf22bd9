// ZcomObject of the older level: binding, connecting and the client and
// server halves of a call.
#include "zcom_older_object.h"

#include <algorithm>
#include <chrono>
#include <cstring>
#include <string>

#include "zcom_older_id.h"
#include "zcom_older_kernel.h"
#include "zcom_socket.h"

namespace zcom_older {

// Both watches are withdrawn here, since the send watch's action holds this waiter's address and
// must not run once it is gone.
ZcomReplyWaiter::~ZcomReplyWaiter() {
    if (send_watch_id_ != 0) watch_->Withdraw(send_watch_id_);
    if (watch_id_ != 0) watch_->Withdraw(watch_id_);
}

namespace {

bool IsLoopbackName(const std::string& host) {
    return host == "127.0.0.1" || host == "localhost" || host == "localhost.localdomain";
}

}  // namespace

ZcomObject::ZcomObject(ZcomKernel* kernel) : kernel_(kernel != nullptr ? kernel : ZcomKernel::GetInstance()) {
    kernel_->Track(this);
}

ZcomObject::~ZcomObject() { kernel_->Forget(this); }

void ZcomObject::Unregister() { kernel_->Withdraw(this); }

void ZcomObject::SetInterfaceId(uint32_t id) {
    // The first nonzero id stays; later calls change nothing.
    if (interface_id_ == 0) interface_id_ = id;
}

void ZcomObject::SetError(int32_t code) {
    // Only kErrorNone is replaced, so the first error stays until ResetError: error 4 followed by
    // 5 leaves 4.
    int32_t none = kErrorNone;
    error_.compare_exchange_strong(none, code);
}

bool ZcomObject::Register(uint32_t class_id) {
    // Only an unbound object registers; class id and state 1 are set before the kernel lists it.
    if (state_ != kStateNone) return false;
    class_id_ = class_id;
    state_ = kStateLocal;
    return kernel_->RegisterObject(this);
}

bool ZcomObject::Connect(const char* location, uint32_t class_id) {
    if (state_ == kStateLocal) return false;
    // A null or empty location looks only among the objects served by this kernel.
    if (location == nullptr || *location == '\0') return ConnectByClass(class_id);
    // Component libraries are never loaded from a location.
    if (std::strchr(location, '/') != nullptr || std::strchr(location, '\\') != nullptr) return false;
    return ConnectRemote(location, class_id);
}

bool ZcomObject::ConnectByClass(uint32_t class_id) { return ConnectLocal(class_id); }

bool ZcomObject::ConnectLocal(uint32_t class_id) {
    if (state_ == kStateLocal) return false;
    ZcomObject* found = kernel_->FindObject(interface_id_, class_id);
    if (found == nullptr) return false;
    ZcomObject* instance = found->CreateInstance();
    if (instance == nullptr) return false;
    BindLocal(instance, instance->GetClassId());
    return true;
}

bool ZcomObject::ConnectRemote(const char* location, uint32_t class_id) {
    if (state_ == kStateLocal) return false;
    std::string host;
    uint16_t port = 0;
    if (!ZcomParseLocation(location, host, port)) return false;
    // Loopback names skip resolving; an address of 0 is refused.
    uint32_t address = IsLoopbackName(host) ? ZcomKernel::kLoopback : ZcomResolveAddress(host.c_str(), 0);
    if (address == 0) return false;
    // A location naming this kernel's own address and port is served locally rather than dialled.
    if (kernel_->IsInitialized() && address == kernel_->GetAddress() && port == kernel_->GetPort())
        return ConnectLocal(class_id);
    // Both attempts together wait at most one reply wait for their replies.
    const ReplyClock::time_point deadline =
        ReplyClock::now() + std::chrono::seconds(kernel_->ReplyWaitSeconds());
    for (int attempt = 0; attempt < 2; ++attempt) {
        ZcomReplyWaiter reply;
        std::shared_ptr<ZcomConnection> connection = own_connection_
                                                         ? kernel_->DialOwnConnection(address, port, &reply)
                                                         : kernel_->OpenConnection(address, port, &reply);
        if (connection == nullptr) return false;
        // The id is recorded before anything is sent, so EndOwnConnection from another thread can
        // end a connection still being dialled.
        if (own_connection_) own_connection_id_ = connection->Id();
        reply.deadline_ = deadline;
        kernel_->Log("Connect object (interface %s, class %s) on %s", ZcomIdText(interface_id_).c_str(),
                     ZcomIdText(class_id).c_str(), ZcomAddressText(address, port).c_str());
        ZcomStream& stream = connection->Stream();
        // Code 1, interface, class and cookie go out under the send lock, so they cannot mix with
        // another thread's message on a shared connection.
        connection->SendLock().Lock();
        stream.WriteInt8(1);
        stream.WriteInt32(int32_t(interface_id_));
        stream.WriteInt32(int32_t(class_id));
        stream.WriteInt32(int32_t(reply.cookie_));
        stream.Flush();
        connection->SendLock().Unlock();
        // While the waiter is still listed, nobody will answer the failed request: it is
        // withdrawn, the connection reset and the next attempt made. If the connection thread
        // already took it, AwaitReply returns on its wake-up.
        if (!stream.IsOk()) {
            if (connection->TakeWaiter(reply.cookie_) != nullptr) {
                connection->Abort();
                continue;
            }
        }
        if (!AwaitReply(reply)) continue;
        int32_t handle = 0, found_class = 0;
        reply.Results()->ReadInt32(handle);
        reply.Results()->ReadInt32(found_class);
        // EndResults runs before the handle test, so the receive lock is released even when the
        // peer found no object (handle 0).
        if (EndResults(reply) && handle != 0) {
            BindRemote(uint32_t(handle), address, port, uint32_t(found_class), connection->Id());
            return true;
        }
        // An own connection that found no object serves nothing.
        if (own_connection_) connection->Close();
    }
    return false;
}

void ZcomObject::EndOwnConnection(bool abandon) {
    // 0 means no own connection has been dialled.
    const uint64_t id = own_connection_id_;
    if (id != 0) kernel_->EndConnection(id, abandon);
}

void ZcomObject::BindLocal(ZcomObject* object, uint32_t class_id) {
    // A registered object never becomes an alias; an alias keeps handle 0 and this kernel's
    // address.
    if (state_ == kStateLocal) return;
    alias_ = object;
    class_id_ = class_id;
    address_ = kernel_->GetAddress();
    port_ = kernel_->GetPort();
    handle_ = 0;
    state_ = kStateAlias;
}

void ZcomObject::BindRemote(uint32_t handle, uint32_t address, uint16_t port, uint32_t class_id,
                            uint64_t connection_id) {
    if (state_ == kStateLocal) return;
    connection_id_ = connection_id;
    handle_ = handle;
    address_ = address;
    port_ = port;
    class_id_ = class_id;
    // A handle from this process's own kernel makes an alias of the served object, so its calls
    // skip the wire.
    state_ = kernel_->IsInitialized() && address == kernel_->GetAddress() && port == kernel_->GetPort()
                 ? kStateAlias
                 : kStateRemote;
    if (state_ == kStateAlias) alias_ = kernel_->ObjectOfHandle(handle);
}

void ZcomObject::Unbind() {
    // A registered object keeps state 1.
    if (state_ != kStateLocal) state_ = kStateNone;
}

ZcomStream* ZcomObject::BeginInvoke(uint16_t method, ZcomReplyWaiter& reply) {
    std::shared_ptr<ZcomConnection> connection;
    // Only state 3 gets a connection; an unbound or alias object falls to error 2 below.
    if (state_ == kStateRemote) {
        // A proxy with its own connection uses only the one it was bound over and is never
        // redialled here.
        connection = own_connection_ ? kernel_->UseConnection(connection_id_, &reply)
                                     : kernel_->OpenConnection(address_, port_, &reply);
    }
    if (connection == nullptr) {
        SetError(kErrorCommunication);
        return nullptr;
    }
    // A request still going out at the call's end is abandoned: a peer that
    // does not read it keeps the caller no longer than a reply it does not
    // send.
    const ReplyClock::time_point end =
        std::min(ReplyClock::now() + std::chrono::seconds(kernel_->ReplyWaitSeconds()), calls_end_);
    reply.watch_ = &kernel_->ReplyWatch();
    ZcomReplyWaiter* waiter = &reply;
    // The action holds the connection alive and aborts it, so a write blocked on an unread peer
    // fails; the flag lets WaitReply report kNoReplyInTime.
    reply.send_watch_id_ = reply.watch_->Add(end, [waiter, connection] {
        waiter->send_abandoned_ = true;
        connection->Abort();
    });
    kernel_->Log("Invoke method %d of object %u (interface %s, class %s) on %s", int(method), handle_.load(),
                 ZcomIdText(interface_id_).c_str(), ZcomIdText(class_id_).c_str(),
                 ZcomAddressText(address_, port_).c_str());
    // The send lock stays held on return; SendMessage releases it, so every stream returned here
    // must be passed to SendMessage. The caller's arguments follow code 3, handle, method and
    // cookie.
    connection->SendLock().Lock();
    ZcomStream& stream = connection->Stream();
    stream.WriteInt8(3);
    stream.WriteInt32(int32_t(handle_));
    stream.WriteInt16(method);
    stream.WriteInt32(int32_t(reply.cookie_));
    return &stream;
}

void ZcomObject::SendMessage(ZcomStream* stream) {
    if (stream == nullptr) {
        SetError(kErrorCommunication);
        return;
    }
    // A failed flush sets error 4, yet the send lock is still released below.
    if (!stream->Flush() || !stream->IsOk()) SetError(kErrorRequestStream);
    if (ZcomConnection* connection = kernel_->ConnectionOfStream(stream)) connection->SendLock().Unlock();
}

bool ZcomObject::AwaitReply(ZcomReplyWaiter& reply) {
    // The time left is clamped to between 0 and ZCOM_INFINITE - 1: a deadline 300 ms past polls
    // once (0 ms), and a distant one never becomes an endless wait.
    const auto left =
        std::chrono::duration_cast<std::chrono::milliseconds>(reply.deadline_ - ReplyClock::now());
    const uint32_t wait_ms =
        uint32_t(std::min<int64_t>(std::max<int64_t>(left.count(), 0), ZCOM_INFINITE - 1));
    if (!reply.replied_.Wait(wait_ms)) {
        // A waiter still listed was never claimed by the connection thread, so no reply began.
        if (reply.connection_->TakeWaiter(reply.cookie_) != nullptr) {
            // No reply began in time. The connection goes, so that a late
            // reply finds no reader out of step and every other caller on
            // it is woken.
            reply.connection_->Abort();
            return false;
        }
        // The connection thread has just taken the waiter: its wake-up
        // follows at once.
        reply.replied_.Wait(ZCOM_INFINITE);
    }
    // The results are read within what is left of the deadline: the watch
    // shuts the connection down at the deadline, which ends a read that
    // still waits for bytes.
    std::shared_ptr<ZcomConnection> connection = reply.connection_;
    // Reads past the reply cap or the deadline fail on this stream rather than blocking or
    // growing.
    reply.results_.reset(
        new ZcomReplyStream(connection->Stream(), kernel_->MaxReplyBytes(), reply.deadline_));
    reply.watch_ = &kernel_->ReplyWatch();
    reply.watch_id_ = reply.watch_->Add(reply.deadline_, [connection] { connection->Socket().Shutdown(); });
    return true;
}

bool ZcomObject::EndResults(ZcomReplyWaiter& reply) {
    // Withdrawn first, so this reply's deadline cannot shut the connection during a later message.
    if (reply.watch_id_ != 0) reply.watch_->Withdraw(reply.watch_id_);
    reply.watch_id_ = 0;
    ZcomConnection& connection = *reply.connection_;
    // Both the bounded results stream and the connection's own stream must be sound.
    const bool sound = reply.results_->IsOk() && connection.Stream().IsOk();
    // Results left unread cannot be skipped: the next message would be
    // read out of step.
    if (!sound) connection.Abort();
    // The receive lock taken by the connection thread for this reply is released either way.
    connection.ReceiveLock().Unlock();
    return sound;
}

bool ZcomObject::WaitReply(ZcomStream* stream, ZcomReplyWaiter& reply) {
    // The request has been flushed, so the abandon deadline no longer applies; a flag it already
    // set still counts below.
    if (reply.send_watch_id_ != 0) reply.watch_->Withdraw(reply.send_watch_id_);
    reply.send_watch_id_ = 0;
    if (reply.connection_ == nullptr) {
        SetError(kErrorCommunication);
        return false;
    }
    // When the connection thread already took the waiter, the connection ended; the code falls
    // through to AwaitReply, which returns on that wake-up.
    if ((stream == nullptr || !stream->IsOk()) && reply.connection_->TakeWaiter(reply.cookie_) != nullptr) {
        // The request never left whole: nobody will answer it.
        reply.connection_->Abort();
        SetError(kErrorRequestStream);
        if (reply.send_abandoned_) call_end_ = ZcomCallEnd::kNoReplyInTime;
        return false;
    }
    // The reply wait starts here, shortened by the calls' end when that comes first.
    reply.deadline_ =
        std::min(ReplyClock::now() + std::chrono::seconds(kernel_->ReplyWaitSeconds()), calls_end_);
    if (AwaitReply(reply)) return true;
    SetError(kErrorReplyStream);
    // AwaitReply fails only when no reply began before the deadline.
    call_end_ = ZcomCallEnd::kNoReplyInTime;
    return false;
}

void ZcomObject::ResultsRead(ZcomReplyWaiter& reply) {
    if (EndResults(reply)) return;
    SetError(kErrorReplyStream);
    // A peer's end outranks an abandoned send; anything else is kFailed.
    call_end_ = reply.ended_by_peer_    ? ZcomCallEnd::kEndedByPeer
                : reply.send_abandoned_ ? ZcomCallEnd::kNoReplyInTime
                                        : ZcomCallEnd::kFailed;
}

// A stream in error still releases the receive lock, so the connection thread can hand out the
// next message; a null stream holds no lock.
void ZcomObject::ArgumentsRead(ZcomStream* stream) {
    if (stream == nullptr) {
        SetError(kErrorCommunication);
    } else if (!stream->IsOk()) {
        SetError(kErrorReplyStream);
    }
    if (stream == nullptr) return;
    if (ZcomConnection* connection = kernel_->ConnectionOfStream(stream)) connection->ReceiveLock().Unlock();
}

void ZcomObject::BeginReply(ZcomStream* stream, uint32_t cookie) {
    if (stream == nullptr) {
        SetError(kErrorCommunication);
        return;
    }
    // The send lock stays held until SendMessage; the cookie matches the reply to the caller's
    // waiter.
    if (ZcomConnection* connection = kernel_->ConnectionOfStream(stream)) connection->SendLock().Lock();
    stream->WriteInt8(4);
    stream->WriteInt32(int32_t(cookie));
}

}  // namespace zcom_older
