#include "output_names.h"

#include <sys/stat.h>

#include "image_enhancer.h"
#include "platform/files/same_entry.h"

OutputNames::OutputNames(const std::vector<std::string>& listedOutputs)
    : taken_(listedOutputs.begin(), listedOutputs.end()) {}

bool OutputNames::Free(const std::string& path) const {
    if (taken_.count(path) != 0) return false;
    // Any directory entry counts, a dangling link too: it is not this run's.
    struct stat st {};
    return ::lstat(path.c_str(), &st) != 0;
}

bool OutputNames::WrittenEarlier(const std::string& path) const {
    struct stat st {};
    if (::lstat(path.c_str(), &st) != 0) return false;
    if (writtenFiles_.count(
            {static_cast<unsigned long long>(st.st_dev), static_cast<unsigned long long>(st.st_ino)}) != 0)
        return true;
    const auto same = written_.equal_range(platform::CaseFolded(path));
    for (auto it = same.first; it != same.second; ++it)
        if (platform::SameEntry(path, it->second)) return true;
    return false;
}

void OutputNames::Written(const std::string& path) {
    taken_.insert(path);
    written_.emplace(platform::CaseFolded(path), path);
    struct stat st {};
    if (::lstat(path.c_str(), &st) == 0)
        writtenFiles_.insert(
            {static_cast<unsigned long long>(st.st_dev), static_cast<unsigned long long>(st.st_ino)});
}

std::string OutputNames::Choose(const std::string& listedOutput) {
    if (EncoderFormatFor(listedOutput) != AV_FormatUndefined && !WrittenEarlier(listedOutput))
        return listedOutput;
    std::string chosen;
    for (int n = 0; n <= kMaxAlternativeOutputName && chosen.empty(); ++n) {
        const std::string candidate = AlternativeOutputName(listedOutput, n);
        if (Free(candidate)) chosen = candidate;
    }
    if (!chosen.empty()) taken_.insert(chosen);
    return chosen;
}
