#include "file_io.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <system_error>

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
    // Hidden and without the output's extension, so that nothing watching
    // the folder takes the unfinished file for an image.
    std::string temp = (folder / ("." + target.filename().string() + ".part-XXXXXX")).string();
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

int RemoveStaleTemporaryFiles(const std::string& path) {
    namespace fs = std::filesystem;
    const fs::path target(path);
    const std::string prefix = "." + target.filename().string() + ".part-";
    // mkostemp's six replaced characters.
    constexpr size_t kUnique = 6;
    const fs::path folder = target.parent_path().empty() ? fs::path(".") : target.parent_path();
    std::error_code ec;
    int removed = 0;
    for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
        const std::string name = it->path().filename().string();
        if (name.size() != prefix.size() + kUnique || name.compare(0, prefix.size(), prefix) != 0) continue;
        std::error_code typeError;
        if (!it->is_regular_file(typeError) || it->is_symlink(typeError)) continue;
        if (::unlink(it->path().c_str()) == 0) ++removed;
    }
    return removed;
}

bool IsSameFile(const std::string& a, const std::string& b) {
    struct stat first {};
    struct stat second {};
    if (::stat(a.c_str(), &first) != 0 || ::stat(b.c_str(), &second) != 0) return false;
    return first.st_dev == second.st_dev && first.st_ino == second.st_ino;
}
