// The kernel facade and the process-wide kernel.
#include "zcom_kernel.h"

#include <mutex>

#include "zcom_kernel_internal.h"
#include "zcom_runtime.h"

namespace {

// Guards `instance`, the one kernel shared by the process.
std::mutex instance_mutex;
ZcomKernel* instance = nullptr;

}  // namespace

ZcomKernel::ZcomKernel(int32_t connect_wait, int32_t send_wait, int32_t reply_timeout)
    : internal_(new ZcomKernelInternal(this, connect_wait, send_wait, reply_timeout)) {}

// Stops the kernel before its internals are deleted.
ZcomKernel::~ZcomKernel() {
    Uninitialize();
    delete internal_;
}

// Created on first use with zero waits; later calls return the same kernel until it is released.
ZcomKernel* ZcomKernel::GetInstance() {
    std::lock_guard<std::mutex> hold(instance_mutex);
    if (instance == nullptr) instance = new ZcomKernel(0, 0, 0);
    return instance;
}

// The pointer is cleared under the lock, but the kernel is deleted outside it, so that its
// shutdown runs without holding the mutex; a later GetInstance builds a new kernel.
void ZcomKernel::ReleaseInstance() {
    ZcomKernel* old;
    {
        std::lock_guard<std::mutex> hold(instance_mutex);
        old = instance;
        instance = nullptr;
    }
    delete old;
}

bool ZcomKernel::Initialize(int port, const char* address) { return internal_->Initialize(port, address); }
void ZcomKernel::Uninitialize() { internal_->Uninitialize(); }
void ZcomKernel::SetConnectTimeout(int32_t seconds) { internal_->SetConnectTimeout(seconds); }
// Sets the send wait.
void ZcomKernel::SetConnectionOption(int32_t seconds) { internal_->SetSendWait(seconds); }
void ZcomKernel::SetReplyTimeout(int32_t seconds) { internal_->SetReplyTimeout(seconds); }
void ZcomKernel::SetLimits(const ZcomKernelLimits& limits) { internal_->SetLimits(limits); }
ZcomKernelLimits ZcomKernel::GetLimits() const { return internal_->Limits(); }
void ZcomKernel::RegisterObject(ZcomObject* object) { internal_->Proxy().RegisterPointer(object); }
void ZcomKernel::UnregisterObject(ZcomObject* object) { internal_->Proxy().UnregisterPointer(object); }
uint16_t ZcomKernel::GetPort() const { return internal_->Port(); }
// Reports the socket library's startup result.
int32_t ZcomKernel::GetLastError() { return ZcomRuntime::Instance().Sockets().startup_result; }

void ZcomKernel::RunFunction(ZcomThreadFunction function, void* object, ZcomMemoryStream* stream) {
    ZcomThread temporary;
    temporary.StartFunction(function, object, stream, 0);
}

// The waits are set before Initialize so that the kernel starts with them; the kernel stays
// created even when Initialize fails.
bool ZcomInitialize(int port, const char* address, int connect_wait, int send_wait, int reply_timeout) {
    ZcomKernel* kernel = ZcomKernel::GetInstance();
    kernel->SetConnectTimeout(connect_wait);
    kernel->SetConnectionOption(send_wait);
    kernel->SetReplyTimeout(reply_timeout);
    return kernel->Initialize(port, address);
}

void ZcomUninitialize() { ZcomKernel::ReleaseInstance(); }
