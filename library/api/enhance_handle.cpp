/*
 * Validates handles and keeps a process-wide list of live instances plus a per-thread note of the
 * last one used, so that an export without a handle can still write its failure reason into an
 * instance that exists. CheckHandle and RegisterInstance set the thread's note. UnregisterInstance
 * removes an instance from the list under g_instancesLock. ReportToThreadInstance writes only
 * while that same lock shows the noted instance is still listed. The red-eye session functions
 * pause and resume the processing clock by moving clockStart on.
 */
#include "enhance_handle.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <string>
#include <vector>

namespace {

// Instances that exist, under their lock; an instance is looked up here
// before its error text is written from a call that did not get it.
std::mutex g_instancesLock;
std::vector<const AV_EnhanceHandle*> g_instances;
// Per thread, so one thread's note never names another thread's instance; a note can outlive its
// instance, which is why every report first looks it up in g_instances.
thread_local const AV_EnhanceHandle* t_instance = nullptr;

}  // namespace

int32_t CheckHandle(const AV_EnhanceHandle* handle) {
    if (handle == nullptr) return AV_ErrNullHandle;
    // Only the low byte of version counts, so a stored 0x101 passes as version 1.
    if (std::memcmp(handle->magic, kHandleMagic, sizeof(kHandleMagic)) != 0 ||
        (handle->version & 0xFFu) != kHandleVersion)
        return AV_ErrInvalidHandle;
    t_instance = handle;
    return AV_Ok;
}

void RegisterInstance(AV_EnhanceHandle* handle) {
    std::lock_guard<std::mutex> lock(g_instancesLock);
    try {
        g_instances.push_back(handle);
    } catch (...) {
        return;  // the instance works; only decode reasons do not reach it
    }
    // Set only after push_back succeeds; an instance that could not be listed is never noted,
    // since reports could not find it anyway.
    t_instance = handle;
}

void UnregisterInstance(AV_EnhanceHandle* handle) {
    std::lock_guard<std::mutex> lock(g_instancesLock);
    g_instances.erase(std::remove(g_instances.begin(), g_instances.end(), handle), g_instances.end());
    // Only the calling thread's note can be cleared here; other threads' notes stay stale and are
    // caught by the list lookup in ReportToThreadInstance.
    if (t_instance == handle) t_instance = nullptr;
}

void ReportToThreadInstance(const char* text) {
    try {
        // The lock covers both the lookup and the write, so UnregisterInstance, and with it the
        // deletion that follows it, cannot run in between.
        std::lock_guard<std::mutex> lock(g_instancesLock);
        if (t_instance == nullptr ||
            std::find(g_instances.begin(), g_instances.end(), t_instance) == g_instances.end())
            return;
        // Registered instances are the library's own objects; the const of
        // the thread's note is only that of CheckHandle's argument.
        std::snprintf(const_cast<AV_EnhanceHandle*>(t_instance)->lastError, kErrorTextSize, "%s", text);
    } catch (...) {
    }
}

int64_t ClockMilliseconds() {
    const auto now = std::chrono::steady_clock::now().time_since_epoch();
    return static_cast<int64_t>(std::chrono::duration_cast<std::chrono::milliseconds>(now).count());
}

// The code is returned in every case; nothing is written for an invalid handle, and if composing
// the text throws, the error text is left empty rather than half written.
int32_t ReportInternalFailure(AV_EnhanceHandle* handle, int32_t functionId, int32_t code) {
    if (CheckHandle(handle) == AV_Ok) {
        try {
            std::string work;
            SetErrorText(work, handle->lastError, functionId, AV_MsgInternalFailure);
        } catch (...) {
            handle->lastError[0] = '\0';
        }
    }
    return code;
}

void BeginAnalysedRecord(AV_EnhanceHandle& handle, const AV_Image* record) {
    AV_AnalysedRecord& a = handle.analysed;
    a = AV_AnalysedRecord();
    if (record != nullptr) {
        a.width = record->Width;
        a.height = record->Height;
        a.bytesPerLine = record->BytesPerLine;
        a.colorOrder = record->ColorOrder;
        a.interleave = record->Interleave;
    }
    a.redEyeSession = record != nullptr;
}

void EndRedEyeSession(AV_EnhanceHandle& handle) { handle.analysed.redEyeSession = false; }

void PauseRedEyeSessionClock(AV_EnhanceHandle* handle) {
    if (CheckHandle(handle) != AV_Ok || !handle->analysed.redEyeSession) return;
    handle->analysed.pausedSince = ClockMilliseconds();
}

void ResumeRedEyeSessionClock(AV_EnhanceHandle* handle) {
    if (CheckHandle(handle) != AV_Ok || !handle->analysed.redEyeSession) return;
    AV_AnalysedRecord& a = handle->analysed;
    // pausedSince 0 means no call of the session has returned yet, so there is no pause to add;
    // paused at 10000 and resumed at 12500 moves clockStart on by 2500.
    if (a.pausedSince > 0) {
        const int64_t now = ClockMilliseconds();
        if (now > a.pausedSince) handle->clockStart += now - a.pausedSince;
    }
    a.pausedSince = 0;
}
