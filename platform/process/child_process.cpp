// Linux implementation of child processes: fork and execvp with the output
// pipe on descriptors 1 and 2, a close-on-exec status pipe that carries the
// errno of a failed exec back to the parent, and poll with a monotonic
// deadline for the timeout.
#include "platform/process/child_process.h"

#include <fcntl.h>
#include <poll.h>
#include <sched.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>

namespace platform {
namespace {

// Slice of one poll: a child whose output pipe is still held by a process it
// left behind is noticed as ended within this time.
constexpr int kPollSliceMs = 100;
// Bytes taken from the pipe in one read.
constexpr size_t kChunkBytes = 32767;

// Set by StopAllChildren; every waiting RunChild sees it within a poll slice.
std::atomic<bool> g_stopAll{false};

void CloseIfOpen(int& fd) {
    if (fd >= 0) ::close(fd);
    fd = -1;
}

// The steps of starting a child that can fail in the child.
constexpr int kStepProgram = 0;
constexpr int kStepStreams = 1;
constexpr int kStepFolder = 2;

// Runs in the child between fork and exec: async-signal-safe calls only.
[[noreturn]] void ExecChild(char* const* argv, const char* folder, bool idle, pid_t endWith, int input,
                            int output, int status) {
    ::setpgid(0, 0);
    if (endWith > 0) {
        ::prctl(PR_SET_PDEATHSIG, SIGKILL);
        // The caller may have ended before the request was in place.
        if (::getppid() != endWith) ::_exit(127);
    }
    sigset_t none;
    sigemptyset(&none);
    ::sigprocmask(SIG_SETMASK, &none, nullptr);
    int error = 0;
    // What failed, for the parent: see ChildStep.
    int step = kStepStreams;
    if (::dup2(input, 0) < 0 || ::dup2(output, 1) < 0 || ::dup2(output, 2) < 0) error = errno;
    if (error == 0) step = kStepFolder;
    if (error == 0 && folder != nullptr && ::chdir(folder) != 0) error = errno;
    if (error == 0 && idle) {
        // Lowering the priority is always allowed; a refusal leaves the child
        // at the caller's priority rather than not starting it.
        ::setpriority(PRIO_PROCESS, 0, 19);
        sched_param param{};
        ::sched_setscheduler(0, SCHED_IDLE, &param);
    }
    if (error == 0) {
        step = kStepProgram;
        ::execvp(argv[0], argv);
        error = errno;
    }
    const int report[2] = {error, step};
    ssize_t ignored = ::write(status, report, sizeof report);
    (void)ignored;
    ::_exit(127);
}

// Collects output bytes and hands complete lines to the handler.
class LineSplitter {
  public:
    explicit LineSplitter(const ChildLineHandler& onLine) : onLine_(onLine) {}

    void Add(const char* data, size_t size) {
        if (!onLine_) return;
        pending_.append(data, size);
        size_t begin = 0;
        for (size_t lf; (lf = pending_.find('\n', begin)) != std::string::npos; begin = lf + 1) {
            size_t end = lf;
            if (end > begin && pending_[end - 1] == '\r') --end;
            onLine_(pending_.substr(begin, end - begin));
        }
        pending_.erase(0, begin);
    }

    void Finish() {
        if (onLine_ && !pending_.empty()) onLine_(pending_);
        pending_.clear();
    }

