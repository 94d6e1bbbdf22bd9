#include "file_io.h"

#include <fcntl.h>
#include <limits.h>
#include <stdio.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <map>
#include <system_error>
#include <unordered_set>
#include <utility>

#include "alternative_names.h"
#include "name_folding.h"
#include "platform/files/exchange_file.h"
#include "platform/files/file_digest.h"
#include "platform/files/refused_name.h"
#include "platform/files/take_name.h"
#include "platform/files/temporary_name.h"
#include "run_ending.h"
#include "test_gate.h"

using platform::ExchangeNotePath;
using platform::OpenUnheld;
using platform::RemoveUnheldPart;
using platform::RemoveUnheldPlaceholder;

namespace {

std::string Reason(const char* what, const std::string& path, int err) {
    return std::string(what) + " " + path + ": " + std::strerror(err);
}

// Writes every byte, resuming after interrupted and partial writes.
bool WriteAll(int fd, const unsigned char* data, size_t size) {
    while (size > 0) {
        const ssize_t n = ::write(fd, data, size);
        if (n < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        data += n;
        size -= size_t(n);
    }
    return true;
}

// The permissions of a new file under the process's umask; reading the
// umask means setting it, so it is set straight back.
mode_t NewFileMode() {
    const mode_t mask = ::umask(0);
    ::umask(mask);
    return 0666 & ~mask;
}

// The characters mkostemp replaces at the end of a temporary name.
constexpr size_t kUniqueLength = platform::kTemporaryUniqueLength;
constexpr char kPartMarker[] = ".part-";
// The note beside a part that an exchange may fill with the existing file
// (platform::ExchangeNotePath): the part's name with this marker in place
// of kPartMarker.
constexpr char kExchangeMarker[] = ".swap-";
static_assert(sizeof kExchangeMarker == sizeof kPartMarker, "a note's name is as long as its part's");

size_t NameMaxOf(const std::string& folder) { return platform::FileNameLimit(folder); }

bool IsUniqueCharacter(char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9');
}

}  // namespace

bool ReadWholeFile(const std::string& path, uint64_t maxBytes, std::vector<unsigned char>& bytes,
                   std::string& error) {
    // Opened without waiting: opening a FIFO for reading waits for a writer,
    // which may never come. Links are followed; what they lead to must be a
    // regular file like any other name.
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
    if (fd < 0) {
        error = Reason("cannot open", path, errno);
        return false;
    }
    struct stat info {};
    bool ok = ::fstat(fd, &info) == 0;
    if (!ok) {
        error = Reason("cannot examine", path, errno);
    } else if (!S_ISREG(info.st_mode)) {
        error = "not a regular file: " + path;
        ok = false;
    } else if (uint64_t(info.st_size) > maxBytes) {
        error = "file too large: " + path;
        ok = false;
    } else {
        // A regular file reads the same either way; blocking reads keep a
        // file on a slow mount from answering EAGAIN.
        const int flags = ::fcntl(fd, F_GETFL);
        if (flags < 0 || ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK) != 0) {
            error = Reason("cannot examine", path, errno);
            ok = false;
        }
    }
    if (ok) {
        bytes.resize(size_t(info.st_size));
        size_t done = 0;
        while (ok && done < bytes.size()) {
            const ssize_t n = ::read(fd, bytes.data() + done, bytes.size() - done);
            if (n < 0 && errno == EINTR) continue;
            if (n < 0) {
                error = Reason("cannot read", path, errno);
                ok = false;
            } else if (n == 0) {
                bytes.resize(done);  // the file shrank while it was read
                break;
            } else {
                done += size_t(n);
            }
        }
    }
    ::close(fd);
    if (!ok) bytes.clear();
    return ok;
}

PartFile::~PartFile() { Drop(); }

void PartFile::Drop() {
    sha256_.clear();
    if (!part_.empty()) {
        ::unlink(part_.c_str());
        run_ending::PartGone(part_);
    }
    if (fd_ >= 0) ::close(fd_);
    part_.clear();
    fd_ = -1;
}

