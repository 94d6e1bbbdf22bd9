/*
 * Reads the identity of an open file from statx and the generation ioctl, then writes it as text
 * and reads it back. Number parses each decimal field strictly, so each identity has exactly one
 * spelling.
 */
#include "platform/files/file_identity.h"

#include <fcntl.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>

#include <cerrno>

namespace platform {

namespace {

// The decimal number of at most 20 digits at `at` up to the next space or
// the end; `at` moves past it.
bool Number(const std::string& text, size_t& at, uint64_t& value) {
    const size_t start = at;
    value = 0;
    while (at < text.size() && text[at] >= '0' && text[at] <= '9') {
        const uint64_t digit = uint64_t(text[at] - '0');
        // Checked before multiplying, so a value that would pass UINT64_MAX is refused rather than
        // wrapping.
        if (at - start >= 20 || value > (UINT64_MAX - digit) / 10) return false;
        value = value * 10 + digit;
        ++at;
    }
    // A leading zero is allowed only for "0" itself, so "007" fails.
    return at > start && (at == start + 1 || text[start] != '0');
}

}  // namespace

bool IdentityOfOpenFile(int fd, FileIdentity& identity) {
    identity = FileIdentity();
    struct statx st {};
    if (::statx(fd, "", AT_EMPTY_PATH, STATX_INO | STATX_BTIME, &st) != 0) return false;
    identity.device = uint64_t(makedev(st.stx_dev_major, st.stx_dev_minor));
    identity.inode = st.stx_ino;
    // The generation is the file system's own mark of a number's use; the
    // birth tells the same where there is none.
    long generation = 0;
    if (::ioctl(fd, FS_IOC_GETVERSION, &generation) == 0) {
        identity.markKind = 'g';
        identity.mark = static_cast<uint32_t>(generation);
    } else if ((st.stx_mask & STATX_BTIME) != 0 && (st.stx_btime.tv_sec != 0 || st.stx_btime.tv_nsec != 0)) {
        identity.markKind = 'b';
        // Birth as nanoseconds: 2 seconds and 5 nanoseconds give 2000000005.
        identity.mark = uint64_t(st.stx_btime.tv_sec) * 1000000000u + st.stx_btime.tv_nsec;
    }
    return true;
}

std::string FileIdentityText(const FileIdentity& identity) {
    return std::to_string(identity.device) + " " + std::to_string(identity.inode) + " " + identity.markKind +
           (identity.markKind == '-' ? std::string() : std::to_string(identity.mark));
}

bool ParseFileIdentity(const std::string& text, FileIdentity& identity) {
    FileIdentity read;
    size_t at = 0;
    if (!Number(text, at, read.device) || at >= text.size() || text[at++] != ' ' ||
        !Number(text, at, read.inode) || at >= text.size() || text[at++] != ' ' || at >= text.size())
        return false;
    read.markKind = text[at++];
    // A '-' kind carries no number, so "64 7 -0" fails, while 'g' and 'b' need one.
    if (read.markKind == '-') {
        if (at != text.size()) return false;
    } else if (read.markKind != 'g' && read.markKind != 'b') {
        return false;
    } else if (!Number(text, at, read.mark) || at != text.size()) {
        return false;
    }
    identity = read;
    return true;
}

}  // namespace platform
