// ZcomObject: registration with the kernel, the calling conventions of
// requests and replies, and the object's site.
#include "zcom_object.h"

#include "zcom_com_socket.h"
#include "zcom_id.h"
#include "zcom_kernel.h"
#include "zcom_kernel_internal.h"
#include "zcom_log.h"
#include "zcom_object_site.h"
#include "zcom_wire.h"

namespace {

// A null kernel means the process-wide instance; the result is null when there is none.
ZcomKernelInternal* KernelOf(ZcomKernel* kernel) {
    if (kernel == nullptr) kernel = ZcomKernel::GetInstance();
    return kernel != nullptr ? kernel->Internal() : nullptr;
}

}  // namespace

// site_ exists before anything else, so the destructor and every method can use it. An object
// without a kernel is never added to one.
ZcomObject::ZcomObject(ZcomKernel* kernel) : site_(new ZcomObjectSite) {
    site_->object = this;
    site_->kernel = KernelOf(kernel);
    if (site_->kernel != nullptr) site_->kernel->AddObject(this);
}

// The copy joins the other object's kernel first. The assignment then copies the fields and,
// because the kernels now match, does not add the object a second time.
ZcomObject::ZcomObject(const ZcomObject& other) : site_(new ZcomObjectSite) {
    site_->object = this;
    site_->kernel = other.site_->kernel;
    if (site_->kernel != nullptr) site_->kernel->AddObject(this);
    *this = other;
}

// Order matters. Removing the object from its kernel stops new lookups, waiting then lets calls
// already in progress finish, and only after that are the remaining registrations and the site
// freed.
ZcomObject::~ZcomObject() {
    ZcomKernelInternal* kernel = site_->kernel;
    if (kernel != nullptr) {
        if (site_->registered) kernel->Proxy().UnregisterPointer(this);
        kernel->RemoveObject(this);
    }
    ZcomKernelInternal::WaitForCalls(this);
    ZcomKernelInternal::NoteDestroyed(this);
    if (kernel != nullptr) {
        // Each registration counted in site_->registrations is undone once, apart from the one
        // made by Register.
        for (int32_t i = 0; i < site_->registrations; ++i) kernel->Proxy().UnregisterPointer(this);
    }
    delete site_;
}

ZcomObject& ZcomObject::operator=(const ZcomObject& other) {
    if (&other == this) return *this;
    error_ = other.error_;
    state_ = other.state_;
    interface_id_ = other.interface_id_;
    class_id_ = other.class_id_;
    address_ = other.address_;
    port_ = other.port_;
    target_ = other.target_;
    // Membership moves with the kernel, so the object is listed in exactly the kernel it points
    // to.
    if (site_->kernel != other.site_->kernel) {
        if (site_->kernel != nullptr) site_->kernel->RemoveObject(this);
        site_->kernel = other.site_->kernel;
        if (site_->kernel != nullptr) site_->kernel->AddObject(this);
    }
    site_->connected = other.site_->connected;
    // A copy of a registered object becomes an alias. Its registered flag is not copied, so
    // Register, Announce and Unregister are refused on it, and its destructor leaves the
    // original's pointer registered.
    if (state_ == ZCOM_STATE_LOCAL) state_ = ZCOM_STATE_ALIAS;
    return *this;
}

void ZcomObject::Disconnected() {
    // Release is called only when instances were handed out.
    if (site_->instances_handed_out) Release();
}

void ZcomObject::MarkLocalOnly() { site_->local_only = true; }

ZcomKernel* ZcomObject::GetKernelInternal() const {
    return site_->kernel != nullptr ? site_->kernel->Owner() : nullptr;
}

void ZcomObject::Register(uint32_t class_id) {
    // Register acts once: the class id must still be 0, the state NONE, and a kernel present.
    if (class_id_ != 0 || state_ != ZCOM_STATE_NONE || site_->kernel == nullptr) return;
    site_->kernel->Proxy().RegisterPointer(this);
    site_->registered = true;
    class_id_ = class_id;
    // For a local object the handle sent to callers is the object's own address.
    target_ = reinterpret_cast<uintptr_t>(this);
    address_ = site_->kernel->Address();
    port_ = site_->kernel->Port();
    state_ = ZCOM_STATE_LOCAL;
}

bool ZcomObject::Announce() {
    if (state_ != ZCOM_STATE_LOCAL || site_->kernel == nullptr) return false;
    return site_->kernel->Announce(this);
}

bool ZcomObject::Unregister() {
    if (state_ != ZCOM_STATE_LOCAL || site_->kernel == nullptr) return false;
    return site_->kernel->Withdraw(this);
}

void ZcomObject::Detach() {
    // Only a bound remote proxy is cut loose; local objects and aliases keep their state.
    if (state_ == ZCOM_STATE_REMOTE && target_ != 0) {
        state_ = ZCOM_STATE_NONE;
        target_ = 0;
    }
}

