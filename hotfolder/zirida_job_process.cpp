// The enhancer job's child processes: the enhancer run and the version
// query. The child's standard output and error come back on one pipe, read
// on the job's thread while it waits; each line is traced in the console
// category as the child wrote it.
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstring>

#include "hotfolder/execute.h"
#include "hotfolder/zirida_job.h"
#include "platform/process/child_process.h"

std::string EnhancerProgram(const CJobEnvironment& environment) {
    std::string folder = environment.ziridaFolder;
    while (folder.size() > 1 && folder.back() == '/') folder.pop_back();
    return folder + "/" + environment.ziridaExe;
}

std::string EnhancerStartFailure(const std::string& program, int error, const std::string& failedStep) {
    if (!failedStep.empty())
        return "enhancer cannot be started: " + program + ": " + failedStep + ": " + std::strerror(error);
    const char* what =
        error == ENOENT || error == ENOTDIR ? "enhancer not found: " : "enhancer cannot be started: ";
    return what + program + ": " + std::strerror(error);
}

std::string EnhancerProblem(const CJobEnvironment& environment) {
    const std::string program = EnhancerProgram(environment);
    struct stat st {};
    if (::stat(program.c_str(), &st) != 0) return EnhancerStartFailure(program, errno);
    if (S_ISDIR(st.st_mode)) return EnhancerStartFailure(program, EISDIR);
    if (::access(program.c_str(), X_OK) != 0) return EnhancerStartFailure(program, errno);
    return std::string();
}

bool IsEnhancerStartReport(const std::string& text) {
    return text.rfind("enhancer not found: ", 0) == 0 || text.rfind("enhancer cannot be started: ", 0) == 0;
}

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

    startError_ = child.started ? 0 : child.errorNumber;
    // The working folder is the program's own: when it cannot be entered,
    // the program is what is not found or cannot be started.
    startFailedStep_ = child.started || child.failedStep.rfind("cannot change to the working folder", 0) == 0
                           ? std::string()
                           : child.failedStep;
    endedByStop_ = child.stopped;
    childDied_ = false;
    childEnd_.clear();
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
    if (child.timedOut) {
        childDied_ = true;
        childEnd_ = "it did not end within " + std::to_string(timeoutMs / 1000) + " s and was ended";
    } else if (child.signal != 0) {
        childDied_ = true;
        const char* name = ::strsignal(child.signal);
        childEnd_ = "it died of signal " + std::to_string(child.signal) + " (" +
                    (name != nullptr ? name : "unknown") + ")";
    } else if (child.exitCode != 0) {
        // The enhancer's own codes (1 to 5) say what failed; any other is a
        // crash.
        childDied_ = child.exitCode < 1 || child.exitCode > 5;
        childEnd_ = "it ended with exit code " + std::to_string(child.exitCode);
    }
    return child.exitCode == 0 && child.signal == 0 && !child.timedOut;
}

EnhancerVersion CZiridaJob::GetEnhancerVersion() {
    const CJobEnvironment& env = Environment();
    const std::string program = EnhancerProgram(env);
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
