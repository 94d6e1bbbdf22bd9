// The client side of ZcomObject: binding proxies to objects of this or
// another kernel, waiting for replies with a time limit, and reading object
// references.
#include <cstdlib>
#include <cstring>

#include "zcom_com_socket.h"
#include "zcom_connection.h"
#include "zcom_id.h"
#include "zcom_kernel.h"
#include "zcom_kernel_internal.h"
#include "zcom_lock_handler.h"
#include "zcom_log.h"
#include "zcom_object.h"
#include "zcom_object_site.h"
#include "zcom_wire.h"

namespace {

constexpr uint32_t kLoopbackAddress = 0x0100007Fu;  // 127.0.0.1, network order
constexpr size_t kMaxHostLength = 127;

// Only these three names count as this host; any other name is resolved.
bool StandsForThisHost(const char* host) {
    return std::strcmp(host, "127.0.0.1") == 0 || std::strcmp(host, "localhost") == 0 ||
           std::strcmp(host, "localhost.localdomain") == 0;
}

// The decimal port after the ':'; false for anything else.
bool ParsePort(const char* text, uint16_t& port) {
    // A leading digit is required because strtoul would accept leading spaces and a sign: " 80"
    // and "+80" are refused.
    if (*text < '0' || *text > '9') return false;
    char* end = nullptr;
    unsigned long value = std::strtoul(text, &end, 10);
    // Trailing text and values above 65535 fail: "80x" and "70000" are both refused.
    if (*end != '\0' || value > 0xFFFF) return false;
    port = uint16_t(value);
    return true;
}

}  // namespace

bool ZcomObject::Connect(const char* location, uint32_t class_id) {
    if (state_ == ZCOM_STATE_LOCAL) return false;
    // An empty location, or one containing a slash or backslash, is looked up in this kernel;
    // anything else must read "host:port".
    if (location == nullptr || *location == '\0') return ConnectByClass(class_id);
    if (std::strchr(location, '/') != nullptr || std::strchr(location, '\\') != nullptr) {
        return ConnectLocal(class_id);
    }
    return ConnectRemote(location, class_id);
}

bool ZcomObject::ConnectByClass(uint32_t class_id) { return ConnectLocal(class_id); }

bool ZcomObject::ConnectLocal(uint32_t class_id) {
    ZcomKernelInternal* kernel = site_->kernel;
    if (state_ == ZCOM_STATE_LOCAL || kernel == nullptr) return false;
    ZcomObject* found = kernel->FindObject(interface_id_, class_id, false);
    if (found == nullptr) return false;
    // EndCall runs on every path once FindObject has returned an object, whether or not an
    // instance was made.
    ZcomObject* instance = found->CreateInstance();
    if (instance != nullptr) BindLocal(instance, instance->GetClassId());
    kernel->EndCall(found);
    if (instance == nullptr) return false;
    site_->connected = true;
    return true;
}

bool ZcomObject::ConnectRemote(const char* text, uint32_t class_id) {
    if (state_ == ZCOM_STATE_LOCAL || text == nullptr) return false;
    const char* colon = std::strchr(text, ':');
    // The host part may have at most 127 characters; "server:8080" gives the host "server" and the
    // port 8080.
    if (colon == nullptr || size_t(colon - text) > kMaxHostLength) return false;
    std::string host(text, size_t(colon - text));
    uint16_t port = 0;
    if (!ParsePort(colon + 1, port)) return false;
    ZcomKernelInternal* kernel = site_->kernel;
    uint32_t own_address = kernel != nullptr ? kernel->Address() : 0;
    uint16_t own_port = kernel != nullptr ? kernel->Port() : 0;
    uint32_t address;
    if (StandsForThisHost(host.c_str())) {
        address = own_address;
        // When this kernel has no address yet, a different port goes to loopback. An equal port
        // keeps the address at 0, and the check below then takes it local.
        if (address == 0 && port != own_port) address = kLoopbackAddress;
    } else {
        address = ZcomResolveAddress(host.c_str(), 0);
        if (address == 0) return false;
    }
    // A location that names this kernel's own address and port binds locally, without a
    // connection.
    if (kernel != nullptr && address == own_address && port == own_port) return ConnectLocal(class_id);
    return ConnectAt(address, port, class_id);
}

bool ZcomObject::ConnectAt(uint32_t address, uint16_t port, uint32_t class_id) {
    // A failed reply or a zero handle leads to one more try on a fresh request.
    for (int attempt = 0; attempt < 2; ++attempt) {
        if (site_->kernel == nullptr) return false;
        uint32_t cookie = 0;
        ZcomComSend* stream = site_->kernel->OpenRequest(
            this, address, port, ZcomKernelInternal::ReplyKind::kEvent, nullptr, cookie, false, nullptr);
        if (stream == nullptr) return false;
        if (ZcomLog::IsOn()) {
            ZcomString iface, klass, where;
            ZcomFormatId(interface_id_, iface);
            ZcomFormatId(class_id, klass);
            ZcomFormatAddress(address, port, where);
            ZcomLog::Write("%sConnect object (interface %s, class %s) on %s", interface_id_ == 0 ? "* " : "",
                           static_cast<const char*>(iface), static_cast<const char*>(klass),
                           static_cast<const char*>(where));
        }
        // The connect header is a message type, interface id, class id and cookie; the reply
        // carries a handle and a class id.
        stream->WriteInt8(ZCOM_MSG_CONNECT);
        stream->WriteInt32(int32_t(interface_id_));
        stream->WriteInt32(int32_t(class_id));
        stream->WriteInt32(int32_t(cookie));
        int32_t handle = 0, class_read = 0;
        if (SendAndWait(stream, cookie)) {
            stream->ReadInt32(handle);
            stream->ReadInt32(class_read);
        }
        // The stream's state is taken before ArgumentsRead ends the read. Success needs both a
        // sound read and a nonzero handle.
        bool sound = stream->IsOk();
        ArgumentsRead(stream);
        if (sound && handle != 0) {
            BindRemote(uint32_t(handle), address, port, uint32_t(class_read));
            site_->connected = true;
            return true;
        }
    }
    return false;
}

