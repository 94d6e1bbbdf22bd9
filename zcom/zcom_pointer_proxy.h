// ZcomPointerProxy: the kernel's table that turns object pointers into the
// 32-bit handles that travel on the wire. Registered handles belong to
// registered objects and to instances handed to connecting peers; transient
// handles are given to other objects written into a message and live until
// they are read back. Handle 0 is never issued.
#pragma once

#include <cstdint>
#include <map>
#include <mutex>

class ZcomObject;
class ZcomStream;

class ZcomPointerProxy {
  public:
    // One reference more on the object's registered handle (a new handle
    // with count 1 when it has none); returns the handle.
    uint32_t RegisterPointer(ZcomObject* object);
    // One reference less; the entry goes at 0. False when the object has no
    // registered handle.
    bool UnregisterPointer(ZcomObject* object);
    // Writes the registered handle, else the transient one (count + 1),
    // else a new transient handle.
    bool WriteHandle(ZcomStream& stream, ZcomObject* object);
    // Reads a handle: a registered one gives its object, a transient one
    // gives its object and loses one count; any other gives null.
    ZcomObject* ReadHandle(ZcomStream& stream);
    uint32_t HandleOf(ZcomObject* object) const;
    ZcomObject* ObjectOf(uint32_t handle);
    // The registered handle's object only (transient ones are not looked
    // at and keep their count).
    ZcomObject* RegisteredObject(uint32_t handle) const;

  private:
    struct Table {
        std::map<ZcomObject*, uint32_t> handles;
        std::map<uint32_t, std::pair<ZcomObject*, int32_t>> entries;
    };
    uint32_t NewHandle(bool free_in_both);
    ZcomObject* Take(uint32_t handle);

    mutable std::mutex mutex_;
    Table registered_;
    Table transient_;
    uint32_t counter_ = 1;
};
