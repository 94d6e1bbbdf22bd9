// The wait before sources of a failed job are offered again, when the job
// failed for a cause a retry cannot mend at once (a full disk, a folder
// without permission). The first failure starts a wait; each failed retry
// after a wait doubles it, up to a limit. A job that enhances photos again,
// or a change in the hot folder (a file that was not held back is
// reported), ends the waiting and offers the held sources at once.
// Not thread-safe: the program uses it on its dialog's thread only.
#pragma once

#include <cstdint>
#include <deque>
#include <functional>
#include <set>
#include <string>
#include <vector>

struct RetryBackoffTimings {
    int64_t firstWaitMs = 10000;
    int64_t longestWaitMs = 320000;
};

class CRetryBackoff {
  public:
    explicit CRetryBackoff(RetryBackoffTimings timings = {}) : timings_(timings) {}

    void SetTimings(RetryBackoffTimings timings) { timings_ = timings; }

    // A job failed for a lasting cause; its sources are held. True when
    // this starts a wait (or the cause changed): the cause is to be said.
    bool Failed(const std::string& cause, const std::vector<std::string>& sources, int64_t nowMs);
    // A job enhanced photos: the wait ends. The held sources, to be offered
    // now.
    std::vector<std::string> Succeeded();
    // The watcher reported these files. When one of them was not held back
    // (new or changed), the wait ends; the held sources, to be offered now.
    std::vector<std::string> Reported(const std::vector<std::string>& paths);
    // The held sources whose wait is over, to be offered now; the next
    // failure of a retry doubles the wait.
    std::vector<std::string> Due(int64_t nowMs);
    // Forgets everything (the program stopped its hot folders).
    void Reset();

    bool Waiting() const { return waitMs_ > 0; }
    const std::string& Cause() const { return cause_; }
    int64_t WaitMs() const { return waitMs_; }
    int64_t LongestWaitMs() const { return timings_.longestWaitMs; }
    // When held sources are due; meaningful while HoldsSources().
    int64_t DueAtMs() const { return dueAtMs_; }
    bool HoldsSources() const { return !held_.empty(); }

  private:
    std::vector<std::string> ReleaseAll();

    RetryBackoffTimings timings_;
    int64_t waitMs_ = 0;
    int64_t dueAtMs_ = 0;
    std::string cause_;
    std::set<std::string> held_;
    // Sources offered again after a wait: their report is no change.
    std::set<std::string> released_;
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