// A local binding keeps the target's address as its handle, takes the kernel's own address and
// port, and becomes an alias.
void ZcomObject::BindLocal(ZcomObject* object, uint32_t class_id) {
    if (state_ == ZCOM_STATE_LOCAL) return;
    target_ = reinterpret_cast<uintptr_t>(object);
    class_id_ = class_id;
    address_ = site_->kernel != nullptr ? site_->kernel->Address() : 0;
    port_ = site_->kernel != nullptr ? site_->kernel->Port() : 0;
    state_ = ZCOM_STATE_ALIAS;
}

void ZcomObject::BindRemote(uint32_t handle, uint32_t address, uint16_t port, uint32_t class_id) {
    if (state_ == ZCOM_STATE_LOCAL) return;
    target_ = handle;
    address_ = address;
    port_ = port;
    class_id_ = class_id;
    // A handle that comes from this kernel's own address and port makes an alias rather than a
    // remote proxy.
    bool own =
        site_->kernel != nullptr && address == site_->kernel->Address() && port == site_->kernel->Port();
    state_ = own ? ZCOM_STATE_ALIAS : ZCOM_STATE_REMOTE;
}

bool ZcomObject::SendAndWait(ZcomStream* stream, uint32_t cookie) {
    ZcomKernelInternal* kernel = site_->kernel;
    // Only a stream of a socket connection, and not a receive stream, can send a request and wait
    // for its reply.
    ZcomComSocket* message = kernel != nullptr && stream != nullptr ? kernel->MessageStream(stream) : nullptr;
    ZcomComSend* request =
        message != nullptr && !kernel->IsReceiveStream(stream) ? static_cast<ZcomComSend*>(message) : nullptr;
    if (request == nullptr) {
        SetError(ZCOM_ERROR_COMMUNICATION);
        return false;
    }
    // Flushed first, because the reply cannot arrive before the request has left.
    request->Flush();
    ZcomConnection& connection = request->Connection();
    int32_t result = connection.WaitForReply(cookie);
    // 1 is the result of Signal. Failure (0) and kCZcomLockEventHandler::kTimedOut-style timeouts
    // (2) close the socket instead.
    if (result != 1) {
        // The reader then ends the connection; every other call waiting on
        // it fails too.
        connection.CloseSocket();
        request->SetError(ZCOM_ERROR_NOT_CONNECTED);
        SetError(ZCOM_ERROR_COMMUNICATION);
        return false;
    }
    return true;
}

void ZcomObject::ReadReference(ZcomStream* stream) {
    if (state_ == ZCOM_STATE_LOCAL || stream == nullptr) return;
    // The fields are reset first, so a failed or zero-handle read leaves the proxy unbound.
    class_id_ = 0;
    address_ = 0;
    port_ = 0;
    state_ = ZCOM_STATE_NONE;
    ZcomComSocket* message = site_->kernel != nullptr ? site_->kernel->MessageStream(stream) : nullptr;
    int32_t class_id = 0, address = 0;
    int16_t port = 0;
    uint32_t handle = 0;
    uint32_t use_address = 0;
    uint16_t use_port = 0;
    stream->ReadInt32(class_id);
    // Over a socket the handle is 32 bits, and the address and port read from the stream are
    // consumed but replaced by the peer's socket address. Otherwise the handle is 64 bits,
    // truncated to 32, and the address read is used.
    if (message != nullptr) {
        int32_t h = 0;
        stream->ReadInt32(h);
        handle = uint32_t(h);
        stream->ReadInt32(address);
        stream->ReadInt16(port);
        use_address = message->Connection().Socket().GetRemoteAddress();
        use_port = message->Connection().Socket().GetRemotePort();
    } else {
        int64_t h = 0;
        stream->ReadInt64(h);
        handle = uint32_t(h);
        stream->ReadInt32(address);
        stream->ReadInt16(port);
        use_address = uint32_t(address);
        use_port = uint16_t(port);
    }
    if (stream->IsOk() && handle != 0) BindRemote(handle, use_address, use_port, uint32_t(class_id));
}

bool ZcomObject::GetProperty(const char* name, uint32_t& value) const {
    // Only "RemoteAddr" is known; it yields the bound address as stored.
    if (name == nullptr || std::strcmp(name, "RemoteAddr") != 0) return false;
    value = address_;
    return true;
}
