// Starting a program that outlives the starter: by absolute path with an
// argument vector (never through a shell), in a session of its own, with only
// the standard descriptors inherited. The starter does not wait for it; a
// thread of its own collects the exit status so that no zombie remains.
#pragma once

#include <string>
#include <vector>

namespace platform {

// arguments[0] is the program's absolute path. workingFolder: where it
// starts, empty for the caller's. False (with errno's value in error) when it
// could not be started.
bool StartDetached(const std::vector<std::string>& arguments, const std::string& workingFolder, int& error);

// True when a process of the current user runs whose program file name (the
// last component of its first argument) is programName and one of whose
// further arguments ends with argumentSuffix, compared without regard to
// case.
bool IsProgramRunning(const std::string& programName, const std::string& argumentSuffix);

}  // namespace platform
