#include "platform/files/temporary_name.h"

#include <limits.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <cstdio>

namespace platform {

namespace {

// 64-bit FNV-1a: stable across builds and machines.
uint64_t NameHash(const std::string& name) {
    uint64_t hash = 14695981039346656037ull;
    for (const char c : name) {
        hash ^= uint64_t(static_cast<unsigned char>(c));
        hash *= 1099511628211ull;
    }
    return hash;
}

bool IsContinuationByte(char c) { return (static_cast<unsigned char>(c) & 0xC0) == 0x80; }

}  // namespace

size_t FileNameLimit(const std::string& folder) {
    const long limit = folder.empty() ? -1 : ::pathconf(folder.c_str(), _PC_NAME_MAX);
    return limit > 0 ? size_t(limit) : size_t(NAME_MAX);
}

std::string NameWithinLimit(const std::string& lead, const std::string& name, const std::string& tail,
                            size_t limit) {
    if (lead.size() + name.size() + tail.size() <= limit) return lead + name + tail;
    static constexpr char kDigits[] = "0123456789abcdef";
    std::string hash(16, '0');
    uint64_t value = NameHash(name);
    for (size_t i = hash.size(); i-- > 0; value >>= 4) hash[i] = kDigits[value & 0xF];
    const std::string end = "~" + hash + tail;
    const size_t fixed = lead.size() + end.size();
    size_t cut = limit > fixed ? std::min(limit - fixed, name.size()) : 0;
    // Back to the start of a UTF-8 character (at most three continuation
    // bytes), so that a name that is valid UTF-8 stays valid.
    for (int back = 0; back < 3 && cut > 0 && cut < name.size() && IsContinuationByte(name[cut]); ++back)
        --cut;
    return lead + name.substr(0, cut) + end;
}

std::string TemporaryPathBeside(const std::string& path) {
    static std::atomic<unsigned> counter{0};
    char suffix[64];
    std::snprintf(suffix, sizeof suffix, ".%ld.%u.part", static_cast<long>(::getpid()), counter.fetch_add(1));
    const size_t slash = path.rfind('/');
    const std::string folder = slash == std::string::npos
                                   ? std::string(".")
                                   : (slash == 0 ? std::string("/") : path.substr(0, slash));
    const std::string start = slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
    const std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
    return start + NameWithinLimit("", name, suffix, FileNameLimit(folder));
}

}  // namespace platform
