// The older level's kernel: listening socket and accept thread, the
// connection records, the table of served objects and of the handles given
// to peers, and the bookkeeping of this process's proxies.
#include "zcom_older_kernel.h"

#include <algorithm>
#include <chrono>
#include <cstdarg>
#include <cstring>

#include "platform/sockets/tcp_socket.h"
#include "zcom_log.h"
#include "zcom_older_id.h"
#include "zcom_older_object.h"

namespace zcom_older {

namespace {

// Pauses of the accepting thread after a failed accept: the first, and the
// longest the doubling reaches.
constexpr uint32_t kAcceptPauseFirstMs = 100;
// Starting at 100 ms, the pauses double through 200, 400 and 800 and then stay at 1000.
constexpr uint32_t kAcceptPauseLastMs = 1000;

}  // namespace

ZcomKernel::ZcomKernel() : listener_(1024) {}

ZcomKernel::~ZcomKernel() { Uninitialize(); }

ZcomKernel* ZcomKernel::GetInstance() {
    // A function-local static, built on the first call; its destructor runs Uninitialize at
    // process exit.
    static ZcomKernel kernel;
    return &kernel;
}

bool ZcomKernel::Initialize(uint16_t port) {
    std::lock_guard<std::mutex> hold(mutex_);
    // A second call returns true without binding again, even when it passes a different port.
    if (initialized_) return true;
    // Closing on failure leaves the listener ready for a later Initialize to try again.
    if (!listener_.Bind(kLoopback, port) || !listener_.Listen(4)) {
        listener_.Close();
        return false;
    }
    // These come from the bound socket, so they hold the port that was actually bound.
    address_ = listener_.GetLocalAddress();
    port_ = listener_.GetLocalPort();
    initialized_ = true;
    // The loop starts only after initialized_ is true, so its first check under mutex_ does not
    // end it at once.
    accept_thread_ = std::thread([this] { AcceptLoop(); });
    Log("Initialize %s", ZcomAddressText(address_, port_).c_str());
    return true;
}

void ZcomKernel::Uninitialize() {
    {
        std::lock_guard<std::mutex> hold(mutex_);
        // Two things end the accept loop: closing the listener ends a blocked Accept, and clearing
        // the flag ends a pause once notify_all wakes it.
        initialized_ = false;
        address_ = 0;
        port_ = 0;
        listener_.Close();
    }
    accept_wake_.notify_all();
    if (accept_thread_.joinable()) accept_thread_.join();
    // The records are moved out so that they are closed and joined without holding mutex_.
    std::list<std::shared_ptr<ZcomConnection>> connections;
    {
        std::lock_guard<std::mutex> hold(mutex_);
        connections.swap(connections_);
        // With the handles gone, BeginCall finds no object for any later invoke.
        served_.clear();
        handles_.clear();
    }
    for (auto& connection : connections) {
        if (connection->IsOpen()) {
            // Code 5 is the close message that Serve stops on. It is written under the send lock
            // so it cannot fall into the middle of another writer's message.
            connection->SendLock().Lock();
            connection->Stream().WriteInt8(5);
            connection->Stream().Flush();
            connection->SendLock().Unlock();
        }
        connection->Close();
    }
    for (auto& connection : connections) {
        // Every record is closed before any thread is joined, so all the threads wind down at the
        // same time instead of one after another.
        if (connection->thread_.joinable()) connection->thread_.join();
    }
    if (!connections.empty()) Log("Uninitialize");
}

bool ZcomKernel::IsInitialized() const {
    std::lock_guard<std::mutex> hold(mutex_);
    return initialized_;
}

uint32_t ZcomKernel::GetAddress() const {
    std::lock_guard<std::mutex> hold(mutex_);
    return address_;
}

uint16_t ZcomKernel::GetPort() const {
    std::lock_guard<std::mutex> hold(mutex_);
    return port_;
}

std::string ZcomKernel::AddressText() const {
    std::lock_guard<std::mutex> hold(mutex_);
    return ZcomAddressText(address_, port_);
}

void ZcomKernel::AcceptLoop() {
    uint32_t pause_ms = kAcceptPauseFirstMs;
    bool failing = false;
    for (;;) {
        // Each pass joins the threads of finished records before it blocks in Accept.
        ReapEnded();
        auto connection = std::make_shared<ZcomConnection>(*this);
        int error = 0;
        if (!listener_.Accept(connection->socket_, &error)) {
            // Only a listening socket that is closed or no longer valid ends
            // the loop; a shortage of descriptors, buffers or memory, or a
            // connection aborted before it was taken, is waited out.
            if (listener_.GetState() != ZCOM_SOCKET_LISTENING || platform::AcceptFailureIsLasting(error))
                break;
            // Error 0 is retried at once, with no pause and no count.
            if (error == 0) continue;
            ++accept_failures_;
            // Only the first failure of a run is logged; a later success logs the recovery.
            if (!failing) {
                failing = true;
                Log("Accept failed on %s (%s); accepting again after pauses", AddressText().c_str(),
                    std::strerror(error));
            }
            // False when Uninitialize cleared initialized_ during the pause.
            if (!PauseAccepting(pause_ms)) break;
            pause_ms = std::min(pause_ms * 2, kAcceptPauseLastMs);
            continue;
        }
        if (failing) Log("Accepting again on %s", AddressText().c_str());
        failing = false;
        pause_ms = kAcceptPauseFirstMs;
        // The remote address is recorded before mutex_ is taken.
        connection->remote_address_ = connection->socket_.GetRemoteAddress();
        connection->remote_port_ = connection->socket_.GetRemotePort();
        std::unique_lock<std::mutex> hold(mutex_);
        // Uninitialize ran during Accept. Leaving the loop drops the record, and its destructor
        // closes it.
        if (!initialized_) break;
        // Only accepted connections count toward the limit; connections dialled from this side
        // never do.
        if (accepted_open_ >= kMaxConnections) {
            hold.unlock();
            Log("Connection from %s refused: %u connections open",
                ZcomAddressText(connection->remote_address_, connection->remote_port_).c_str(),
                unsigned(kMaxConnections));
            connection->Close();
            continue;
        }
        // accepted_ makes Serve demand the first message within the stall time and makes the
        // thread give back its count.
        connection->accepted_ = true;
        ++accepted_open_;
        connections_.push_back(connection);
        StartConnection(connection);
    }
}

bool ZcomKernel::PauseAccepting(uint32_t ms) {
    std::unique_lock<std::mutex> hold(mutex_);
    // wait_for returns true when the predicate holds, that is, when the kernel was uninitialized.
    // So this gives true only when the full pause passed and the kernel is still initialized.
    return !accept_wake_.wait_for(hold, std::chrono::milliseconds(ms), [this] { return !initialized_; });
}

void ZcomKernel::ReapEnded() {
    std::list<std::shared_ptr<ZcomConnection>> ended;
    {
        std::lock_guard<std::mutex> hold(mutex_);
        for (auto it = connections_.begin(); it != connections_.end();) {
            if ((*it)->finished_) {
                // Post-incrementing before splice keeps the loop iterator valid; the node moves
                // without a copy.
                ended.splice(ended.end(), connections_, it++);
            } else {
                ++it;
            }
        }
    }
    // The joins happen outside mutex_, and the records are destroyed when `ended` goes out of
    // scope.
    for (auto& connection : ended) {
        if (connection->thread_.joinable()) connection->thread_.join();
    }
}

void ZcomKernel::StartConnection(const std::shared_ptr<ZcomConnection>& connection) {
    // The list keeps the record alive until its thread has been joined.
    ZcomConnection* record = connection.get();
    // The thread holds a raw pointer, not a shared_ptr, so it never keeps its own record alive.
    record->thread_ = std::thread([this, record] {
        record->Serve();
        // This runs before finished_ is set, so a reaped record has already given back its count.
        if (record->accepted_) --accepted_open_;
        record->finished_ = true;
    });
}

// Unlike ReapEnded, this selects records by IsOpen. A record that is closed but still inside Serve
// is joined here, which blocks the caller until Serve returns.
void ZcomKernel::DropClosed() {
    std::list<std::shared_ptr<ZcomConnection>> ended;
    {
        std::lock_guard<std::mutex> hold(mutex_);
        for (auto it = connections_.begin(); it != connections_.end();) {
            if (!(*it)->IsOpen()) {
                ended.splice(ended.end(), connections_, it++);
            } else {
                ++it;
            }
        }
    }
    for (auto& connection : ended) {
        if (connection->thread_.joinable()) connection->thread_.join();
    }
}

bool ZcomKernel::EnterWaiter(const std::shared_ptr<ZcomConnection>& connection, ZcomReplyWaiter& waiter) {
    // The reset comes before registration, so a Set left over from an earlier use of the waiter
    // does not count as a reply.
    waiter.replied_.Reset();
    waiter.cookie_ = NextCookie();
    // The waiter's shared_ptr keeps the connection alive while it waits.
    waiter.connection_ = connection;
    // AddWaiter fails once WakeAll has ended the connection.
    if (connection->AddWaiter(waiter)) return true;
    waiter.connection_.reset();
    return false;
}

std::shared_ptr<ZcomConnection> ZcomKernel::OpenConnection(uint32_t address, uint16_t port,
                                                           ZcomReplyWaiter* waiter) {
    DropClosed();
    // Own connections are never shared; this leaves them out.
    auto shared_open = [&](const std::shared_ptr<ZcomConnection>& c) {
        return c->IsOpen() && !c->own_ && c->remote_address_ == address && c->remote_port_ == port;
    };
    std::shared_ptr<ZcomConnection> found;
    {
        std::lock_guard<std::mutex> hold(mutex_);
        // When several records match, the last one in the list wins.
        for (auto& connection : connections_)
            if (shared_open(connection)) found = connection;
    }
    if (found == nullptr) {
        // The connect waits without the kernel mutex.
        auto fresh = std::make_shared<ZcomConnection>(*this);
        // After connecting without the lock, the list is searched again. If another thread opened
        // a matching connection meanwhile, that one is used and fresh is destroyed when it goes
        // out of scope.
        if (!fresh->socket_.Connect(address, port)) return nullptr;
        fresh->remote_address_ = address;
        fresh->remote_port_ = port;
        std::lock_guard<std::mutex> hold(mutex_);
        for (auto& connection : connections_)
            if (shared_open(connection)) found = connection;
        if (found == nullptr) {
            found = fresh;
            connections_.push_back(found);
            StartConnection(found);
        }
    }
    // A failed waiter gives null even though the connection stays in the list.
    if (waiter != nullptr && !EnterWaiter(found, *waiter)) return nullptr;
    return found;
}

std::shared_ptr<ZcomConnection> ZcomKernel::DialOwnConnection(uint32_t address, uint16_t port,
                                                              ZcomReplyWaiter* waiter) {
    DropClosed();
    auto fresh = std::make_shared<ZcomConnection>(*this);
    // own_ is set before the record enters the list, so shared_open never picks it.
    fresh->own_ = true;
    if (!fresh->socket_.Connect(address, port)) return nullptr;
    fresh->remote_address_ = address;
    fresh->remote_port_ = port;
    {
        std::lock_guard<std::mutex> hold(mutex_);
        connections_.push_back(fresh);
        StartConnection(fresh);
    }
    if (waiter != nullptr && !EnterWaiter(fresh, *waiter)) return nullptr;
    return fresh;
}

std::shared_ptr<ZcomConnection> ZcomKernel::UseConnection(uint64_t id, ZcomReplyWaiter* waiter) {
    std::shared_ptr<ZcomConnection> found;
    {
        std::lock_guard<std::mutex> hold(mutex_);
        for (auto& connection : connections_)
            if (connection->Id() == id && connection->IsOpen()) found = connection;
    }
    if (found == nullptr) return nullptr;
    if (waiter != nullptr && !EnterWaiter(found, *waiter)) return nullptr;
    return found;
}

// Closed records are matched here too. Abort resets the socket, Close shuts it down; either way
// Serve then ends.
void ZcomKernel::EndConnection(uint64_t id, bool abort) {
    std::shared_ptr<ZcomConnection> found;
    {
        std::lock_guard<std::mutex> hold(mutex_);
        for (auto& connection : connections_)
            if (connection->Id() == id) found = connection;
    }
    if (found == nullptr) return;
    if (abort) {
        found->Abort();
    } else {
        found->Close();
    }
}

// streams_ is guarded by its own mutex, separate from mutex_.
ZcomConnection* ZcomKernel::ConnectionOfStream(const ZcomStream* stream) {
    std::lock_guard<std::mutex> hold(streams_mutex_);
    auto it = streams_.find(stream);
    return it != streams_.end() ? it->second : nullptr;
}

void ZcomKernel::AddStream(const ZcomStream* stream, ZcomConnection* connection) {
    std::lock_guard<std::mutex> hold(streams_mutex_);
    streams_[stream] = connection;
}

void ZcomKernel::RemoveStream(const ZcomStream* stream) {
    std::lock_guard<std::mutex> hold(streams_mutex_);
    streams_.erase(stream);
}

bool ZcomKernel::RegisterObject(ZcomObject* object) {
    if (object == nullptr) return false;
    std::lock_guard<std::mutex> hold(mutex_);
    // Registering the same object again moves it to the end; since FindObject returns the first
    // match, it then loses to other objects of the same interface.
    for (auto it = served_.begin(); it != served_.end(); ++it) {
        if (*it == object) {
            served_.erase(it);
            break;
        }
    }
    served_.push_back(object);
    Log("Object (interface %s, class %s) registered", ZcomIdText(object->GetInterfaceId()).c_str(),
        ZcomIdText(object->GetClassId()).c_str());
    return true;
}

bool ZcomKernel::UnregisterObject(ZcomObject* object) {
    std::lock_guard<std::mutex> hold(mutex_);
    for (auto it = served_.begin(); it != served_.end(); ++it) {
        if (*it == object) {
            served_.erase(it);
            Log("Object (interface %s, class %s) unregistered", ZcomIdText(object->GetInterfaceId()).c_str(),
                ZcomIdText(object->GetClassId()).c_str());
            return true;
        }
    }
    return false;
}

ZcomObject* ZcomKernel::FindObject(uint32_t interface_id, uint32_t class_id) {
    std::lock_guard<std::mutex> hold(mutex_);
    for (ZcomObject* object : served_) {
        // A class id of 0 matches any class of the interface.
        if (object->GetInterfaceId() == interface_id && (class_id == 0 || object->GetClassId() == class_id))
            return object;
    }
    return nullptr;
}

uint32_t ZcomKernel::HandleOf(ZcomObject* instance) {
    // 0 stands for no object, and the connect reply sends it as the handle.
    if (instance == nullptr) return 0;
    std::lock_guard<std::mutex> hold(mutex_);
    // A linear search gives an instance the same handle on every connect.
    for (auto& entry : handles_) {
        if (entry.second == instance) return entry.first;
    }
    uint32_t handle = next_handle_++;
    // After a wrap, numbering restarts at 1, so 0 is never handed out again.
    if (next_handle_ == 0) next_handle_ = 1;
    handles_[handle] = instance;
    return handle;
}

ZcomObject* ZcomKernel::ObjectOfHandle(uint32_t handle) {
    std::lock_guard<std::mutex> hold(mutex_);
    auto it = handles_.find(handle);
    return it != handles_.end() ? it->second : nullptr;
}

ZcomObject* ZcomKernel::BeginCall(uint32_t handle) {
    std::lock_guard<std::mutex> hold(mutex_);
    auto it = handles_.find(handle);
    if (it == handles_.end()) return nullptr;
    // calls_ counts the invokes running on each object, and Withdraw waits on it.
    ++calls_[it->second];
    return it->second;
}

void ZcomKernel::EndCall(ZcomObject* object) {
    {
        std::lock_guard<std::mutex> hold(mutex_);
        auto it = calls_.find(object);
        // The entry is erased when it reaches zero, so Withdraw's predicate sees no entry.
        if (it != calls_.end() && --it->second == 0) calls_.erase(it);
    }
    call_ended_.notify_all();
}

uint32_t ZcomKernel::NextCookie() {
    std::lock_guard<std::mutex> hold(mutex_);
    uint32_t cookie = next_cookie_++;
    // Cookies wrap past 0 the same way handles do.
    if (next_cookie_ == 0) next_cookie_ = 1;
    return cookie;
}

void ZcomKernel::Track(ZcomObject* object) {
    std::lock_guard<std::mutex> hold(objects_mutex_);
    objects_.insert(object);
}

void ZcomKernel::Withdraw(ZcomObject* object) {
    std::unique_lock<std::mutex> hold(mutex_);
    for (auto it = handles_.begin(); it != handles_.end();) {
        it = it->second == object ? handles_.erase(it) : std::next(it);
    }
    for (auto it = served_.begin(); it != served_.end();) {
        it = *it == object ? served_.erase(it) : std::next(it);
    }
    // With its handles gone, no new call can begin, so this waits only for the calls already
    // running.
    call_ended_.wait(hold, [&] { return calls_.find(object) == calls_.end(); });
}

void ZcomKernel::Forget(ZcomObject* object) {
    {
        std::lock_guard<std::mutex> hold(objects_mutex_);
        objects_.erase(object);
    }
    // objects_mutex_ is released before Withdraw takes mutex_, so the two are not held together
    // here.
    Withdraw(object);
}

void ZcomKernel::UnbindProxiesOf(uint64_t connection_id) {
    std::lock_guard<std::mutex> hold(objects_mutex_);
    for (ZcomObject* object : objects_) {
        // Only remote proxies bound to the ended connection are unbound.
        if (object->GetState() == kStateRemote && object->connection_id_ == connection_id) object->Unbind();
    }
}

void ZcomKernel::Log(const char* format, ...) {
    // With no logger, or one that is off, the arguments are never formatted.
    if (log_ == nullptr || !log_->IsOn()) return;
    va_list args;
    va_start(args, format);
    log_->WriteV(format, args);
    va_end(args);
}

// These free functions forward to the single kernel.
bool ZcomInitialize(uint16_t port) { return ZcomKernel::GetInstance()->Initialize(port); }

void ZcomUninitialize() { ZcomKernel::GetInstance()->Uninitialize(); }

std::string ZcomKernelAddressText() { return ZcomKernel::GetInstance()->AddressText(); }

}  // namespace zcom_older
