#include "hotfolder/retry_backoff.h"

#include <unistd.h>

#include <algorithm>

bool CRetryBackoff::Failed(const std::string& cause, const std::vector<std::string>& sources, int64_t nowMs) {
    bool say = false;
    if (waitMs_ == 0) {
        waitMs_ = timings_.firstWaitMs;
        dueAtMs_ = nowMs + waitMs_;
        say = true;
    } else if (held_.empty()) {
        // A retry after the wait failed again (jobs queued during the wait
        // join the held sources without lengthening it).
        waitMs_ = std::min(waitMs_ * 2, timings_.longestWaitMs);
        dueAtMs_ = nowMs + waitMs_;
    }
    if (cause != cause_) say = true;
    cause_ = cause;
    for (const std::string& source : sources) {
        held_.insert(source);
        released_.erase(source);
    }
    return say;
}

std::vector<std::string> CRetryBackoff::ReleaseAll() {
    std::vector<std::string> sources(held_.begin(), held_.end());
    held_.clear();
    released_.clear();
    waitMs_ = 0;
    cause_.clear();
    return sources;
}

std::vector<std::string> CRetryBackoff::Succeeded() { return ReleaseAll(); }

std::vector<std::string> CRetryBackoff::Reported(const std::vector<std::string>& paths) {
    bool change = false;
    for (const std::string& path : paths) {
        if (released_.erase(path) == 0 && held_.count(path) == 0) change = true;
    }
    if (!change || waitMs_ == 0) return {};
    return ReleaseAll();
}

std::vector<std::string> CRetryBackoff::Due(int64_t nowMs) {
    if (held_.empty() || nowMs < dueAtMs_) return {};
    std::vector<std::string> sources(held_.begin(), held_.end());
    released_.insert(held_.begin(), held_.end());
    held_.clear();
    return sources;
}

void CRetryBackoff::Reset() { ReleaseAll(); }

void CFailedJobFiles::Add(const std::vector<std::string>& files) {
    jobs_.push_back(files);
    while (jobs_.size() > kept_) {
        if (!stillNeeded_ || !stillNeeded_(jobs_.front()))
            for (const std::string& file : jobs_.front()) ::unlink(file.c_str());
        jobs_.pop_front();
    }
}