bool PartFile::Write(const std::string& path, const void* data, size_t size, std::string& error) {
    namespace fs = std::filesystem;
    Drop();
    const fs::path target(path);
    const fs::path folder = target.parent_path();
    std::error_code ec;
    if (!folder.empty()) {
        fs::create_directories(folder, ec);
        if (ec) {
            error = "cannot create folder " + folder.string() + ": " + ec.message();
            return false;
        }
    }
    // A hidden name that fits the folder's limit whatever the output's length.
    const std::string folderName = folder.empty() ? std::string(".") : folder.string();
    const std::string pattern =
        (folder / (TemporaryNamePrefix(target.filename().string(), NameMaxOf(folderName)) + "XXXXXX"))
            .string();
    // The part is locked at once; a clean-up that took it in the instant
    // before (it could lock it then) has removed it, so it is made anew.
    for (int attempt = 0; attempt < 16 && fd_ < 0; ++attempt) {
        std::string temp = pattern;
        const int fd = ::mkostemp(temp.data(), O_CLOEXEC);
        if (fd < 0) {
            const int err = errno;
            error = platform::NameRefused(path, err)
                        ? platform::RefusedNameText(path)
                        : Reason("cannot create a temporary file for", path, err);
            return false;
        }
        int locked;
        do {
            locked = ::flock(fd, LOCK_EX);
        } while (locked != 0 && errno == EINTR);
        struct stat held {};
        struct stat named {};
        // Where the file system has no locks, the part is written unlocked.
        const bool ours = locked != 0 || (::fstat(fd, &held) == 0 && ::lstat(temp.c_str(), &named) == 0 &&
                                          held.st_dev == named.st_dev && held.st_ino == named.st_ino);
        if (!ours) {
            ::close(fd);
            continue;
        }
        fd_ = fd;
        part_ = temp;
        run_ending::PartMade(part_);
    }
    if (fd_ < 0) {
        error = "cannot keep a temporary file for " + path + ": it is removed again and again";
        return false;
    }
    bool ok = WriteAll(fd_, static_cast<const unsigned char*>(data), size);
    if (!ok) error = Reason("cannot write", part_, errno);
    if (ok) sha256_ = platform::Sha256Hex(data, size);
    if (ok && ::fchmod(fd_, NewFileMode()) != 0) {
        error = Reason("cannot set the permissions of", part_, errno);
        ok = false;
    }
    if (ok && ::fsync(fd_) != 0) {
        error = Reason("cannot flush", part_, errno);
        ok = false;
    }
    if (!ok) Drop();
    return ok;
}

void PartFile::Named() {
    run_ending::PartGone(part_);
    part_.clear();
    const std::string written = sha256_;
    Drop();
    sha256_ = written;
}

bool PartFile::Replace(const std::string& path, std::string& error) {
    if (part_.empty()) {
        error = "nothing written for " + path;
        return false;
    }
    const run_ending::Commit commit;
    if (std::rename(part_.c_str(), path.c_str()) != 0) {
        error = Reason("cannot rename the temporary file to", path, errno);
        Drop();
        return false;
    }
    Named();
    return true;
}

