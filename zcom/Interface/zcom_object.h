// ZcomObject: the base of every object that can be called across threads or
// the network. An object is a local object registered with its kernel under
// a class id (state 1), a local alias of another object (state 2), or a
// proxy of an object served by another kernel (state 3). Interfaces derive
// from it and implement Invoke as their dispatcher of incoming calls.
//
// Calling a remote object:
//   uint32_t cookie = 0;
//   ZcomStream* s = proxy.BeginInvoke(method, nullptr, nullptr, &cookie);
//   if (s) { *s << arguments; if (proxy.SendAndWait(s, cookie)) *s >> results;
//            proxy.ArgumentsRead(s); }   // always, also after a failure
// Serving a call (in Invoke): read the arguments, ArgumentsRead, run the
// method, then BeginReply(stream, cookie), write the results, SendMessage.
#pragma once

#include <cstdint>

#include "zcom_stream.h"

class ZcomKernel;
class ZcomKernelInternal;
class ZcomLock;
struct ZcomObjectSite;

enum ZcomObjectState : int32_t {
    ZCOM_STATE_NONE = 0,
    ZCOM_STATE_LOCAL = 1,   // registered local object
    ZCOM_STATE_ALIAS = 2,   // local alias of another object
    ZCOM_STATE_REMOTE = 3,  // proxy of an object of another kernel
};

class ZcomObject {
  public:
    // Bound to the given kernel; null: the process-wide kernel.
    explicit ZcomObject(ZcomKernel* kernel = nullptr);
    // Does not return while calls on the object are being served.
    virtual ~ZcomObject();
    // Copies the binding (see operator=); a fresh site of its own.
    ZcomObject(const ZcomObject& other);
    // Nothing when other is this object; else copies error, state, ids,
    // address, port, target and the site's kernel and connected flag. A copy
    // of a registered object becomes a local alias of it.
    ZcomObject& operator=(const ZcomObject& other);

    // The object that serves one incoming connection (default: this).
    virtual ZcomObject* CreateInstance() { return this; }
    // Default: delete this.
    virtual void Release() { delete this; }
    // The last connection over which the object was called has ended.
    virtual void Disconnected();
    // Dispatcher of incoming calls; an unknown method sets error 3 and
    // sends nothing.
    virtual void Invoke(ZcomStream* stream, uint16_t method, uint32_t cookie) = 0;

    // Only when the class id is 0 and the state 0: registers the object with
    // its kernel's handle table; state 1.
    void Register(uint32_t class_id);
    // A registered object becomes findable by remote peers.
    bool Announce();
    // No longer findable; one handle reference less. True when the kernel
    // knew the object.
    bool Unregister();
    // A remote proxy with a target goes back to state 0.
    void Detach();

    int32_t GetError() const { return error_; }
    void SetError(int32_t code) {
        if (error_ == ZCOM_OK) error_ = code;
    }
    int32_t GetState() const { return state_; }
    uintptr_t GetTarget() const { return target_; }
    uint32_t GetInterfaceId() const { return interface_id_; }
    uint32_t GetClassId() const { return class_id_; }
    uint32_t GetAddress() const { return address_; }
    uint16_t GetPort() const { return port_; }
    ZcomKernel* GetKernelInternal() const;
    // Only when not yet set.
    void SetInterfaceId(uint32_t id) {
        if (interface_id_ == 0) interface_id_ = id;
    }
    bool IsBound() const { return state_ != ZCOM_STATE_NONE; }

    // Client side: opens a request for method on this proxy. With a reply
    // lock, the lock is unlocked when the reply has arrived or the connection
    // has ended (the caller locks it before and again to wait). Without one,
    // the request expects a reply that SendAndWait waits for. Null (error 2)
    // when there is no connection. The cookie of the request goes to *cookie.
    ZcomStream* BeginInvoke(uint16_t method, ZcomLock* reply_lock, const char* pass_phrase,
                            uint32_t* cookie = nullptr);
    // A one-way request (cookie 0, no reply).
    ZcomStream* BeginInvokeMethod(uint16_t method, const char* pass_phrase);
    // The message in the stream has been read completely (arguments when
    // serving, results when calling); the stream is no longer the caller's.
    bool ArgumentsRead(ZcomStream* stream);
    // A served call refuses what its caller sent: the connection the call
    // came over is closed, and no reply follows.
    void RefuseCaller(ZcomStream* stream);
    // Starts the reply to a served call in its own stream.
    void BeginReply(ZcomStream* stream, uint32_t cookie);
    // Hands a complete request or reply to the kernel for sending.
    bool SendMessage(ZcomStream* stream);

    // Client side: binds this proxy. A location with '/' or '\' or none at
    // all looks for an announced object of this process; any other text is
    // "host:port". Registered objects are never rebound.
    bool Connect(const char* location, uint32_t class_id);
    bool ConnectByClass(uint32_t class_id);
    bool ConnectLocal(uint32_t class_id);
    bool ConnectRemote(const char* host_port, uint32_t class_id);
    void BindLocal(ZcomObject* object, uint32_t class_id);
    void BindRemote(uint32_t handle, uint32_t address, uint16_t port, uint32_t class_id);
    // Sends the request and waits for its reply up to the kernel's reply
    // timeout (no limit when it is 0). False (error 2): no reply, and the
    // connection has been closed. The caller calls ArgumentsRead afterwards
    // in every case.
    bool SendAndWait(ZcomStream* stream, uint32_t cookie);
    // Reads an object reference written by a kernel into this proxy.
    void ReadReference(ZcomStream* stream);
    // "RemoteAddr": the kernel address of the object (network order).
    bool GetProperty(const char* name, uint32_t& value) const;

  protected:
    // Objects of local-only interfaces are never found by or served to
    // remote peers.
    void MarkLocalOnly();

  private:
    friend class ZcomKernelInternal;
    void Rebind();
    // Up to two connect requests to the kernel at address and port.
    bool ConnectAt(uint32_t address, uint16_t port, uint32_t class_id);
    ZcomStream* StartRequest(class ZcomComSend* stream, uint16_t method, uint32_t cookie,
                             uint32_t* cookie_out);

    friend struct ZcomObjectSite;

    int32_t error_ = ZCOM_OK;
    int32_t state_ = ZCOM_STATE_NONE;
    uint32_t interface_id_ = 0;
    uint32_t class_id_ = 0;
    uint32_t address_ = 0;
    uint16_t port_ = 0;
    // State 1: this; state 2: the object stood for; state 3: its handle.
    uintptr_t target_ = 0;
    ZcomObjectSite* site_;
};

// Object pointers travel as handles of the kernel that owns them.
inline ZcomStream& operator<<(ZcomStream& s, const ZcomObject* object) {
    s.WritePointer(object);
    return s;
}
