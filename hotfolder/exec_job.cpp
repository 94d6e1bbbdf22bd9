// Job base and batch description.
#include "hotfolder/exec_job.h"

#include "hotfolder/daily_log.h"

#include <QString>
#include <algorithm>
#include <cctype>
#include <chrono>
#include <thread>

#include "hotfolder/execute.h"

CJobSettings::CJobSettings(bool folderMode_, std::string source_, std::string destination_,
                           std::string trigger_, const std::string& fileTypes_, std::string temporaryTrigger_,
                           std::string parameterFile_, int32_t unsupportedHandling_,
                           std::string destinationMarker_, std::string destinationTrigger_,
                           bool overwriteDestination_)
    : folderMode(folderMode_),
      source(std::move(source_)),
      destination(std::move(destination_)),
      trigger(std::move(trigger_)),
      destinationTrigger(std::move(destinationTrigger_)),
      temporaryTrigger(std::move(temporaryTrigger_)),
      parameterFile(std::move(parameterFile_)),
      fileTypes(fileTypes_),
      destinationMarker(std::move(destinationMarker_)),
      overwriteDestination(overwriteDestination_),
      unsupportedHandling(unsupportedHandling_) {
    // Each byte goes through unsigned char because std::tolower needs a value representable as
    // unsigned char (or EOF), and a negative char there is undefined behaviour.
    std::transform(fileTypes.begin(), fileTypes.end(), fileTypes.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
}

CExecJob::CExecJob(CExecute* executor, std::string name, std::unique_ptr<CJobSettings> settings)
    : settings_(std::move(settings)), name_(std::move(name)), executor_(executor) {
    // Without an executor the job has no trace handle, so Trace prints nothing and not even the
    // creation line is written.
    if (executor_ != nullptr) {
        trace_ = &executor_->GetTrace();
        Trace(TRACE_STATE, "Job '%s' created", name_);
    }
}

void CExecJob::Trace(int category, const char* format, const std::string& text) const {
    if (trace_ != nullptr) trace_->Printf(category, format, EscapeTraceText(text).c_str());
}

// Marks the job as run by an executor rather than standalone, and ignores what the three steps
// return. The code-3 report lets the executor's OnEvent move the job to its finished list and free
// the slot; report is only tested for null, never called.
void CExecJob::Execute(int32_t, int32_t slot, CExecuteCallback* report) {
    slot_ = slot;
    standalone_ = false;
    Initialize();
    Run();
    Finalize();
    if (report != nullptr && executor_ != nullptr) executor_->OnEvent(3, "finish", this);
}

bool CExecJob::Initialize() {
    Trace(TRACE_STATE, "Job '%s' initialized", name_);
    // The base steps only trace, set the state and wait (half a second here, a second in Run).
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    SetState(kJobInitialised);
    return true;
}

bool CExecJob::Run() {
    Trace(TRACE_STATE, "Job '%s' executing", name_);
    SetState(kJobRunning);
    std::this_thread::sleep_for(std::chrono::milliseconds(1000));
    return true;
}

bool CExecJob::Finalize() {
    Trace(TRACE_STATE, "Job '%s' finalized", name_);
    return true;
}

bool CExecJob::SaveState(ZcomContainer& state) {
    // The UTF-8 name becomes UTF-16 for the wide-string entry; CreateFromState turns it back.
    const std::u16string id = QString::fromStdString(name_).toStdU16String();
    return state.SetWString("Id", id.c_str());
}

std::unique_ptr<CExecJob> CExecJob::CreateFromState(CExecute* executor, const ZcomContainer& state) {
    // "Id" is written as a wide string; it is read back as one.
    const char16_t* id = state.GetWString("Id");
    // A state without "Id" gives a job with an empty name.
    const std::string name = id != nullptr ? QString::fromStdU16String(id).toStdString() : std::string();
    // The restored job has no batch description: Settings() returns null for it.
    return std::make_unique<CExecJob>(executor, name, nullptr);
}
