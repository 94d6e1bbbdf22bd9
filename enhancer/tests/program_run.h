// Runs ZiridaCommandline (or any program) as the hot folder does, with an
// argument vector and no shell, its output and errors into a log file, and
// reports how it ended and what it cost.
#pragma once

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <string>
#include <vector>

extern char** environ;

namespace program_run {

struct Limits {
    // RLIMIT_FSIZE of the program in bytes (0: unchanged); writing beyond it
    // fails with EFBIG, SIGXFSZ being ignored.
    uint64_t fileSizeBytes = 0;
};

struct Ending {
    int exitCode = -1;  // -1 when the program did not exit normally or could not start
    // The program's peak resident set in kilobytes, as wait4 reports it.
    // Linux counts the starting process's peak in it (the memory the program
    // was started from), so it bounds the program's own peak from above.
    long peakKilobytes = 0;
    double cpuSeconds = 0.0;  // user and system time of the program
    int signal = 0;           // the signal that ended it, if one did
};

// Starts the program and returns its process id (-1 when it could not be
// started); Wait collects its ending.
inline pid_t Start(const std::vector<std::string>& args, const std::string& logPath,
                   const Limits& limits = {}) {
    std::vector<std::string> all = args;
    std::vector<char*> argv;
    for (std::string& a : all) argv.push_back(a.data());
    argv.push_back(nullptr);
    pid_t pid = -1;
    if (limits.fileSizeBytes == 0) {
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addopen(&actions, 1, logPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        posix_spawn_file_actions_adddup2(&actions, 1, 2);
        const int spawned = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ);
        posix_spawn_file_actions_destroy(&actions);
        if (spawned != 0) return -1;
    } else {
        // Everything the child does before exec is async-signal-safe.
        const int log = ::open(logPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
        if (log < 0) return -1;
        pid = ::fork();
        if (pid == 0) {
            const rlimit limit{rlim_t(limits.fileSizeBytes), rlim_t(limits.fileSizeBytes)};
            if (::dup2(log, 1) < 0 || ::dup2(log, 2) < 0 || ::setrlimit(RLIMIT_FSIZE, &limit) != 0 ||
                ::signal(SIGXFSZ, SIG_IGN) == SIG_ERR)
                ::_exit(127);
            ::execve(argv[0], argv.data(), environ);
            ::_exit(127);
        }
        ::close(log);
    }
    return pid < 0 ? -1 : pid;
}

inline Ending Wait(pid_t pid) {
    Ending ending;
    if (pid < 0) return ending;
    int status = 0;
    rusage usage{};
    pid_t waited = -1;
    do {
        waited = ::wait4(pid, &status, 0, &usage);
    } while (waited < 0 && errno == EINTR);
    if (waited != pid) return ending;
    ending.peakKilobytes = usage.ru_maxrss;
    ending.cpuSeconds = double(usage.ru_utime.tv_sec) + double(usage.ru_utime.tv_usec) * 1e-6 +
                        double(usage.ru_stime.tv_sec) + double(usage.ru_stime.tv_usec) * 1e-6;
    if (WIFEXITED(status)) ending.exitCode = WEXITSTATUS(status);
    if (WIFSIGNALED(status)) ending.signal = WTERMSIG(status);
    return ending;
}

inline Ending Run(const std::vector<std::string>& args, const std::string& logPath,
                  const Limits& limits = {}) {
    return Wait(Start(args, logPath, limits));
}

}  // namespace program_run
