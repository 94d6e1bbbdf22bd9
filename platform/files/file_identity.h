// What tells a file apart from every other file while its volume stays
// mounted: its device and inode number, with the mark its file system gives
// each use of that number (the inode's generation, or else its birth), so
// that a new file that gets the number of a removed one is another file.
// A remount may renumber the entries of FUSE, FAT and exFAT volumes and of
// shares: a file whose identity differs from the one recorded is then not
// proven to be the recorded file, and nothing is removed on its account.
#pragma once

#include <cstdint>
#include <string>

namespace platform {

struct FileIdentity {
    uint64_t device = 0;
    uint64_t inode = 0;
    // How `mark` was made: 'g' the inode's generation, 'b' its birth in
    // nanoseconds, '-' neither (the file system gives none).
    char markKind = '-';
    uint64_t mark = 0;
    bool operator==(const FileIdentity& other) const {
        return device == other.device && inode == other.inode && markKind == other.markKind &&
               mark == other.mark;
    }
    bool operator!=(const FileIdentity& other) const { return !(*this == other); }
};

// The identity of the open file `fd`; false with errno when it cannot be
// read.
bool IdentityOfOpenFile(int fd, FileIdentity& identity);

// "DEVICE INODE KINDMARK" (e.g. "2049 1234 g99", "64 7 -"), and read back;
// false for any other text.
std::string FileIdentityText(const FileIdentity& identity);
bool ParseFileIdentity(const std::string& text, FileIdentity& identity);

}  // namespace platform
