// For tests: an enhancer run killed with SIGKILL at a step of replacing the
// result it recorded (PartFile::ReplaceRecorded, the test gate's points
// "moved aside PATH", "checked PATH", "name taken PATH", "placed PATH"
// where the file system has no exchange, "exchanged PATH" where it has).
// What it leaves is what an enhancer killed there leaves.
#pragma once

#include <signal.h>
#include <stdlib.h>
#include <sys/stat.h>

#include <fstream>
#include <iterator>
#include <string>

#include "enhancer/tests/gate_server.h"
#include "enhancer/tests/program_run.h"
#include "platform/files/file_digest.h"

namespace killed_replace {

// Runs the enhancer `program` on the photo `first` into `output` (existing
// files kept), then again on the photo `second` with a line that names that
// result as replaceable, and kills that run where it stands at `point`.
// The lists and logs go to the folder `work`; the recorded result's bytes
// to `recorded`. Empty when it was killed there, else what happened
// instead.
inline std::string KillReplaceAt(const std::string& program, const std::string& work,
                                 const std::string& first, const std::string& second,
                                 const std::string& output, const std::string& point, std::string& recorded) {
    const std::string list = work + "/replace.lst";
    const std::string log = work + "/replace.log";
    std::ofstream(list, std::ios::binary | std::ios::trunc) << first << "|" << output << "\n";
    const program_run::Ending made = program_run::Run({program, "-l", list, "-k"}, log);
    struct stat st {};
    if (made.exitCode != 0 || ::stat(output.c_str(), &st) != 0) return "the first run wrote no result";
    std::ifstream in(output, std::ios::binary);
    recorded.assign((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    const std::string name = output.substr(output.rfind('/') + 1);
    std::ofstream(list, std::ios::binary | std::ios::trunc)
        << second << "|" << output << "|replace " << st.st_size << " " << st.st_mtim.tv_sec << " "
        << st.st_mtim.tv_nsec << " " << platform::Sha256Hex(recorded.data(), recorded.size()) << " " << name
        << "\n";
    GateServer gate;
    if (gate.Path().empty()) return "the test gate's socket could not be made";
    ::setenv("ZIRIDA_ENHANCER_TEST_GATE", gate.Path().c_str(), 1);
    const pid_t run = program_run::Start({program, "-l", list, "-k"}, log);
    ::unsetenv("ZIRIDA_ENHANCER_TEST_GATE");
    // No child to signal: kill(-1) would reach every process the user may
    // signal.
    if (run <= 0) return "the enhancer could not be started";
    std::string reached;
    do {
        reached = gate.Next(run);
    } while (!reached.empty() && reached != point);
    if (!reached.empty()) ::kill(run, SIGKILL);
    const program_run::Ending ending = program_run::Wait(run);
    if (reached != point) return "the run never stood at \"" + point + "\"";
    if (ending.signal != SIGKILL) return "the run ended with " + std::to_string(ending.exitCode);
    return std::string();
}

}  // namespace killed_replace
