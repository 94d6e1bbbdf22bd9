// Handle tables of the kernel, guarded by their own mutex (innermost of the
// kernel's locks after the connection locks).
#include "zcom_pointer_proxy.h"

#include "zcom_stream.h"

// The caller holds mutex_. Issues counter values in turn and wraps from 0xFFFFFFFF to 1, so 0 is
// never returned. It skips values already in use: in the registered table only, or in both tables
// when free_in_both is set.
uint32_t ZcomPointerProxy::NewHandle(bool free_in_both) {
    for (;;) {
        uint32_t v = counter_;
        counter_ = counter_ == 0xFFFFFFFFu ? 1 : counter_ + 1;
        bool used = registered_.entries.count(v) != 0 || (free_in_both && transient_.entries.count(v) != 0);
        if (!used) return v;
    }
}

uint32_t ZcomPointerProxy::RegisterPointer(ZcomObject* object) {
    std::lock_guard<std::mutex> hold(mutex_);
    auto it = registered_.handles.find(object);
    if (it != registered_.handles.end()) {
        // Registering the same object again reuses its handle and only raises the count. For
        // example, register twice and unregister once, and the handle stays.
        registered_.entries[it->second].second += 1;
        return it->second;
    }
    uint32_t handle = NewHandle(false);
    registered_.handles[object] = handle;
    registered_.entries[handle] = {object, 1};
    return handle;
}

bool ZcomPointerProxy::UnregisterPointer(ZcomObject* object) {
    std::lock_guard<std::mutex> hold(mutex_);
    auto it = registered_.handles.find(object);
    if (it == registered_.handles.end()) return false;
    auto entry = registered_.entries.find(it->second);
    // The two maps are erased together, so handles and entries always mirror each other.
    if (--entry->second.second <= 0) {
        registered_.entries.erase(entry);
        registered_.handles.erase(it);
    }
    return true;
}

bool ZcomPointerProxy::WriteHandle(ZcomStream& stream, ZcomObject* object) {
    // A null object travels as handle 0 unless null itself is registered.
    uint32_t handle = 0;
    {
        std::lock_guard<std::mutex> hold(mutex_);
        auto reg = registered_.handles.find(object);
        // Registered handles are written without counting. Only transient handles count the copies
        // still in flight: writing an unregistered object twice gives count 2, so the entry
        // survives two reads.
        if (reg != registered_.handles.end()) {
            handle = reg->second;
        } else if (object != nullptr) {
            auto tr = transient_.handles.find(object);
            if (tr != transient_.handles.end()) {
                handle = tr->second;
                transient_.entries[handle].second += 1;
            } else {
                handle = NewHandle(true);
                transient_.handles[object] = handle;
                transient_.entries[handle] = {object, 1};
            }
        }
    }
    // The stream write runs after the lock is released, so the table is not held during I/O.
    return stream.WriteInt32(int32_t(handle));
}

// The caller holds mutex_. Registered entries are looked up first, and reading one never lowers
// its count.
ZcomObject* ZcomPointerProxy::Take(uint32_t handle) {
    auto reg = registered_.entries.find(handle);
    if (reg != registered_.entries.end()) return reg->second.first;
    auto tr = transient_.entries.find(handle);
    if (tr == transient_.entries.end()) return nullptr;
    ZcomObject* object = tr->second.first;
    // With a transient count of 2, the first read leaves 1 and the second removes the object from
    // both maps.
    if (--tr->second.second <= 0) {
        transient_.handles.erase(object);
        transient_.entries.erase(tr);
    }
    return object;
}

ZcomObject* ZcomPointerProxy::ReadHandle(ZcomStream& stream) {
    int32_t handle = 0;
    if (!stream.ReadInt32(handle)) return nullptr;
    std::lock_guard<std::mutex> hold(mutex_);
    return Take(uint32_t(handle));
}

// Goes through Take just as ReadHandle does, so a transient handle also loses one count here.
ZcomObject* ZcomPointerProxy::ObjectOf(uint32_t handle) {
    std::lock_guard<std::mutex> hold(mutex_);
    return Take(handle);
}

ZcomObject* ZcomPointerProxy::RegisteredObject(uint32_t handle) const {
    std::lock_guard<std::mutex> hold(mutex_);
    auto reg = registered_.entries.find(handle);
    return reg != registered_.entries.end() ? reg->second.first : nullptr;
}

// Returns 0 for an unknown object and changes no count.
uint32_t ZcomPointerProxy::HandleOf(ZcomObject* object) const {
    std::lock_guard<std::mutex> hold(mutex_);
    auto reg = registered_.handles.find(object);
    if (reg != registered_.handles.end()) return reg->second;
    auto tr = transient_.handles.find(object);
    return tr != transient_.handles.end() ? tr->second : 0;
}
