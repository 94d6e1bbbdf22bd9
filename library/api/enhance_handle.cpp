#include "enhance_handle.h"

#include <chrono>
#include <cstring>
#include <string>

int32_t CheckHandle(const AV_EnhanceHandle* handle) {
    if (handle == nullptr) return AV_ErrNullHandle;
    if (std::memcmp(handle->magic, kHandleMagic, sizeof(kHandleMagic)) != 0 ||
        (handle->version & 0xFFu) != kHandleVersion)
        return AV_ErrInvalidHandle;
    return AV_Ok;
}

int64_t ClockMilliseconds() {
    const auto now = std::chrono::steady_clock::now().time_since_epoch();
    return static_cast<int64_t>(std::chrono::duration_cast<std::chrono::milliseconds>(now).count());
}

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
    if (a.pausedSince > 0) {
        const int64_t now = ClockMilliseconds();
        if (now > a.pausedSince) handle->clockStart += now - a.pausedSince;
    }
    a.pausedSince = 0;
}
