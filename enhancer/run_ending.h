// How a run ends on SIGTERM or SIGINT: at once, except while a commit is
// under way (an output taking its name and its line going into the
// journal, or a file taken out of its name for a check and put back),
// which is finished first. The parts being written are removed; the
// journal keeps the lines of the outputs that have their names.
#pragma once

#include <mutex>
#include <string>

namespace run_ending {

// Exit code of a run ended by SIGTERM or SIGINT.
constexpr int kExitEndedBySignal = 5;

// Blocks SIGTERM and SIGINT in the calling thread (and so in every thread
// it starts from then on) and starts the thread that waits for them. To be
// called once, before any other thread is started. False when the thread
// cannot be started (the signals then keep their default action).
bool EndOnSignals();

// Held for the steps that must not be cut by the ending: taken again by
// the same thread freely. Once a signal has come, no new commit starts.
class Commit {
  public:
    Commit();
    ~Commit();
    Commit(const Commit&) = delete;
    Commit& operator=(const Commit&) = delete;
};

// The run's work is done (the finished result file written): a signal from
// now on ends it with the code of a completed run, without a word.
void Completed();

// The hidden parts being written, removed when the run is ended.
void PartMade(const std::string& path);
void PartGone(const std::string& path);

}  // namespace run_ending
