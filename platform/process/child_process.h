// Child processes: started from an argument vector (never through a shell),
// standard output and standard error on one pipe read line by line, optionally
// at idle priority, ended by the caller's timeout with a kill.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace platform {

struct ChildOptions {
    // Folder the child starts in; empty keeps the caller's.
    std::string workingFolder;
    // Nice value 19 and the idle scheduling class, so that the child never
    // competes with the caller's own threads.
    bool idlePriority = true;
    // Milliseconds from the start after which the child and every process of
    // its process group are killed; negative waits without limit.
    int64_t timeoutMs = -1;
    // The child is killed when the thread that started it ends, the caller's
    // process included: a killed caller leaves no child running unwatched.
    bool endWithCaller = false;
};

struct ChildResult {
    // False when the program could not be started; errorNumber says why,
    // and failedStep what failed when it was not the program itself ("cannot
    // open /dev/null", "cannot change to the working folder FOLDER", ...).
    bool started = false;
    int errorNumber = 0;
    std::string failedStep;
    // Exit code of a child that ended by itself, else -1.
    int exitCode = -1;
    // Signal that ended the child, else 0.
    int signal = 0;
    // The timeout ran out and the child was killed.
    bool timedOut = false;
    // The child was ended by StopAllChildren.
    bool stopped = false;
    // Everything the child wrote, as raw bytes.
    std::string output;

    bool Succeeded() const { return started && exitCode == 0; }
};

// Receives every line of output as written, without its line feed and without
// a carriage return right before it; a last line without line feed is passed
// when the output ends. Runs on the calling thread of RunChild.
using ChildLineHandler = std::function<void(const std::string& line)>;

// Starts arguments[0] (searched along PATH when it holds no slash) with the
// whole vector as its arguments, reads its output until it ends and waits for
// it. Standard input is the null device. The child runs in a process group of
// its own, so that a kill reaches the processes it started as well.
ChildResult RunChild(const std::vector<std::string>& arguments, const ChildOptions& options,
                     const ChildLineHandler& onLine = nullptr);

// For a program that is ending: every child that RunChild waits for in this
// process is asked to end (SIGTERM to its process group) and killed with
// the group when it has not ended kStopGraceMs later; from now on RunChild
// starts no child (started false, errorNumber ECANCELED). Any thread may
// call it.
void StopAllChildren();
// Lets RunChild start children again after StopAllChildren.
void AllowChildren();
// Whether StopAllChildren was called (and AllowChildren not since): the
// program is ending, and any wait of its own should end as well.
bool ChildrenStopped();
constexpr int64_t kStopGraceMs = 2000;

}  // namespace platform
