// The connection thread of the older level: one bare message after the
// other, each taken under the kernel's receive lock and read to its end by
// whoever it is meant for before the next code byte is read.
#include <cstdarg>

#include "zcom_older_id.h"
#include "zcom_older_kernel.h"
#include "zcom_older_object.h"

namespace zcom_older {

namespace {

enum MessageCode : int8_t {
    kConnect = 1,
    kConnectReply = 2,
    kInvoke = 3,
    kReply = 4,
    kClose = 5,
};

}  // namespace

bool ZcomDuplexStream::Read(void* buffer, uint32_t length) {
    if (!IsOk()) return false;
    if (in_.Read(buffer, length)) return true;
    SetError(in_.IsOk() ? int32_t(ZCOM_ERROR_NOT_CONNECTED) : in_.GetError());
    return false;
}

bool ZcomDuplexStream::Write(const void* buffer, uint32_t length) {
    if (!IsOk()) return false;
    if (out_.Write(buffer, length)) return true;
    SetError(out_.IsOk() ? int32_t(ZCOM_ERROR_COMMUNICATION) : out_.GetError());
    return false;
}

bool ZcomDuplexStream::Flush() {
    if (!IsOk()) return false;
    if (out_.Flush()) return true;
    SetError(out_.IsOk() ? int32_t(ZCOM_ERROR_COMMUNICATION) : out_.GetError());
    return false;
}

ZcomConnection::ZcomConnection(ZcomKernel& kernel)
    : kernel_(kernel),
      id_(kernel.next_connection_id_++),
      socket_(1024, ZcomKernel::kConnectWaitSeconds, kernel.ReplyWaitSeconds()),
      stream_(&socket_) {
    kernel_.AddStream(stream_, this);
}

ZcomConnection::ZcomConnection(ZcomKernel& kernel, ZcomStream& in, ZcomStream& out)
    : kernel_(kernel),
      id_(kernel.next_connection_id_++),
      socket_(1024),
      duplex_(new ZcomDuplexStream(in, out)),
      stream_(duplex_.get()) {
    kernel_.AddStream(stream_, this);
}

ZcomConnection::~ZcomConnection() {
    Close();
    if (thread_.joinable()) thread_.join();
    kernel_.RemoveStream(stream_);
}

void ZcomConnection::Close() {
    open_ = false;
    // The shutdown ends blocked reads and sends at once; the socket itself
    // is closed between two messages, never under a writer.
    socket_.Shutdown();
    send_lock_.Lock();
    socket_.Close();
    send_lock_.Unlock();
}

void ZcomConnection::Abort() {
    open_ = false;
    socket_.Reset();
    send_lock_.Lock();
    socket_.Close();
    send_lock_.Unlock();
}

bool ZcomConnection::AddWaiter(ZcomReplyWaiter& waiter) {
    std::lock_guard<std::mutex> hold(mutex_);
    if (ended_) return false;
    waiters_[waiter.cookie_] = &waiter;
    return true;
}

ZcomReplyWaiter* ZcomConnection::TakeWaiter(uint32_t cookie) {
    std::lock_guard<std::mutex> hold(mutex_);
    auto it = waiters_.find(cookie);
    if (it == waiters_.end()) return nullptr;
    ZcomReplyWaiter* waiter = it->second;
    waiters_.erase(it);
    return waiter;
}

void ZcomConnection::WakeAll(bool by_peer) {
    std::lock_guard<std::mutex> hold(mutex_);
    // Each woken caller finds the stream broken and releases the receive
    // lock taken here for it.
    for (auto& entry : waiters_) {
        receive_lock_.Lock();
        entry.second->ended_by_peer_ = by_peer;
        entry.second->replied_.Set();
    }
    waiters_.clear();
    ended_ = true;
}

void ZcomConnection::Serve() {
    const std::string local = ZcomAddressText(socket_.GetLocalAddress(), socket_.GetLocalPort());
    const std::string remote = ZcomAddressText(remote_address_, remote_port_);
    kernel_.Log("Connection from %s (local) to %s (remote) created", local.c_str(), remote.c_str());
    const int32_t message_wait = kernel_.ReplyWaitSeconds();
    int8_t code = 0;
    // An accepted peer must begin its first message within the stall time.
    bool first = accepted_;
    for (;;) {
        // A connection may then stay idle; a message that has begun must go
        // on.
        socket_.SetReceiveWait(first ? ZcomKernel::kFirstMessageSeconds : 0);
        first = false;
        if (!stream_->ReadInt8(code) || code == kClose) break;
        socket_.SetReceiveWait(message_wait);
        receive_lock_.Lock();
        bool go_on = false;
        switch (code) {
            case kConnect:
                go_on = HandleConnect();
                break;
            case kConnectReply:
            case kReply:
                go_on = HandleReply();
                break;
            case kInvoke:
                go_on = HandleInvoke();
                break;
            default:
                // The fields of an unknown message cannot be skipped.
                receive_lock_.Unlock();
                break;
        }
        // Waits until the message has been read by whoever took it.
        receive_lock_.Lock();
        receive_lock_.Unlock();
        if (!go_on) break;
    }
    // Still open here: the peer ended it (closed, reset or broke the
    // protocol), not this side.
    const bool by_peer = open_;
    Close();
    WakeAll(by_peer);
    kernel_.UnbindProxiesOf(id_);
    kernel_.Log("Connection from %s (local) to %s (remote) closed", local.c_str(), remote.c_str());
}

bool ZcomConnection::HandleConnect() {
    int32_t interface_id = 0, class_id = 0, cookie = 0;
    stream_->ReadInt32(interface_id);
    stream_->ReadInt32(class_id);
    stream_->ReadInt32(cookie);
    receive_lock_.Unlock();
    if (!stream_->IsOk()) return false;
    ZcomObject* found = kernel_.FindObject(uint32_t(interface_id), uint32_t(class_id));
    ZcomObject* instance = found != nullptr ? found->CreateInstance() : nullptr;
    uint32_t handle = kernel_.HandleOf(instance);
    uint32_t reply_class = instance != nullptr ? instance->GetClassId() : uint32_t(class_id);
    send_lock_.Lock();
    stream_->WriteInt8(kConnectReply);
    stream_->WriteInt32(cookie);
    stream_->WriteInt32(int32_t(handle));
    stream_->WriteInt32(int32_t(reply_class));
    stream_->Flush();
    send_lock_.Unlock();
    kernel_.Log("%sObject %u (interface %s, class %s) connected", handle == 0 ? "* " : "", handle,
                ZcomIdText(uint32_t(interface_id)).c_str(), ZcomIdText(reply_class).c_str());
    return stream_->IsOk();
}

bool ZcomConnection::HandleReply() {
    int32_t cookie = 0;
    ZcomReplyWaiter* waiter = stream_->ReadInt32(cookie) ? TakeWaiter(uint32_t(cookie)) : nullptr;
    if (waiter == nullptr) {
        // A reply nobody awaits here cannot be skipped either.
        receive_lock_.Unlock();
        return false;
    }
    // The caller reads the rest and releases the receive lock.
    waiter->replied_.Set();
    return true;
}

bool ZcomConnection::HandleInvoke() {
    int32_t handle = 0, cookie = 0;
    int16_t method = 0;
    stream_->ReadInt32(handle);
    stream_->ReadInt16(method);
    stream_->ReadInt32(cookie);
    ZcomObject* object = stream_->IsOk() ? kernel_.BeginCall(uint32_t(handle)) : nullptr;
    if (object == nullptr) {
        receive_lock_.Unlock();
        return false;
    }
    kernel_.Log("Method %d of object %u invoked", int(uint16_t(method)), uint32_t(handle));
    object->Invoke(stream_, uint16_t(method), uint32_t(cookie));
    kernel_.EndCall(object);
    return true;
}

}  // namespace zcom_older
