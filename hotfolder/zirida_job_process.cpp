// The enhancer job's child processes: the enhancer run and the version
// query. The child's standard output and error come back on one pipe, read
// on the job's thread while it waits; each line is traced in the console
// category as the child wrote it.
#include <csignal>

#include "hotfolder/execute.h"
#include "hotfolder/zirida_job.h"
#include "platform/process/child_process.h"

bool CZiridaJob::ExecuteFile(const std::string& program, const std::vector<std::string>& arguments,
                             const std::string& commandText, uint32_t& exitCode, int64_t timeoutMs) {
    std::lock_guard<std::mutex> guard(processLock_);
    std::vector<std::string> argv;
    argv.reserve(arguments.size() + 1);
    argv.push_back(program);
    argv.insert(argv.end(), arguments.begin(), arguments.end());

    platform::ChildOptions options;
    options.workingFolder = GetFolderPart(program);
    options.idlePriority = Environment().enhancerAtIdlePriority;
    options.timeoutMs = timeoutMs;
    // A child whose job is gone would go on writing outputs nobody disposes
    // of, beside the job that runs the batch again after a restart.
    options.endWithCaller = true;
    const platform::ChildResult child = platform::RunChild(argv, options, [this](const std::string& line) {
        Tracef(kTraceConsole, "Convert: %s", line.c_str());
    });

    if (!child.started) {
        Tracef(TRACE_ERROR, "cannot start process with commandline '%s', error code = %i",
               commandText.c_str(), child.errorNumber);
        return false;
    }
    Tracef(TRACE_TIMING, "ExecuteFile: process returned: %i", child.exitCode);
    if (discardOutput_) {
        discardOutput_ = false;
        outputText_ = child.output;
    } else {
        outputText_ += child.output;
    }
    if (child.timedOut) {
        Tracef(TRACE_ERROR, "process with commandline '%s' killed after %lld ms without ending",
               commandText.c_str(), static_cast<long long>(timeoutMs));
    }
    exitCode =
        child.signal != 0 ? static_cast<uint32_t>(128 + child.signal) : static_cast<uint32_t>(child.exitCode);
    return child.exitCode == 0 && child.signal == 0 && !child.timedOut;
}

EnhancerVersion CZiridaJob::GetEnhancerVersion() {
    const CJobEnvironment& env = Environment();
    std::string program = env.ziridaFolder;
    while (program.size() > 1 && program.back() == '/') program.pop_back();
    program += "/" + env.ziridaExe;
    {
        std::lock_guard<std::mutex> guard(processLock_);
        discardOutput_ = true;
    }
    uint32_t exitCode = 0;
    const bool ran =
        ExecuteFile(program, {"-v"}, "\"" + program + "\" -v", exitCode, env.enhancerTimeoutMsPerImage);
    std::string output;
    {
        std::lock_guard<std::mutex> guard(processLock_);
        output = outputText_;
    }
    if (!ran || output.empty()) return EnhancerVersion();
    return ParseEnhancerVersion(output);
}

std::string CZiridaJob::OutputText() const {
    std::lock_guard<std::mutex> guard(processLock_);
    return outputText_;
}
