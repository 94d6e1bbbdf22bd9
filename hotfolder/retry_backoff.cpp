/*
 * Keeps one Wait per failure cause and one per gate, each holding sets of held and tried paths.
 * Failed puts a job's sources into its cause's wait; Due later moves the held ones to tried and
 * marks the wait trying; a failure after that doubles the wait, while Succeeded ends the waits
 * whose sources the job retried. Gates are filled by Hold and marked trying by Due, then either
 * lengthened by StillBlocked or emptied by Open. CFailedJobFiles keeps the file lists of recent
 * failed jobs and unlinks the oldest beyond its kept count.
 */
#include "hotfolder/retry_backoff.h"

#include <unistd.h>

#include <algorithm>

// With the default timings and nowMs 5000, the wait is 10000 and is due at 15000.
CRetryBackoff::Wait CRetryBackoff::NewWait(int64_t nowMs) const {
    Wait wait;
    wait.waitMs = timings_.firstWaitMs;
    wait.dueAtMs = nowMs + wait.waitMs;
    return wait;
}

void CRetryBackoff::Lengthen(Wait& wait, int64_t nowMs) const {
    // With the defaults the lengths run 10000, 20000, 40000, and so on up to 320000, then stay
    // there. Clearing trying lets Due offer the wait's sources again once it is due.
    wait.waitMs = std::min(wait.waitMs * 2, timings_.longestWaitMs);
    wait.dueAtMs = nowMs + wait.waitMs;
    wait.trying = false;
}

bool CRetryBackoff::Failed(const std::string& cause, const std::vector<std::string>& tried,
                           const std::vector<std::string>& held, int64_t nowMs) {
    // The job's sources leave whatever wait offered them.
    for (auto& [key, wait] : waits_) {
        for (const std::string& source : tried) {
            wait.tried.erase(source);
            wait.held.erase(source);
        }
        for (const std::string& source : held) wait.held.erase(source);
    }
    bool say = false;
    auto found = waits_.find(cause);
    if (found == waits_.end()) {
        found = waits_.emplace(cause, NewWait(nowMs)).first;
        say = true;
    } else {
        Wait& wait = found->second;
        // Once the wait is over, the cause failing again (a retry, or any
        // job meanwhile) makes the next wait longer; until then a failure
        // joins the wait as it stands.
        if (wait.trying || (wait.held.empty() && nowMs >= wait.dueAtMs)) Lengthen(wait, nowMs);
    }
    Wait& wait = found->second;
    wait.held.insert(held.begin(), held.end());
    // heldSources lets Prune and the loop below end the wait once it is emptied. sourcesSaid makes
    // the result true only for the wait's first held sources.
    if (!held.empty()) {
        wait.heldSources = true;
        if (!wait.sourcesSaid) say = true;
        wait.sourcesSaid = true;
    }
    // A wait whose sources all failed for another cause now is over.
    for (auto it = waits_.begin(); it != waits_.end();) {
        const Wait& w = it->second;
        // The cause's own wait is skipped, so it stays even with nothing held, and waits that
        // never held a source are kept.
        if (it != found && w.heldSources && w.held.empty() && w.tried.empty()) {
            it = waits_.erase(it);
        } else {
            ++it;
        }
    }
    return say;
}

RetryBackoffEnd CRetryBackoff::Succeeded(const std::vector<std::string>& tried, bool enhanced) {
    RetryBackoffEnd end;
    for (auto it = waits_.begin(); it != waits_.end();) {
        Wait& wait = it->second;
        bool retried = false;
        for (const std::string& source : tried) {
            if (wait.tried.erase(source) != 0 || wait.held.erase(source) != 0) retried = true;
        }
        // A sourceless wait is a cause seen before any source failed for it; only a job that
        // enhanced ends it. An ended wait's remaining held sources go back to the caller to be
        // offered now.
        const bool sourceless = wait.held.empty() && wait.tried.empty() && !wait.heldSources;
        if (retried || (enhanced && sourceless)) {
            end.causes.push_back(it->first);
            end.sources.insert(end.sources.end(), wait.held.begin(), wait.held.end());
            it = waits_.erase(it);
        } else {
            ++it;
        }
    }
    return end;
}

void CRetryBackoff::Reported(const std::vector<std::string>& paths) {
    for (auto& [key, wait] : waits_) {
        for (const std::string& path : paths) {
            // A changed held source moves to tried, so its job's end settles the wait and Retrying
            // counts that job as a retry.
            if (wait.held.erase(path) != 0) wait.tried.insert(path);
        }
    }
}

