#include "run_ending.h"

#include <pthread.h>
#include <signal.h>
#include <string.h>
#include <unistd.h>

#include <atomic>
#include <set>
#include <thread>

namespace run_ending {

namespace {

std::recursive_mutex& CommitLock() {
    static std::recursive_mutex lock;
    return lock;
}

// Guarded by CommitLock.
std::set<std::string>& Parts() {
    static std::set<std::string> parts;
    return parts;
}

std::atomic<bool> ending{false};
std::atomic<bool> completed{false};
// How deep the commits of this thread are nested.
thread_local int commitDepth = 0;

void WriteError(const char* text) {
    size_t left = ::strlen(text);
    while (left > 0) {
        const ssize_t n = ::write(2, text, left);
        if (n <= 0) return;
        text += n;
        left -= size_t(n);
    }
}

[[noreturn]] void WaitAndEnd(sigset_t signals) {
    int signal = 0;
    while (::sigwait(&signals, &signal) != 0) {
    }
    ending = true;
    // Any commit under way is finished first; none starts after.
    CommitLock().lock();
    for (const std::string& part : Parts()) ::unlink(part.c_str());
    if (completed) ::_exit(0);
    WriteError(signal == SIGINT ? "ZiridaCommandline: ended by SIGINT\n"
                                : "ZiridaCommandline: ended by SIGTERM\n");
    ::_exit(kExitEndedBySignal);
}

}  // namespace

bool EndOnSignals() {
    sigset_t signals;
    sigemptyset(&signals);
    sigaddset(&signals, SIGTERM);
    sigaddset(&signals, SIGINT);
    if (::pthread_sigmask(SIG_BLOCK, &signals, nullptr) != 0) return false;
    try {
        std::thread(WaitAndEnd, signals).detach();
        return true;
    } catch (...) {
        ::pthread_sigmask(SIG_UNBLOCK, &signals, nullptr);
        return false;
    }
}

Commit::Commit() {
    CommitLock().lock();
    // The ending thread waits for this lock; an outermost commit that got
    // it first after the signal yields to it.
    if (commitDepth == 0 && ending) {
        CommitLock().unlock();
        for (;;) ::pause();
    }
    ++commitDepth;
}

Commit::~Commit() {
    --commitDepth;
    CommitLock().unlock();
}

void Completed() { completed = true; }

void PartMade(const std::string& path) {
    std::lock_guard<std::recursive_mutex> hold(CommitLock());
    Parts().insert(path);
}

void PartGone(const std::string& path) {
    std::lock_guard<std::recursive_mutex> hold(CommitLock());
    Parts().erase(path);
}

}  // namespace run_ending
