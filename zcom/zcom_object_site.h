// The per-object record a kernel keeps for a ZcomObject.
#pragma once

#include <atomic>
#include <cstdint>

class ZcomObject;
class ZcomKernelInternal;

struct ZcomObjectSite {
    ZcomObject* object = nullptr;
    // Null once the kernel has gone; the object then never calls it again.
    ZcomKernelInternal* kernel = nullptr;
    // Set when CreateInstance returned another object.
    bool instances_handed_out = false;
    // Handles registered for the object as a per-connection instance.
    int32_t registrations = 0;
    // Served calls running on the object (raised and lowered by the kernel
    // under its mutex; the destructor polls it).
    std::atomic<int32_t> calls_in_progress{0};
    bool registered = false;
    // Bound by a connect: its connection may be dialled anew.
    bool connected = false;
    // Never found by or served to remote peers.
    bool local_only = false;
};
