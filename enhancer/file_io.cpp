#include "file_io.h"

#include <fcntl.h>
#include <limits.h>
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
constexpr size_t kUniqueLength = 6;
constexpr char kPartMarker[] = ".part-";

// The longest file name the folder takes; NAME_MAX when the file system
// does not say (the folder may not exist yet).
size_t NameMaxOf(const std::string& folder) {
    const long max = ::pathconf(folder.c_str(), _PC_NAME_MAX);
    return max > 0 ? size_t(max) : size_t(NAME_MAX);
}

// 64-bit FNV-1a: stable across builds and machines, so a later run finds
// the temporary names an earlier one made.
uint64_t NameHash(const std::string& name) {
    uint64_t hash = 14695981039346656037ull;
    for (const char c : name) {
        hash ^= uint64_t(static_cast<unsigned char>(c));
        hash *= 1099511628211ull;
    }
    return hash;
}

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

bool WriteFileAtomically(const std::string& path, const void* data, size_t size, std::string& error) {
    namespace fs = std::filesystem;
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
    std::string temp =
        (folder / (TemporaryNamePrefix(target.filename().string(), NameMaxOf(folderName)) + "XXXXXX"))
            .string();
    const int fd = ::mkostemp(temp.data(), O_CLOEXEC);
    if (fd < 0) {
        error = Reason("cannot create a temporary file for", path, errno);
        return false;
    }
    bool ok = WriteAll(fd, static_cast<const unsigned char*>(data), size);
    if (!ok) error = Reason("cannot write", temp, errno);
    if (ok && ::fchmod(fd, NewFileMode()) != 0) {
        error = Reason("cannot set the permissions of", temp, errno);
        ok = false;
    }
    if (ok && ::fsync(fd) != 0) {
        error = Reason("cannot flush", temp, errno);
        ok = false;
    }
    if (::close(fd) != 0 && ok) {
        error = Reason("cannot close", temp, errno);
        ok = false;
    }
    if (ok && std::rename(temp.c_str(), path.c_str()) != 0) {
        error = Reason("cannot rename the temporary file to", path, errno);
        ok = false;
    }
    if (!ok) ::unlink(temp.c_str());
    return ok;
}

std::string TemporaryNamePrefix(const std::string& fileName, size_t nameMax) {
    // Hidden and without the output's extension, so that nothing watching
    // the folder takes the unfinished file for an image.
    const std::string whole = "." + fileName + kPartMarker;
    if (whole.size() + kUniqueLength <= nameMax) return whole;
    static constexpr char kDigits[] = "0123456789abcdef";
    std::string hash(16, '0');
    uint64_t value = NameHash(fileName);
    for (size_t i = hash.size(); i-- > 0; value >>= 4) hash[i] = kDigits[value & 0xF];
    const std::string tail = "~" + hash + kPartMarker;
    const size_t fixed = 1 + tail.size() + kUniqueLength;
    size_t cut = nameMax > fixed ? std::min(nameMax - fixed, fileName.size()) : 0;
    // Back to the start of a UTF-8 character (at most three continuation
    // bytes), so that a name that is valid UTF-8 stays valid.
    for (int back = 0; back < 3 && cut > 0 && cut < fileName.size() &&
                       (static_cast<unsigned char>(fileName[cut]) & 0xC0) == 0x80;
         ++back)
        --cut;
    return "." + fileName.substr(0, cut) + tail;
}

int RemoveStaleTemporaryFiles(const std::vector<std::string>& paths) {
    namespace fs = std::filesystem;
    // The file names of the paths by folder; one folder may be spelt in
    // several ways, so folders are told apart by device and inode.
    std::map<std::string, std::vector<std::string>> byFolderName;
    for (const std::string& path : paths) {
        const fs::path target(path);
        const std::string folder = target.parent_path().empty() ? "." : target.parent_path().string();
        byFolderName[folder].push_back(target.filename().string());
    }
    struct Folder {
        std::string name;
        std::unordered_set<std::string> prefixes;
    };
    std::map<std::pair<dev_t, ino_t>, Folder> folders;
    for (const auto& [folderName, fileNames] : byFolderName) {
        struct stat info {};
        if (::stat(folderName.c_str(), &info) != 0 || !S_ISDIR(info.st_mode)) continue;
        Folder& folder = folders[{info.st_dev, info.st_ino}];
        if (folder.name.empty()) folder.name = folderName;
        const size_t nameMax = NameMaxOf(folderName);
        for (const std::string& fileName : fileNames)
            folder.prefixes.insert(TemporaryNamePrefix(fileName, nameMax));
    }
    int removed = 0;
    for (const auto& [id, folder] : folders) {
        std::error_code ec;
        for (fs::directory_iterator it(folder.name, ec), end; !ec && it != end; it.increment(ec)) {
            const std::string name = it->path().filename().string();
            if (name.size() <= kUniqueLength || name[0] != '.') continue;
            const size_t unique = name.size() - kUniqueLength;
            bool madeUnique = true;
            for (size_t i = unique; i < name.size(); ++i)
                madeUnique = madeUnique && IsUniqueCharacter(name[i]);
            if (!madeUnique || folder.prefixes.count(name.substr(0, unique)) == 0) continue;
            std::error_code typeError;
            if (it->symlink_status(typeError).type() != fs::file_type::regular) continue;
            if (::unlink(it->path().c_str()) == 0) ++removed;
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
