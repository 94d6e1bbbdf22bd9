// The waits before sources are offered again after a failure with a lasting
// cause (a full disk, a folder without permission, an enhancer that cannot
// be started), and the waits of destinations that cannot be written.
//
// A wait belongs to the sources it holds, one wait per cause: the first
// failure for a cause starts it at the first length; a new source that
// fails for a cause already waited for joins that wait as it stands; when
// the wait is over its sources are offered again, and a failure of the
// cause after that (their retry failing again) makes the next wait twice as
// long, up to the longest. A new file in the hot folder is taken at once and
// ends no wait; nor does a job that succeeds, unless it retried sources of
// the wait (its cause is gone then). A held source that changes is taken at
// once and leaves its wait's hold.
//
// A gate is the wait of a thing a test decides on (a destination that could
// not be written when the hot folders started): it holds the sources that
// come for it, and when its wait is over the caller tests again; the gate
// opens (its sources offered) or waits twice as long.
//
// Sources are paths; a source is in at most one wait. Not thread-safe: the
// program uses it on its dialog's thread only.
#pragma once

#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <vector>

struct RetryBackoffTimings {
    int64_t firstWaitMs = 10000;
    int64_t longestWaitMs = 320000;
};

// Waits that ended because their cause is gone, and the sources they held,
// to be offered now.
struct RetryBackoffEnd {
    std::vector<std::string> causes;
    std::vector<std::string> sources;
};

class CRetryBackoff {
  public:
    explicit CRetryBackoff(RetryBackoffTimings timings = {}) : timings_(timings) {}

    void SetTimings(RetryBackoffTimings timings) { timings_ = timings; }

    // A job given the sources `tried` failed for `cause`; `held` (of them)
    // stay and are offered again after the wait of the cause. True when
    // the wait is to be said: it begins now, or holds its first sources.
    bool Failed(const std::string& cause, const std::vector<std::string>& tried,
                const std::vector<std::string>& held, int64_t nowMs);
    // A job given the sources `tried` ended without a lasting failure. The
    // waits whose sources it retried end; with enhanced (it enhanced
    // photos) so do the waits that hold no source (a cause seen before any
    // source failed for it).
    RetryBackoffEnd Succeeded(const std::vector<std::string>& tried, bool enhanced);
    // The watcher reported these items. A held one changed since it failed:
    // it is taken now, and its job's end counts as a retry of its wait.
    void Reported(const std::vector<std::string>& paths);
    // The held sources whose wait is over, to be offered now. dueGates
    // receives the gates whose wait is over: each is to be tested again
    // (Open or StillBlocked).
    std::vector<std::string> Due(int64_t nowMs, std::vector<std::string>* dueGates = nullptr);
    // Sources gone from the hot folder leave their waits (not a gate's),
    // except those of jobs not ended yet (inJobs), which their job's end
    // settles: a job may remove its sources before its end is known. A
    // wait left without the sources it held ends.
    void Prune(const std::function<bool(const std::string& source)>& gone,
               const std::set<std::string>& inJobs);
    // Forgets everything (the program stopped its hot folders).
    void Reset();

    // Starts the gate's wait; false when it waits already.
    bool Block(const std::string& gate, int64_t nowMs);
    bool Blocked(const std::string& gate) const { return gates_.count(gate) != 0; }
    // The gate holds these sources until it opens.
    void Hold(const std::string& gate, const std::vector<std::string>& sources);
    size_t HeldBy(const std::string& gate) const;
    // The gate's test failed again: its next wait is twice as long.
    void StillBlocked(const std::string& gate, int64_t nowMs);
    // The gate's test passed: it ends; the sources it held, to be offered.
    std::vector<std::string> Open(const std::string& gate);

    // Some cause is waited for.
    bool Waiting() const { return !waits_.empty(); }
    // The causes waited for.
    std::vector<std::string> Causes() const;
    // Some of these sources were offered again by a wait and have not
    // ended since: their job is a retry.
    bool Retrying(const std::vector<std::string>& sources) const;
    // The text begins with a cause waited for, which was said.
    bool Says(const std::string& text) const;
    // When the wait of the cause is over; -1 when it is not waited for.
    int64_t DueAtMs(const std::string& cause) const;
    // The earliest time a wait holding sources is over; -1 when none.
    int64_t NextRetryAtMs() const;
    // As NextRetryAtMs, gates to be tested included.
    int64_t NextDueAtMs() const;
    int64_t LongestWaitMs() const { return timings_.longestWaitMs; }

  private:
    struct Wait {
        int64_t waitMs = 0;
        int64_t dueAtMs = 0;
        // Waiting to be offered again.
        std::set<std::string> held;
        // Offered again (or taken when changed), their job not ended yet.
        std::set<std::string> tried;
        // The wait was over; the next failure lengthens it.
        bool trying = false;
        bool heldSources = false;
        bool sourcesSaid = false;
    };
    Wait NewWait(int64_t nowMs) const;
    void Lengthen(Wait& wait, int64_t nowMs) const;

    RetryBackoffTimings timings_;
    std::map<std::string, Wait> waits_;
    std::map<std::string, Wait> gates_;
};

// The list and result files of the last few failed jobs are kept for the
// operator; older ones are deleted, so a failure that repeats does not fill
// the data folder. Files a later try still needs (stillNeeded true for
// them) are not deleted: they are left to the data folder's clean-up.
class CFailedJobFiles {
  public:
    using StillNeeded = std::function<bool(const std::vector<std::string>& files)>;
    explicit CFailedJobFiles(size_t kept = 5, StillNeeded stillNeeded = nullptr)
        : kept_(kept), stillNeeded_(std::move(stillNeeded)) {}
    // Remembers a failed job's files; deletes those of the oldest failed
    // job beyond the kept number.
    void Add(const std::vector<std::string>& files);

  private:
    size_t kept_;
    StillNeeded stillNeeded_;
    std::deque<std::vector<std::string>> jobs_;
};
