// The asynchronous call of the executor and its jobs, and the listener
// interface through which jobs report to their executor and the executor
// to the program. Asynchronous calls run locally only: the third argument
// is a typed listener, never an address carried as a number, and these
// objects are never served to a remote peer.
#pragma once

#include <cstdint>
#include <string>

class CExecJob;

class CExecuteCallback {
  public:
    virtual ~CExecuteCallback() = default;
    // code: the executor event codes (0 started, 1 job queued, 2 job started,
    // 3 job finished, 4 idle, 5 error, 6 information, 7 stop request); job may
    // be null.
    virtual void OnEvent(int32_t code, std::string text, CExecJob* job) = 0;
};

class IAsyncExecute {
  public:
    virtual ~IAsyncExecute() = default;
    virtual void Execute(int32_t a, int32_t b, CExecuteCallback* c) = 0;
    // Runs object->Execute(a, b, c) on a worker thread; the caller does not
    // wait. The object must outlive the call.
    static void ExecuteAsync(IAsyncExecute* object, int32_t a, int32_t b, CExecuteCallback* c);
};