  private:
    const ChildLineHandler& onLine_;
    std::string pending_;
};

void ReadResult(int waitStatus, ChildResult& result) {
    if (WIFEXITED(waitStatus)) result.exitCode = WEXITSTATUS(waitStatus);
    if (WIFSIGNALED(waitStatus)) result.signal = WTERMSIG(waitStatus);
}

}  // namespace

ChildResult RunChild(const std::vector<std::string>& arguments, const ChildOptions& options,
                     const ChildLineHandler& onLine) {
    ChildResult result;
    if (arguments.empty() || arguments[0].empty()) {
        result.errorNumber = EINVAL;
        return result;
    }
    if (g_stopAll.load()) {
        result.errorNumber = ECANCELED;
        result.stopped = true;
        return result;
    }
    std::vector<char*> argv;
    for (const std::string& a : arguments) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    const char* folder = options.workingFolder.empty() ? nullptr : options.workingFolder.c_str();

    int output[2] = {-1, -1};
    int status[2] = {-1, -1};
    int input = ::open("/dev/null", O_RDONLY | O_CLOEXEC);
    if (input < 0 || ::pipe2(output, O_CLOEXEC) != 0 || ::pipe2(status, O_CLOEXEC) != 0) {
        result.errorNumber = errno;
        result.failedStep = input < 0 ? "cannot open /dev/null" : "cannot make a pipe";
        CloseIfOpen(input);
        CloseIfOpen(output[0]);
        CloseIfOpen(output[1]);
        return result;
    }
    const auto start = std::chrono::steady_clock::now();
    const pid_t caller = options.endWithCaller ? ::getpid() : 0;
    const pid_t pid = ::fork();
    if (pid == 0) ExecChild(argv.data(), folder, options.idlePriority, caller, input, output[1], status[1]);
    if (pid < 0) result.errorNumber = errno;
    CloseIfOpen(input);
    CloseIfOpen(output[1]);
    CloseIfOpen(status[1]);
    if (pid < 0) {
        CloseIfOpen(output[0]);
        CloseIfOpen(status[0]);
        return result;
    }
    // Also set here, so that a kill right after the start reaches the group.
    ::setpgid(pid, pid);

    int report[2] = {0, kStepProgram};
    ssize_t n;
    do {
        n = ::read(status[0], report, sizeof report);
    } while (n < 0 && errno == EINTR);
    CloseIfOpen(status[0]);
    int waitStatus = 0;
    if (n == static_cast<ssize_t>(sizeof report)) {
        result.errorNumber = report[0];
        if (report[1] == kStepStreams) result.failedStep = "cannot pass its input and output";
        if (report[1] == kStepFolder)
            result.failedStep = "cannot change to the working folder " + options.workingFolder;
        CloseIfOpen(output[0]);
        while (::waitpid(pid, &waitStatus, 0) < 0 && errno == EINTR) {
        }
        return result;
    }
    result.started = true;

    LineSplitter lines(onLine);
    std::vector<char> chunk(kChunkBytes);
    bool reaped = false;
    std::chrono::steady_clock::time_point stopAsked;
    bool stopKilled = false;
    // Ends the group once all children are to stop or the timeout has run
    // out; otherwise the milliseconds to wait at most before the next look.
    auto nextWait = [&]() -> int {
        int wait = kPollSliceMs;
        if (g_stopAll.load() && !reaped && !stopKilled) {
            const auto now = std::chrono::steady_clock::now();
            if (!result.stopped) {
                ::kill(-pid, SIGTERM);
                result.stopped = true;
                stopAsked = now;
            }
            const int64_t asked =
                std::chrono::duration_cast<std::chrono::milliseconds>(now - stopAsked).count();
            if (asked >= kStopGraceMs) {
                ::kill(-pid, SIGKILL);
                stopKilled = true;
            } else {
                wait = static_cast<int>(std::min<int64_t>(wait, kStopGraceMs - asked));
            }
        }
        if (options.timeoutMs >= 0 && !result.timedOut) {
            const auto elapsed = std::chrono::duration_cast<std::chrono::milliseconds>(
                                     std::chrono::steady_clock::now() - start)
                                     .count();
            if (elapsed >= options.timeoutMs) {
                ::kill(-pid, SIGKILL);
                result.timedOut = true;
            } else {
                wait = static_cast<int>(std::min<int64_t>(wait, options.timeoutMs - elapsed));
            }
        }
        return wait;
    };
    for (;;) {
        const int wait = nextWait();
        pollfd p{output[0], POLLIN, 0};
        const int ready = ::poll(&p, 1, reaped ? 0 : wait);
        if (ready < 0 && errno == EINTR) continue;
        if (ready < 0) break;
        if (ready == 0) {
            // A child that has ended while a process it left behind still
            // holds the pipe: take what is there and stop reading.
            if (reaped) break;
            const pid_t done = ::waitpid(pid, &waitStatus, WNOHANG);
            if (done == pid) reaped = true;
            continue;
        }
        n = ::read(output[0], chunk.data(), chunk.size());
        if (n < 0 && (errno == EINTR || errno == EAGAIN)) continue;
        if (n <= 0) break;
        result.output.append(chunk.data(), static_cast<size_t>(n));
        lines.Add(chunk.data(), static_cast<size_t>(n));
    }
    lines.Finish();
    CloseIfOpen(output[0]);
    // A child may close its output and go on running: the timeout still holds.
    while (!reaped) {
        const pid_t done = ::waitpid(pid, &waitStatus, WNOHANG);
        if (done == pid || (done < 0 && errno != EINTR)) break;
        const int wait = nextWait();
        ::poll(nullptr, 0, std::min(wait, 10));
    }
    ReadResult(waitStatus, result);
    return result;
}

void StopAllChildren() { g_stopAll.store(true); }

void AllowChildren() { g_stopAll.store(false); }

bool ChildrenStopped() { return g_stopAll.load(); }

}  // namespace platform