namespace {

bool SameInode(const struct stat& a, const struct stat& b) {
    return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

// Whether the file `fd`, still named `path`, has the digest `sha256`.
bool HasDigest(int fd, const std::string& path, const std::string& sha256, uint64_t maxBytes) {
    struct stat held {};
    struct stat named {};
    std::string digest, error;
    return ::fstat(fd, &held) == 0 && ::lstat(path.c_str(), &named) == 0 && SameInode(held, named) &&
           S_ISREG(held.st_mode) && platform::Sha256OfOpenFile(fd, maxBytes, digest, error) &&
           digest == sha256;
}

}  // namespace

PartFile::Recorded PartFile::ReplaceRecorded(const std::string& path, const std::string& sha256,
                                             uint64_t maxBytes, std::string& why) {
    if (part_.empty()) {
        why = "nothing written for " + path;
        return Recorded::kFailed;
    }
    // The file is held open (and locked, so that no clean-up takes it while
    // it lies under a temporary name) for the whole check.
    const int existing = ::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (existing < 0) {
        const int err = errno;
        if (err == ENOENT) return Recorded::kGone;
        why = err == ELOOP ? "it is a link" : Reason("cannot open", path, err);
        return Recorded::kKept;
    }
    struct stat before {};
    if (::fstat(existing, &before) != 0 || !S_ISREG(before.st_mode)) {
        ::close(existing);
        why = "it is not a regular file";
        return Recorded::kKept;
    }
    ::flock(existing, LOCK_EX | LOCK_NB);
    const run_ending::Commit commit;
    platform::AgreedReplace how;
    how.recorded = sha256;
    how.own = sha256_;
    how.isAgreed = [existing, &sha256, maxBytes](const std::string& cameOut) {
        return HasDigest(existing, cameOut, sha256, maxBytes);
    };
    how.afterExchange = [](const std::string& point) { TestGate(point); };
    bool partTaken = false;
    const platform::Replaced replaced = platform::ReplaceAgreed(fd_, part_, path, how, why, partTaken);
    ::close(existing);
    if (partTaken) {
        // The part's name holds a file that is not this run's: it stays,
        // with its note, for the clean-up.
        run_ending::PartGone(part_);
        part_.clear();
    }
    switch (replaced) {
        case platform::Replaced::kReplaced:
            Named();
            return Recorded::kReplaced;
        case platform::Replaced::kNotAgreed:
            why = "its content is not the recorded result";
            return Recorded::kKept;
        case platform::Replaced::kGone:
            return Recorded::kGone;
        case platform::Replaced::kFailed:
            break;
    }
    Drop();
    return Recorded::kFailed;
}

int PartFile::TakeNew(const std::string& path, std::string& error) {
    if (part_.empty()) {
        error = "nothing written for " + path;
        return EINVAL;
    }
    const run_ending::Commit commit;
    const int err =
        platform::PlaceNew(part_, path, sha256_, [](const std::string& point) { TestGate(point); });
    if (err == EEXIST) return EEXIST;
    if (err != 0) {
        error = Reason("cannot rename the temporary file to", path, err);
        return err;
    }
    Named();
    return 0;
}

bool WriteFileAtomically(const std::string& path, const void* data, size_t size, std::string& error) {
    PartFile part;
    return part.Write(path, data, size, error) && part.Replace(path, error);
}

namespace {

// Whether `name` is one of the names an output called `listed` may be
// written under: the name itself, its JPEG name, "listed.jpg" or
// "listed-N.jpg" (N from 2 to kMaxAlternativeOutputName, written without
// leading zeros). All names folded alike; `jpg` is ".jpg" so folded.
bool IsNameOfListed(const std::string& name, const std::unordered_set<std::string>& listed,
                    const std::unordered_set<std::string>& jpegNames, const std::string& jpg) {
    if (listed.count(name) != 0 || jpegNames.count(name) != 0) return true;
    if (name.size() <= jpg.size() || name.compare(name.size() - jpg.size(), jpg.size(), jpg) != 0)
        return false;
    const std::string stem = name.substr(0, name.size() - jpg.size());
    if (listed.count(stem) != 0) return true;
    const size_t dash = stem.rfind('-');
    if (dash == std::string::npos || dash + 1 >= stem.size() || stem[dash + 1] == '0' ||
        stem.size() - dash > 4)
        return false;
    int n = 0;
    for (size_t i = dash + 1; i < stem.size(); ++i) {
        if (stem[i] < '0' || stem[i] > '9') return false;
        n = n * 10 + (stem[i] - '0');
    }
    return n >= 2 && n <= kMaxAlternativeOutputName && listed.count(stem.substr(0, dash)) != 0;
}

bool IsNameProbe(const std::string& name) {
    const size_t prefix = sizeof kNameProbePrefix - 1;
    if (name.size() != prefix + kUniqueLength || name.compare(0, prefix, kNameProbePrefix) != 0) return false;
    for (size_t i = prefix; i < name.size(); ++i)
        if (!IsUniqueCharacter(name[i])) return false;
    return true;
}

}  // namespace

int RemoveStaleTemporaryFiles(const std::vector<std::string>& outputs,
                              std::vector<platform::SettledFile>* said) {
    namespace fs = std::filesystem;
    // The file names of the outputs by folder; one folder may be spelt in
    // several ways, so folders are told apart by device and inode.
    std::map<std::string, std::vector<std::string>> byFolderName;
    for (const std::string& path : outputs) {
        const fs::path target(path);
        const std::string folder = target.parent_path().empty() ? "." : target.parent_path().string();
        byFolderName[folder].push_back(target.filename().string());
    }
    struct Folder {
        std::string name;
        size_t nameMax = NAME_MAX;
        NameFolding folding = NameFolding::kExact;
        // Folded as the folder compares names.
        std::unordered_set<std::string> listed, jpegNames;
        // Shortened prefixes (with a hash) of the names too long for a
        // whole temporary name.
        std::unordered_set<std::string> hashedPrefixes;
    };
    std::map<std::pair<dev_t, ino_t>, Folder> folders;
    std::map<std::pair<dev_t, ino_t>, std::string> probeFolders;
    for (const auto& [folderName, fileNames] : byFolderName) {
        struct stat info {};
        if (::stat(folderName.c_str(), &info) != 0 || !S_ISDIR(info.st_mode)) {
            // A folder still to be made was probed in its nearest existing
            // parent.
            fs::path parent = fs::path(folderName).parent_path();
            while (!parent.empty() && (::stat(parent.c_str(), &info) != 0 || !S_ISDIR(info.st_mode)))
                parent = parent.has_relative_path() ? parent.parent_path() : fs::path();
            if (parent.empty()) parent = ".";
            if (::stat(parent.c_str(), &info) == 0 && S_ISDIR(info.st_mode))
                probeFolders[{info.st_dev, info.st_ino}] = parent.string();
            continue;
        }
        Folder& folder = folders[{info.st_dev, info.st_ino}];
        if (folder.name.empty()) {
            folder.name = folderName;
            folder.folding = FolderFolding(folderName);
        }
        folder.nameMax = NameMaxOf(folderName);
        const std::string longest = "-" + std::to_string(kMaxAlternativeOutputName) + ".jpg";
        for (const std::string& fileName : fileNames) {
            folder.listed.insert(FoldedName(fileName, folder.folding));
            folder.jpegNames.insert(FoldedName(WithJpegExtension(fileName), folder.folding));
            // Every name of the output fits a whole temporary name unless
            // its longest one does not.
            if (TemporaryNamePrefix(fileName + longest, folder.nameMax).find('~') == std::string::npos)
                continue;
            for (int n = -1; n <= kMaxAlternativeOutputName; ++n) {
                const std::string name = n < 0 ? fileName : AlternativeOutputName(fileName, n);
                const std::string prefix = TemporaryNamePrefix(name, folder.nameMax);
                if (prefix != "." + name + kPartMarker) folder.hashedPrefixes.insert(prefix);
            }
        }
    }
    const size_t marker = sizeof kPartMarker - 1;
    int removed = 0;
    for (const auto& byId : folders) {
        const Folder& folder = byId.second;
        const auto ofListed = [&folder](const std::string& name) {
            return IsNameOfListed(FoldedName(name, folder.folding), folder.listed, folder.jpegNames,
                                  FoldedName(".jpg", folder.folding));
        };
        // Exchange notes are settled before the parts they name, and
        // placeholders are looked at after the parts, which they name.
        std::vector<std::string> placeholders, parts, notes;
        std::error_code ec;
        for (fs::directory_iterator it(folder.name, ec), end; !ec && it != end; it.increment(ec)) {
            const std::string name = it->path().filename().string();
            std::error_code typeError;
            const bool regular = it->symlink_status(typeError).type() == fs::file_type::regular;
            if (!regular) continue;
            if (IsNameProbe(name)) {
                removed += RemoveUnheldPart(it->path().string()) ? 1 : 0;
                continue;
            }
            if (name[0] != '.' || name.size() <= kUniqueLength + marker + 1) {
                if (ofListed(name)) placeholders.push_back(it->path().string());
                continue;
            }
            const size_t unique = name.size() - kUniqueLength;
            bool madeUnique = true;
            for (size_t i = unique; i < name.size(); ++i)
                madeUnique = madeUnique && IsUniqueCharacter(name[i]);
            const bool isNote = madeUnique && name.compare(unique - marker, marker, kExchangeMarker) == 0;
            if (!madeUnique || (!isNote && name.compare(unique - marker, marker, kPartMarker) != 0)) {
                if (ofListed(name)) placeholders.push_back(it->path().string());
                continue;
            }
            const std::string prefix = name.substr(0, unique - marker) + kPartMarker;
            const std::string whole = name.substr(1, unique - marker - 1);
            const bool ours = folder.hashedPrefixes.count(prefix) != 0 ||
                              (TemporaryNamePrefix(whole, folder.nameMax) == prefix && ofListed(whole));
            // A note is settled whatever output it was for: its content
            // names the file, and only a note no run holds is touched.
            if (isNote) {
                notes.push_back(it->path().string());
            } else if (ours) {
                parts.push_back(it->path().string());
            }
        }
        removed += platform::SettleExchanges(folder.name, notes, said);
        for (const std::string& part : parts) {
            // A part whose note is not settled may hold someone's file.
            struct stat st {};
            if (::lstat(ExchangeNotePath(part).c_str(), &st) == 0) continue;
            if (RemoveUnheldPart(part)) ++removed;
        }
        for (const std::string& path : placeholders)
            if (RemoveUnheldPlaceholder(folder.name, path)) ++removed;
    }
    for (const auto& byId : probeFolders) {
        if (folders.count(byId.first) != 0) continue;
        std::error_code ec;
        for (fs::directory_iterator it(byId.second, ec), end; !ec && it != end; it.increment(ec)) {
            std::error_code typeError;
            if (IsNameProbe(it->path().filename().string()) &&
                it->symlink_status(typeError).type() == fs::file_type::regular &&
                RemoveUnheldPart(it->path().string()))
                ++removed;
        }
    }
    return removed;
}

bool IsSameFile(const std::string& a, const std::string& b) {
    struct stat first {};
    struct stat second {};
    if (::stat(a.c_str(), &first) != 0 || ::stat(b.c_str(), &second) != 0) return false;
    return first.st_dev == second.st_dev && first.st_ino == second.st_ino;
}
