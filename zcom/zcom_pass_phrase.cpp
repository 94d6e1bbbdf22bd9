// Per-installation pass phrase file.
#include "zcom_pass_phrase.h"

#include <crypto++/osrng.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <string>

#include "platform/process/process_services.h"

namespace {

// Draws one random byte at a time and keeps it only if it lies in 0x21 to 0x7E or is 0xA0 or
// above. The phrase therefore never holds a NUL, space, CR or LF, any of which ZcomLoadPassPhrase
// would take as the phrase's end. Rejected bytes are simply drawn again until
// kZcomPassPhraseLength bytes are kept.
std::string NewPhrase() {
    CryptoPP::AutoSeededRandomPool pool(false, 32);
    std::string phrase;
    while (phrase.size() < size_t(kZcomPassPhraseLength)) {
        CryptoPP::byte b = 0;
        pool.GenerateBlock(&b, 1);
        bool printable = b >= 0x21 && b <= 0x7E;
        bool high = b >= 0xA0;
        if (printable || high) phrase.push_back(char(b));
    }
    return phrase;
}

// Loops over short writes and repeats a write that EINTR interrupted. Any other failure, or a
// write that takes zero bytes, returns false.
bool WriteAll(int fd, const std::string& text) {
    size_t done = 0;
    while (done < text.size()) {
        ssize_t n = ::write(fd, text.data() + done, text.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        done += size_t(n);
    }
    return true;
}

// Creates the missing parent folders of path recursively, outermost first, each with mode 0700.
// Returns true when path has no folder part or its folder already exists as a directory; an
// existing non-directory fails. EEXIST counts as success, so a folder that another process creates
// at the same moment does no harm.
bool MakeFolderFor(const std::string& path) {
    size_t slash = path.rfind('/');
    if (slash == std::string::npos || slash == 0) return true;
    std::string folder = path.substr(0, slash);
    struct stat st {};
    if (::stat(folder.c_str(), &st) == 0) return S_ISDIR(st.st_mode);
    if (!MakeFolderFor(folder)) return false;
    return ::mkdir(folder.c_str(), 0700) == 0 || errno == EEXIST;
}

}  // namespace

// Prefers an absolute XDG_CONFIG_HOME, then an absolute HOME. When neither gives one, the path is
// empty and ZcomLoadPassPhrase fails on it at once.
std::string ZcomDefaultPassPhrasePath() {
    const char* config = platform::EnvironmentValue("XDG_CONFIG_HOME");
    if (config != nullptr && *config == '/') return std::string(config) + "/zirida/zcom_pass_phrase";
    const char* home = platform::EnvironmentValue("HOME");
    if (home != nullptr && *home == '/') return std::string(home) + "/.config/zirida/zcom_pass_phrase";
    return std::string();
}

bool ZcomLoadPassPhrase(const std::string& path, ZcomString& out) {
    out = "";
    if (path.empty()) return false;
    int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
    // Only a missing file leads to creation. O_EXCL lets a single process create it when several
    // start together; the others fail this open and fall through to the read below.
    if (fd < 0 && errno == ENOENT) {
        if (!MakeFolderFor(path)) return false;
        fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0600);
        if (fd >= 0) {
            std::string phrase = NewPhrase();
            bool ok = WriteAll(fd, phrase) && ::fsync(fd) == 0;
            ::close(fd);
            // A partly written file is removed, so the next load creates it afresh instead of
            // reading a short phrase.
            if (!ok) {
                ::unlink(path.c_str());
                return false;
            }
        }
        // Created here or by a process that won the race: read it back.
        fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
    }
    if (fd < 0) return false;
    struct stat st {};
    // Reads the file only if it is a regular file owned by the effective user, has no group or
    // other permission bits, and is 1 to 4096 bytes long; otherwise it fails without reading.
    bool private_file = ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_uid == ::geteuid() &&
                        (st.st_mode & 077) == 0 && st.st_size > 0 && st.st_size <= 4096;
    std::string text;
    if (private_file) {
        char buffer[4096];
        ssize_t n;
        while ((n = ::read(fd, buffer, sizeof buffer)) > 0 && text.size() < 4096)
            text.append(buffer, size_t(n));
    }
    ::close(fd);
    if (!private_file) return false;
    // The phrase ends at the first NUL or line end.
    size_t end = text.find_first_of(std::string("\0\r\n", 3));
    if (end != std::string::npos) text.resize(end);
    if (text.empty()) return false;
    out = text.c_str();
    return true;
}
