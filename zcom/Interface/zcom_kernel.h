// ZcomKernel: the per-process hub of the library. It listens on one TCP
// address and port, accepts and dials connections, keeps the registry of
// local objects and the announced ones among them, serves incoming calls on
// pool threads and bounds connecting, sending and waiting for replies.
#pragma once

#include <cstdint>

#include "zcom_thread.h"

class ZcomKernelInternal;

// What one kernel grants its peers, so that no peer can hold unbounded
// memory, descriptors or threads. The defaults are those of the README's
// Zcom limits; tests shorten them.
struct ZcomKernelLimits {
    // Accepted connections open at once. When they are all taken, a
    // newcomer takes the place of the oldest connection that has not yet
    // sent a whole message, else of the one whose last whole message is
    // oldest, provided that was at least stall_ms ago and no call of it is
    // being served; with neither, the newcomer is closed as soon as it is
    // accepted.
    uint32_t max_connections = 256;
    // A message whose code byte has arrived and whose further bytes make no
    // progress for this long closes its connection; so does an accepted
    // connection that has not sent a whole first message within it.
    uint32_t stall_ms = 30000;
    // The least average rate of a message: from its code byte on (from the
    // accept for a connection's first message), its reads may wait at most
    // stall_ms plus the time its bytes received so far take at this rate;
    // past that its connection is closed, however the bytes trickle in.
    uint32_t min_bytes_per_second = 64u * 1024u;
    // Bytes held by received messages (framed ones read, queued or being
    // served, the arguments a raw call has read, and what a served call
    // builds from them) across all connections. A message that would pass
    // it waits for room (see ZcomKernelInternal::TakeFrameBytes), at
    // most stall_ms; then it closes its connection. Messages of at most
    // 64 KiB are held on a reserve of their own connection instead (at
    // most 64 KiB each), so they are served whoever holds the budget; one
    // connection holds at most one largest frame (16 MiB) of the budget.
    uint64_t frame_budget_bytes = 256u * 1024u * 1024u;
};

class ZcomKernel {
  public:
    // Waits in seconds; 0 = no limit (the send wait then falls back to
    // kDefaultSendWait, so that a peer that stops reading cannot hold a
    // sender for ever).
    ZcomKernel(int32_t connect_wait, int32_t send_wait, int32_t reply_timeout);
    virtual ~ZcomKernel();
    ZcomKernel(const ZcomKernel&) = delete;
    ZcomKernel& operator=(const ZcomKernel&) = delete;

    static constexpr int32_t kDefaultSendWait = 30;

    // The process-wide kernel, created with waits (0, 0, 0) on first call.
    static ZcomKernel* GetInstance();
    static void ReleaseInstance();

    // Listens on exactly the given address ("0.0.0.0": every interface; a
    // host name: its first IPv4 address) and port (0: the system's choice).
    bool Initialize(int port, const char* address);
    void Uninitialize();

    void SetConnectTimeout(int32_t seconds);
    void SetConnectionOption(int32_t seconds);
    void SetReplyTimeout(int32_t seconds);
    // Takes effect for connections accepted and messages begun afterwards.
    void SetLimits(const ZcomKernelLimits& limits);
    ZcomKernelLimits GetLimits() const;
    // One handle reference more or less for a registered object.
    void RegisterObject(class ZcomObject* object);
    void UnregisterObject(class ZcomObject* object);
    // The port on which the kernel listens (0 while it does not).
    uint16_t GetPort() const;
    // The socket start-up result (0 = sockets available).
    static int32_t GetLastError();
    static void RunFunction(ZcomThreadFunction function, void* object, ZcomMemoryStream* stream);

    ZcomKernelInternal* Internal() const { return internal_; }

  private:
    ZcomKernelInternal* internal_;
};

// On the process-wide kernel: the three waits, then Initialize.
bool ZcomInitialize(int port, const char* address, int connect_wait, int send_wait, int reply_timeout);
void ZcomUninitialize();
