/*
 * Starts a program by absolute path with posix_spawn in a session of its own, optionally in
 * another working folder, and hands the child to a detached thread that only waits for it, so the
 * caller never blocks. Separately, it scans /proc for processes whose folder belongs to the
 * caller's real user id. It splits each command line at its NUL bytes and compares the file name
 * of the first argument and the end of each later argument, all lowercased.
 */
#include "platform/process/detached_process.h"

#include <dirent.h>
#include <fcntl.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <thread>

extern char** environ;

namespace platform {

namespace {

std::string Lower(std::string text) {
    std::transform(text.begin(), text.end(), text.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return text;
}

bool EndsWith(const std::string& text, const std::string& suffix) {
    return text.size() >= suffix.size() &&
           text.compare(text.size() - suffix.size(), suffix.size(), suffix) == 0;
}

// The file's bytes; what was read before an error when it fails (a process
// may end while its files are read).
std::string ReadSmallFile(const std::string& path) {
    std::string bytes;
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return bytes;
    char buffer[4096];
    // Stops once 1 MiB (1 << 20 bytes) is in hand; the check comes before each read of up to 4096
    // bytes, so the result can exceed that by up to 4095 bytes.
    while (bytes.size() < (1u << 20)) {
        const ssize_t got = ::read(fd, buffer, sizeof buffer);
        if (got < 0 && errno == EINTR) continue;
        if (got <= 0) break;
        bytes.append(buffer, static_cast<size_t>(got));
    }
    ::close(fd);
    return bytes;
}

}  // namespace

bool StartDetached(const std::vector<std::string>& arguments, const std::string& workingFolder, int& error) {
    error = 0;
    // posix_spawn does not search PATH, so only a name starting with '/' is accepted; an empty
    // vector or an empty first argument gives EINVAL.
    if (arguments.empty() || arguments[0].empty() || arguments[0][0] != '/') {
        error = EINVAL;
        return false;
    }
    // argv needs writable char pointers; the copy supplies them and stays alive until posix_spawn
    // has returned.
    std::vector<std::string> copy = arguments;
    std::vector<char*> argv;
    for (std::string& a : copy) argv.push_back(a.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    if (!workingFolder.empty()) posix_spawn_file_actions_addchdir_np(&actions, workingFolder.c_str());
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSID);
    pid_t pid = -1;
    const int rc = posix_spawn(&pid, copy[0].c_str(), &actions, &attributes, argv.data(), environ);
    posix_spawnattr_destroy(&attributes);
    posix_spawn_file_actions_destroy(&actions);
    if (rc != 0) {
        // posix_spawn returns its error number rather than setting errno.
        error = rc;
        return false;
    }
    // The thread captures only the pid and discards the exit status; without the wait the ended
    // child would stay a zombie.
    std::thread([pid]() { ::waitpid(pid, nullptr, 0); }).detach();
    return true;
}

bool IsProgramRunning(const std::string& programName, const std::string& argumentSuffix) {
    DIR* proc = ::opendir("/proc");
    if (proc == nullptr) return false;
    const uid_t self = ::getuid();
    const std::string name = Lower(programName);
    const std::string suffix = Lower(argumentSuffix);
    bool found = false;
    while (!found) {
        const dirent* entry = ::readdir(proc);
        if (entry == nullptr) break;
        if (!std::isdigit(static_cast<unsigned char>(entry->d_name[0]))) continue;
        const std::string folder = std::string("/proc/") + entry->d_name;
        struct stat info {};
        // Entries whose folder cannot be read or belongs to another user are skipped.
        if (::stat(folder.c_str(), &info) != 0 || info.st_uid != self) continue;
        const std::string all = ReadSmallFile(folder + "/cmdline");
        std::vector<std::string> args;
        size_t start = 0;
        // A cmdline of "/usr/bin/Tool\0-c\0a.CFG\0" splits into three arguments; the final NUL
        // ends the loop without adding an empty one.
        while (start < all.size()) {
            size_t end = all.find('\0', start);
            if (end == std::string::npos) end = all.size();
            args.push_back(all.substr(start, end - start));
            start = end + 1;
        }
        if (args.empty()) continue;
        // With no slash, rfind gives npos and npos + 1 wraps to 0, so the whole argument is the
        // name.
        const std::string program = Lower(args[0].substr(args[0].rfind('/') + 1));
        if (program != name) continue;
        // Only arguments after the first are matched; an empty suffix matches any of them, but a
        // process with no further arguments never matches.
        for (size_t i = 1; i < args.size() && !found; ++i) found = EndsWith(Lower(args[i]), suffix);
    }
    ::closedir(proc);
    return found;
}

}  // namespace platform
