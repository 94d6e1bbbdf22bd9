// For tests: lays out what an agreed replace on a volume without an
// exchange leaves when it is killed while it copies its new bytes under the
// name, through the same steps it takes (ReplaceThroughAside): the part
// with the new bytes and its note, the user's file moved aside with its
// note, and the name made by an exclusive create, recorded in both notes,
// holding the first `cut` bytes of the new ones. Nothing is held after it.
#pragma once

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <string>

#include "platform/files/exchange_note.h"
#include "platform/files/file_digest.h"
#include "platform/files/take_name.h"
#include "platform/files/temporary_name.h"

namespace killed_copy {

inline bool WriteFile(const std::string& path, const std::string& bytes, int flags) {
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC | flags, 0644);
    if (fd < 0) return false;
    const bool written = platform::WriteAll(fd, bytes);
    ::close(fd);
    return written;
}

// Empty when laid out; else what failed. `path` holds `users` after it is
// laid out the way a user's file is, and `fresh` is what the replace
// writes (longer than `cut`).
inline std::string LayOut(const std::string& path, const std::string& users, const std::string& fresh,
                          size_t cut) {
    if (!WriteFile(path, users, O_TRUNC)) return "cannot write " + path;
    const std::string own = platform::Sha256Hex(fresh.data(), fresh.size());
    const std::string name = path.substr(path.rfind('/') + 1);
    std::string part;
    const int partFd = platform::CreateTemporaryBeside(path, part);
    if (partFd < 0 || !platform::WriteAll(partFd, fresh)) return "cannot write the part of " + path;
    const std::string partNote = platform::ExchangeNotePath(part);
    const int copyNoteFd = platform::WriteExchangeNote(partNote, {own, own, name, true, own, {}});
    platform::Aside aside;
    const std::string empty = platform::Sha256Hex("", 0);
    if (copyNoteFd < 0 || platform::MoveAside(path, {own, empty, name, true, own, {}}, aside) != 0)
        return "cannot move " + path + " aside";
    const int made = ::open(path.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (made < 0 || !platform::RecordMade(copyNoteFd, made) || !platform::RecordMade(aside.noteFd, made) ||
        !platform::WriteAll(made, fresh.substr(0, std::min(cut, fresh.size()))))
        return "cannot make " + path;
    // Killed: every descriptor closes, every file stays.
    ::close(made);
    platform::LeaveAside(aside);
    ::close(copyNoteFd);
    ::close(partFd);
    return std::string();
}

}  // namespace killed_copy
