// What tells a file apart from another put in its place under the same name:
// device, inode, size and modification time (to the nanosecond). The watcher
// compares it across scans, a job between listing a source and disposing of it.
#pragma once

#include <sys/stat.h>

#include <cstdint>

struct FileIdentity {
    uint64_t device = 0, inode = 0;
    int64_t size = 0, modifiedSec = 0, modifiedNsec = 0;
    bool operator==(const FileIdentity& other) const {
        return device == other.device && inode == other.inode && size == other.size &&
               modifiedSec == other.modifiedSec && modifiedNsec == other.modifiedNsec;
    }
    bool operator!=(const FileIdentity& other) const { return !(*this == other); }
};

inline FileIdentity IdentityOfStat(const struct stat& st) {
    FileIdentity id;
    id.device = static_cast<uint64_t>(st.st_dev);
    id.inode = static_cast<uint64_t>(st.st_ino);
    id.size = static_cast<int64_t>(st.st_size);
    id.modifiedSec = static_cast<int64_t>(st.st_mtim.tv_sec);
    id.modifiedNsec = static_cast<int64_t>(st.st_mtim.tv_nsec);
    return id;
}
