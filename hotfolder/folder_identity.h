// What tells a folder apart from every other folder, whatever its name: its
// inode number, with the mark its file system gives each use of that number
// (the inode's generation, or else its birth), so that a new folder that
// gets the number of a deleted one is another folder. A folder job's records
// are bound to it (folder_job_record.h): a copy of a folder, which has
// another inode, does not share them.
//
// Inode numbers last across mounts on the usual disk file systems; on FUSE,
// FAT, exFAT and network shares they may not (exFAT through FUSE numbers
// entries as it meets them after each mount). There a folder whose number
// differs from the recorded one may still be the recorded folder: the
// comparison says it cannot tell, and the caller takes the side that
// removes nothing.
#pragma once

#include <cstdint>
#include <string>

struct FolderIdentity {
    uint64_t inode = 0;
    // How `mark` was made: 'g' the inode's generation, 'b' its birth in
    // nanoseconds, '-' neither (the file system gives none).
    char markKind = '-';
    uint64_t mark = 0;
    bool operator==(const FolderIdentity& other) const {
        return inode == other.inode && markKind == other.markKind && mark == other.mark;
    }
    bool operator!=(const FolderIdentity& other) const { return !(*this == other); }
};

// The identity of the folder at `path` (not through a link), and whether
// its file system keeps inode numbers across mounts. 0 or the system error
// code.
int IdentityOfFolder(const std::string& path, FolderIdentity& identity, bool& lasting);

enum class SameFolder {
    kYes,
    kNo,
    // The numbers differ where they need not last, or the marks were made
    // in different ways.
    kCannotTell,
};

// Whether a folder now identified as `now` (on a file system that keeps
// inode numbers when `lasting`) is the one `recorded` names.
SameFolder CompareFolders(const FolderIdentity& recorded, const FolderIdentity& now, bool lasting);

// The identity as the records write it ("INODE KINDMARK", e.g. "1234 g99"),
// and read back; false for any other text.
std::string FolderIdentityText(const FolderIdentity& identity);
bool ParseFolderIdentity(const std::string& inode, const std::string& mark, FolderIdentity& identity);