ZcomStream* ZcomObject::BeginInvoke(uint16_t method, ZcomLock* reply_lock, const char* pass_phrase,
                                    uint32_t* cookie_out) {
    using Kind = ZcomKernelInternal::ReplyKind;
    ZcomKernelInternal* kernel = site_->kernel;
    uint32_t cookie = 0;
    ZcomComSend* stream = nullptr;
    if (kernel != nullptr && state_ == ZCOM_STATE_REMOTE) {
        Rebind();
        // A given reply lock means the caller waits on it. Otherwise an event handler is
        // registered for SendAndWait.
        Kind kind = reply_lock != nullptr ? Kind::kLock : Kind::kEvent;
        stream = kernel->OpenRequest(this, address_, port_, kind, reply_lock, cookie, !site_->connected,
                                     pass_phrase);
    }
    // StartRequest runs even without a stream, so that *cookie_out is set and the error recorded.
    return StartRequest(stream, method, cookie, cookie_out);
}

ZcomStream* ZcomObject::BeginInvokeMethod(uint16_t method, const char* pass_phrase) {
    using Kind = ZcomKernelInternal::ReplyKind;
    ZcomKernelInternal* kernel = site_->kernel;
    uint32_t cookie = 0;
    ZcomComSend* stream = nullptr;
    if (kernel != nullptr && state_ == ZCOM_STATE_REMOTE) {
        Rebind();
        // A call that expects no reply registers no handler; the cookie stays as OpenRequest
        // leaves it.
        stream = kernel->OpenRequest(this, address_, port_, Kind::kNone, nullptr, cookie, !site_->connected,
                                     pass_phrase);
    }
    return StartRequest(stream, method, cookie, nullptr);
}

void ZcomObject::Rebind() {
    // A handle is good only on the connection it was given to: a connected
    // proxy whose connection has ended asks for its object anew.
    if (!site_->connected || site_->kernel->GetConnection(address_, port_, true)) return;
    ConnectAt(address_, port_, class_id_);
}

ZcomStream* ZcomObject::StartRequest(ZcomComSend* stream, uint16_t method, uint32_t cookie,
                                     uint32_t* cookie_out) {
    if (cookie_out != nullptr) *cookie_out = cookie;
    if (stream == nullptr) {
        SetError(ZCOM_ERROR_COMMUNICATION);
        return nullptr;
    }
    // Only the low 32 bits of target_ go on the wire.
    uint32_t handle = uint32_t(target_);
    if (ZcomLog::IsOn()) {
        ZcomString iface, klass;
        ZcomFormatId(interface_id_, iface);
        ZcomFormatId(class_id_, klass);
        // The leading "* " in the log marks a call whose handle or ids are unset.
        bool star = handle == 0 || interface_id_ == 0 || class_id_ == 0;
        ZcomLog::Write("%sInvoke method %d of object 0x%x (interface %s, class %s) on %s", star ? "* " : "",
                       int(method), handle, static_cast<const char*>(iface), static_cast<const char*>(klass),
                       static_cast<const char*>(site_->kernel->AddressText()));
    }
    // The request header is a message type, a handle, a method and a cookie, in the order the
    // receiving side reads them.
    stream->WriteInt8(ZCOM_MSG_INVOKE);
    stream->WriteInt32(int32_t(handle));
    stream->WriteInt16(method);
    stream->WriteInt32(int32_t(cookie));
    return stream;
}

bool ZcomObject::ArgumentsRead(ZcomStream* stream) {
    // A failed end of read, or a missing stream or kernel, leaves a communication error on the
    // object.
    if (stream != nullptr && site_->kernel != nullptr && site_->kernel->EndRead(stream)) return true;
    SetError(ZCOM_ERROR_COMMUNICATION);
    return false;
}

void ZcomObject::RefuseCaller(ZcomStream* stream) {
    if (stream != nullptr && site_->kernel != nullptr) site_->kernel->CloseCaller(stream);
}

void ZcomObject::BeginReply(ZcomStream* stream, uint32_t cookie) {
    if (stream == nullptr) {
        SetError(ZCOM_ERROR_COMMUNICATION);
        return;
    }
    // When the kernel refuses the reply, nothing is written and no error is set.
    if (site_->kernel == nullptr || !site_->kernel->ReplyAllowed(this, stream)) return;
    stream->WriteInt8(ZCOM_MSG_REPLY);
    stream->WriteInt32(int32_t(cookie));
}

bool ZcomObject::SendMessage(ZcomStream* stream) {
    if (stream != nullptr && site_->kernel != nullptr && site_->kernel->SendMessage(stream)) return true;
    SetError(ZCOM_ERROR_COMMUNICATION);
    return false;
}