std::vector<std::string> CRetryBackoff::Due(int64_t nowMs, std::vector<std::string>* dueGates) {
    std::vector<std::string> sources;
    for (auto& [key, wait] : waits_) {
        // Trying waits have already offered their sources and wait for their jobs to end. A due
        // wait with nothing held is still marked trying, so the next failure of its cause
        // lengthens it.
        if (nowMs < wait.dueAtMs || wait.trying) continue;
        if (wait.held.empty()) {
            wait.trying = true;
            continue;
        }
        sources.insert(sources.end(), wait.held.begin(), wait.held.end());
        wait.tried.insert(wait.held.begin(), wait.held.end());
        wait.held.clear();
        wait.trying = true;
    }
    for (auto& [key, gate] : gates_) {
        // A due gate is reported once; it stays trying until StillBlocked clears the flag or Open
        // removes the gate.
        if (nowMs < gate.dueAtMs || gate.trying) continue;
        gate.trying = true;
        if (dueGates != nullptr) dueGates->push_back(key);
    }
    return sources;
}

void CRetryBackoff::Prune(const std::function<bool(const std::string& source)>& gone,
                          const std::set<std::string>& inJobs) {
    for (auto it = waits_.begin(); it != waits_.end();) {
        Wait& wait = it->second;
        for (std::set<std::string>* sources : {&wait.held, &wait.tried}) {
            for (auto source = sources->begin(); source != sources->end();) {
                // Sources of jobs still running stay even when gone, because their job's end
                // settles them.
                const bool leaves = inJobs.count(*source) == 0 && gone(*source);
                source = leaves ? sources->erase(source) : std::next(source);
            }
        }
        // Only waits that once held sources end when emptied; sourceless waits remain.
        if (wait.heldSources && wait.held.empty() && wait.tried.empty()) {
            it = waits_.erase(it);
        } else {
            ++it;
        }
    }
}

void CRetryBackoff::Reset() {
    waits_.clear();
    gates_.clear();
}

bool CRetryBackoff::Block(const std::string& gate, int64_t nowMs) {
    // emplace leaves an existing gate as it is, so its due time and held sources are kept.
    return gates_.emplace(gate, NewWait(nowMs)).second;
}

void CRetryBackoff::Hold(const std::string& gate, const std::vector<std::string>& sources) {
    const auto found = gates_.find(gate);
    if (found == gates_.end()) return;
    // A source is in one wait: the gate's hold is the one that counts.
    for (auto& [key, wait] : waits_) {
        for (const std::string& source : sources) {
            wait.held.erase(source);
            wait.tried.erase(source);
        }
    }
    found->second.held.insert(sources.begin(), sources.end());
}

size_t CRetryBackoff::HeldBy(const std::string& gate) const {
    const auto found = gates_.find(gate);
    return found == gates_.end() ? 0 : found->second.held.size();
}

void CRetryBackoff::StillBlocked(const std::string& gate, int64_t nowMs) {
    const auto found = gates_.find(gate);
    if (found != gates_.end()) Lengthen(found->second, nowMs);
}

std::vector<std::string> CRetryBackoff::Open(const std::string& gate) {
    const auto found = gates_.find(gate);
    if (found == gates_.end()) return {};
    // The held sources are copied out before the gate is erased.
    std::vector<std::string> sources(found->second.held.begin(), found->second.held.end());
    gates_.erase(found);
    return sources;
}

std::vector<std::string> CRetryBackoff::Causes() const {
    std::vector<std::string> causes;
    for (const auto& [cause, wait] : waits_) causes.push_back(cause);
    return causes;
}

bool CRetryBackoff::Retrying(const std::vector<std::string>& sources) const {
    for (const auto& [cause, wait] : waits_) {
        for (const std::string& source : sources) {
            if (wait.tried.count(source) != 0) return true;
        }
    }
    return false;
}

bool CRetryBackoff::Says(const std::string& text) const {
    for (const auto& [cause, wait] : waits_) {
        // An empty cause is skipped, since an empty prefix would match every text.
        if (!cause.empty() && text.compare(0, cause.size(), cause) == 0) return true;
    }
    return false;
}

int64_t CRetryBackoff::DueAtMs(const std::string& cause) const {
    const auto found = waits_.find(cause);
    return found == waits_.end() ? -1 : found->second.dueAtMs;
}

int64_t CRetryBackoff::NextRetryAtMs() const {
    int64_t next = -1;
    for (const auto& [cause, wait] : waits_) {
        // Waits holding nothing offer no retry, so their due times are ignored.
        if (wait.held.empty()) continue;
        if (next < 0 || wait.dueAtMs < next) next = wait.dueAtMs;
    }
    return next;
}

int64_t CRetryBackoff::NextDueAtMs() const {
    int64_t next = NextRetryAtMs();
    for (const auto& [key, gate] : gates_) {
        // Gates already reported as due wait for the caller's test, not for a time.
        if (gate.trying) continue;
        if (next < 0 || gate.dueAtMs < next) next = gate.dueAtMs;
    }
    return next;
}

void CFailedJobFiles::Add(const std::vector<std::string>& files) {
    jobs_.push_back(files);
    // With kept 5, the sixth Add drops the oldest list. Its files are unlinked unless stillNeeded
    // returns true for them; with no stillNeeded they are always unlinked.
    while (jobs_.size() > kept_) {
        if (!stillNeeded_ || !stillNeeded_(jobs_.front()))
            for (const std::string& file : jobs_.front()) ::unlink(file.c_str());
        jobs_.pop_front();
    }
}
