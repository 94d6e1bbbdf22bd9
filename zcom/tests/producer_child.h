// The demo producer as a child process for the tests and benchmarks that
// attack it from outside: its port, descriptors, sockets and memory, and a
// descriptor limit the caller may lower.
#pragma once

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

extern char** environ;

namespace zcom_test {

// Entries of a folder other than "." and ".."; -1 when it cannot be read.
inline int CountEntries(const std::string& folder) {
    DIR* dir = ::opendir(folder.c_str());
    if (dir == nullptr) return -1;
    int n = 0;
    while (dirent* entry = ::readdir(dir)) {
        if (entry->d_name[0] != '.') ++n;
    }
    ::closedir(dir);
    return n;
}

// Descriptors above 2 without close-on-exec.
inline std::vector<int> InheritedDescriptors() {
    std::vector<int> fds;
    DIR* dir = ::opendir("/proc/self/fd");
    if (dir == nullptr) return fds;
    while (dirent* entry = ::readdir(dir)) {
        int fd = std::atoi(entry->d_name);
        if (entry->d_name[0] == '.' || fd <= 2 || fd == ::dirfd(dir)) continue;
        int flags = ::fcntl(fd, F_GETFD);
        if (flags >= 0 && (flags & FD_CLOEXEC) == 0) fds.push_back(fd);
    }
    ::closedir(dir);
    return fds;
}

// Starts the demo producer with `arguments`, its output on a pipe that
// *out reads; descriptors this process leaves open for its children are
// closed in the child, so that its descriptor numbers stay dense. Returns
// the child's id, or -1, and sets *port to the port it printed (0 if none).
// `program`: a build of the demo producer.
inline pid_t SpawnDemoProducer(std::vector<std::string> arguments, std::FILE** out, uint16_t* port,
                               const char* program = TRACE_DEMO_PRODUCER) {
    *out = nullptr;
    *port = 0;
    int from_child[2];
    if (::pipe2(from_child, O_CLOEXEC) != 0) return -1;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, from_child[1], 1);
    for (int fd : InheritedDescriptors())
        if (fd != from_child[1]) posix_spawn_file_actions_addclose(&actions, fd);
    std::vector<char*> argv{const_cast<char*>(program)};
    for (std::string& a : arguments) argv.push_back(a.data());
    argv.push_back(nullptr);
    pid_t pid = -1;
    if (posix_spawn(&pid, program, &actions, nullptr, argv.data(), environ) != 0) pid = -1;
    posix_spawn_file_actions_destroy(&actions);
    ::close(from_child[1]);
    *out = ::fdopen(from_child[0], "r");
    unsigned p = 0;
    if (pid > 0 && *out != nullptr && std::fscanf(*out, "trace producer on 127.0.0.1:%u", &p) == 1)
        *port = uint16_t(p);
    return pid;
}

// The demo producer as a child whose descriptor limit the test lowers.
class ProducerChild {
  public:
    // `limits`: the demo producer's limit options (--stall-ms=N and so on);
    // `program`: the build of the demo producer to run; `seconds`: how long
    // it runs.
    explicit ProducerChild(std::vector<std::string> limits = {}, const char* program = TRACE_DEMO_PRODUCER,
                           int seconds = 120) {
        std::vector<std::string> arguments{"0", std::to_string(seconds)};
        arguments.insert(arguments.end(), limits.begin(), limits.end());
        pid_ = SpawnDemoProducer(std::move(arguments), &out_, &port_, program);
    }
    ~ProducerChild() {
        if (pid_ > 0) {
            ::kill(pid_, SIGTERM);
            ::waitpid(pid_, nullptr, 0);
        }
        if (out_ != nullptr) std::fclose(out_);
    }
    uint16_t Port() const { return port_; }
    int OpenDescriptors() const { return CountEntries(FdFolder()); }
    std::string FdFolder() const { return "/proc/" + std::to_string(pid_) + "/fd"; }
    // Highest descriptor number open in the child, or -1.
    int HighestFd() const {
        DIR* dir = ::opendir(FdFolder().c_str());
        if (dir == nullptr) return -1;
        int highest = -1;
        while (dirent* entry = ::readdir(dir)) {
            if (entry->d_name[0] != '.') highest = std::max(highest, std::atoi(entry->d_name));
        }
        ::closedir(dir);
        return highest;
    }
    // Resident memory in bytes, from the child's status; 0 when unknown.
    uint64_t ResidentBytes() const { return StatusBytes("VmRSS"); }
    // The most it has been resident so far.
    uint64_t PeakResidentBytes() const { return StatusBytes("VmHWM"); }
    // Sockets the child holds open (its listener and its connections).
    int OpenSockets() const {
        DIR* dir = ::opendir(FdFolder().c_str());
        if (dir == nullptr) return -1;
        int n = 0;
        while (dirent* entry = ::readdir(dir)) {
            char target[64] = {0};
            std::string link = FdFolder() + "/" + entry->d_name;
            if (::readlink(link.c_str(), target, sizeof target - 1) > 0 &&
                std::strncmp(target, "socket:", 7) == 0)
                ++n;
        }
        ::closedir(dir);
        return n;
    }
    bool LimitDescriptors(rlim_t n) {
        rlimit limit{n, n};
        return ::prlimit(pid_, RLIMIT_NOFILE, &limit, nullptr) == 0;
    }

  private:
    // A "<field>: N kB" line of the child's status in bytes; 0 when unknown.
    uint64_t StatusBytes(const char* field) const {
        std::FILE* status = std::fopen(("/proc/" + std::to_string(pid_) + "/status").c_str(), "r");
        if (status == nullptr) return 0;
        char line[256];
        unsigned long long kib = 0;
        const std::string format = std::string(field) + ": %llu kB";
        while (std::fgets(line, sizeof line, status) != nullptr) {
            if (std::sscanf(line, format.c_str(), &kib) == 1) break;
        }
        std::fclose(status);
        return uint64_t(kib) * 1024;
    }

    pid_t pid_ = -1;
    std::FILE* out_ = nullptr;
    uint16_t port_ = 0;
};

}  // namespace zcom_test
