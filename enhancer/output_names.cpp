#include "output_names.h"

#include <sys/stat.h>

#include "image_enhancer.h"

namespace {

// Counter names tried after "name.ext.jpg" before the line is refused.
constexpr int kMaxCounter = 999;

}  // namespace

std::string WithJpegExtension(const std::string& path) {
    const size_t slash = path.find_last_of('/');
    const size_t dot = path.find_last_of('.');
    const bool has = dot != std::string::npos && (slash == std::string::npos || dot > slash);
    return (has ? path.substr(0, dot) : path) + ".jpg";
}

OutputNames::OutputNames(const std::vector<std::string>& listedOutputs)
    : taken_(listedOutputs.begin(), listedOutputs.end()) {}

bool OutputNames::Free(const std::string& path) const {
    if (taken_.count(path) != 0) return false;
    // Any directory entry counts, a dangling link too: it is not this run's.
    struct stat st {};
    return ::lstat(path.c_str(), &st) != 0;
}

std::string OutputNames::Choose(const std::string& listedOutput) {
    if (EncoderFormatFor(listedOutput) != AV_FormatUndefined) return listedOutput;
    std::string chosen;
    if (Free(WithJpegExtension(listedOutput))) {
        chosen = WithJpegExtension(listedOutput);
    } else if (Free(listedOutput + ".jpg")) {
        chosen = listedOutput + ".jpg";
    } else {
        for (int n = 2; n <= kMaxCounter && chosen.empty(); ++n) {
            const std::string candidate = listedOutput + "-" + std::to_string(n) + ".jpg";
            if (Free(candidate)) chosen = candidate;
        }
    }
    if (!chosen.empty()) taken_.insert(chosen);
    return chosen;
}
