#include "hotfolder/folder_identity.h"

#include <fcntl.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <sys/vfs.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>

namespace {

// File systems whose inode numbers are the same after an unmount and a
// mount (they are stored, or derived from what is stored). Any other (FUSE,
// FAT, exFAT, SMB shares, a file system this list does not know) is taken
// as one whose numbers need not last.
bool KeepsInodeNumbers(uint64_t type) {
    switch (type) {
        case 0xEF53:      // ext2, ext3, ext4
        case 0x58465342:  // XFS
        case 0x9123683E:  // Btrfs
        case 0x01021994:  // tmpfs
        case 0xF2F52010:  // F2FS
        case 0x2FC12FC1:  // ZFS
        case 0xCA451A4E:  // bcachefs
        case 0x3153464A:  // JFS
        case 0x52654973:  // ReiserFS
        case 0x3434:      // NILFS
        case 0x794C7630:  // overlayfs
        case 0x6969:      // NFS
        case 0x00C36400:  // Ceph
        case 0x01161970:  // GFS2
            return true;
        default:
            return false;
    }
}

bool Digits(const std::string& text, uint64_t& value) {
    if (text.empty() || text.size() > 20) return false;
    for (const char c : text)
        if (c < '0' || c > '9') return false;
    errno = 0;
    char* end = nullptr;
    const unsigned long long parsed = std::strtoull(text.c_str(), &end, 10);
    if (errno != 0 || end == nullptr || *end != '\0') return false;
    value = parsed;
    return true;
}

}  // namespace

int IdentityOfFolder(const std::string& path, FolderIdentity& identity, bool& lasting) {
    identity = FolderIdentity();
    lasting = false;
    const int fd = ::open(path.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) return errno;
    struct statx st {};
    if (::statx(fd, "", AT_EMPTY_PATH, STATX_INO | STATX_BTIME, &st) != 0) {
        const int error = errno;
        ::close(fd);
        return error;
    }
    identity.inode = st.stx_ino;
    // The generation is the file system's own mark of a number's use; the
    // birth tells the same where there is none.
    long generation = 0;
    if (::ioctl(fd, FS_IOC_GETVERSION, &generation) == 0) {
        identity.markKind = 'g';
        identity.mark = static_cast<uint32_t>(generation);
    } else if ((st.stx_mask & STATX_BTIME) != 0) {
        identity.markKind = 'b';
        identity.mark = static_cast<uint64_t>(st.stx_btime.tv_sec) * 1000000000u + st.stx_btime.tv_nsec;
    }
    struct statfs fs {};
    lasting = ::fstatfs(fd, &fs) == 0 && KeepsInodeNumbers(static_cast<uint64_t>(fs.f_type));
    ::close(fd);
    return 0;
}

SameFolder CompareFolders(const FolderIdentity& recorded, const FolderIdentity& now, bool lasting) {
    if (recorded == now) return SameFolder::kYes;
    if (!lasting || recorded.markKind != now.markKind) return SameFolder::kCannotTell;
    return SameFolder::kNo;
}

std::string FolderIdentityText(const FolderIdentity& identity) {
    return std::to_string(identity.inode) + " " + identity.markKind +
           (identity.markKind == '-' ? std::string() : std::to_string(identity.mark));
}

bool ParseFolderIdentity(const std::string& inode, const std::string& mark, FolderIdentity& identity) {
    identity = FolderIdentity();
    if (!Digits(inode, identity.inode) || mark.empty()) return false;
    identity.markKind = mark[0];
    if (identity.markKind == '-') return mark.size() == 1;
    return (identity.markKind == 'g' || identity.markKind == 'b') && Digits(mark.substr(1), identity.mark);
}
