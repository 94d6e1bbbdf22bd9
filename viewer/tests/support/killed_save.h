// A save of the viewer killed at a step after it began to take the file
// under its name from under it: viewer_save_helper saves a photo over the
// file as the user agreed to, and is ended with SIGKILL where it stands at
// the save's test gate (platform::kSaveTakenOutTestGate). What it leaves is
// what a viewer killed there leaves.
#pragma once

#include <signal.h>
#include <stdlib.h>

#include <string>

#include "enhancer/tests/gate_server.h"
#include "enhancer/tests/program_run.h"
#include "platform/files/file_services.h"

namespace viewer_testing {

// Saves `photo` over `target` in a process of its own and kills it at the
// gate point `point` ("exchanged TARGET", or, where the file system has no
// exchange, "moved aside TARGET", "checked TARGET", "name taken TARGET" or
// "placed TARGET"), letting it pass the points before; its output goes to
// `log`. Empty when it was killed there, else what happened instead.
inline std::string KillSaveAt(const std::string& photo, const std::string& target, const std::string& point,
                              const std::string& log) {
    GateServer gate;
    if (gate.Path().empty()) return "the test gate's socket could not be made";
    // The helper alone is sent to this gate: the variable is given back as
    // it was, since a gate of this process (gate_testing::SaveGate) names
    // itself there once for the whole program.
    const char* const before = std::getenv(platform::kSaveTakenOutTestGate);
    const std::string previous = before != nullptr ? before : "";
    ::setenv(platform::kSaveTakenOutTestGate, gate.Path().c_str(), 1);
    const pid_t saver = program_run::Start({VIEWER_SAVE_HELPER, photo, target}, log);
    if (before != nullptr)
        ::setenv(platform::kSaveTakenOutTestGate, previous.c_str(), 1);
    else
        ::unsetenv(platform::kSaveTakenOutTestGate);
    // No child to signal: kill(-1) would reach every process the user may
    // signal.
    if (saver <= 0) return "the save helper could not be started";
    std::string reached;
    do {
        reached = gate.Next(saver);
    } while (!reached.empty() && reached != point);
    if (!reached.empty()) ::kill(saver, SIGKILL);
    const program_run::Ending ending = program_run::Wait(saver);
    if (reached != point) return "the save never stood at \"" + point + "\"";
    if (ending.signal != SIGKILL) return "the save ended with " + std::to_string(ending.exitCode);
    return std::string();
}

}  // namespace viewer_testing
