// The folder job's record: a small text file of lines, the first naming the
// form. A text (a name, a cause) is written as '=' and the text with every
// byte below 0x21, 0x7F and '%' as %XX, so that a field is never empty and
// never holds a blank or a line break.
#include "hotfolder/folder_job_record.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <sstream>

#include "platform/files/file_digest.h"
#include "platform/files/file_services.h"

namespace {

constexpr char kForm[] = "zirida folder job 1";

std::string Escaped(const std::string& text) {
    static const char kHex[] = "0123456789ABCDEF";
    std::string out = "=";
    out.reserve(text.size() + 1);
    for (const char c : text) {
        const auto byte = static_cast<unsigned char>(c);
        if (byte <= 0x20 || byte == 0x7F || byte == '%') {
            out += '%';
            out += kHex[byte >> 4];
            out += kHex[byte & 0x0F];
        } else {
            out += c;
        }
    }
    return out;
}

int HexValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    return -1;
}

bool Unescaped(const std::string& text, std::string& out) {
    out.clear();
    if (text.empty() || text[0] != '=') return false;
    for (size_t i = 1; i < text.size(); ++i) {
        if (text[i] != '%') {
            out += text[i];
            continue;
        }
        if (i + 2 >= text.size()) return false;
        const int high = HexValue(text[i + 1]);
        const int low = HexValue(text[i + 2]);
        if (high < 0 || low < 0) return false;
        out += static_cast<char>(high * 16 + low);
        i += 2;
    }
    return true;
}

// The blank-separated fields of a line.
std::vector<std::string> Fields(const std::string& line) {
    std::vector<std::string> fields;
    std::istringstream in(line);
    for (std::string field; in >> field;) fields.push_back(field);
    return fields;
}

bool Number(const std::string& text, int64_t& value) {
    if (text.empty() || text.size() > 20) return false;
    char* end = nullptr;
    errno = 0;
    const long long parsed = std::strtoll(text.c_str(), &end, 10);
    if (errno != 0 || end == nullptr || *end != '\0') return false;
    value = parsed;
    return true;
}

bool ParseKept(const std::vector<std::string>& f, KeptFileRecord& kept) {
    // kept SIZE INODE SECONDS NANOSECONDS SHA256|- NAME CAUSE
    if (f.size() != 8) return false;
    int64_t inode = 0;
    if (!Number(f[1], kept.size) || !Number(f[2], inode) || !Number(f[3], kept.modifiedSec) ||
        !Number(f[4], kept.modifiedNsec))
        return false;
    kept.inode = static_cast<uint64_t>(inode);
    kept.sha256 = f[5] == "-" ? std::string() : f[5];
    if (!kept.sha256.empty() && !platform::IsSha256Hex(kept.sha256)) return false;
    return Unescaped(f[6], kept.name) && !kept.name.empty() && Unescaped(f[7], kept.cause);
}

}  // namespace

std::string FolderJobRecordPath(const std::string& folder) { return folder + "/" + kFolderJobRecordName; }

int ReadFolderJobRecord(const std::string& folder, FolderJobRecord& record, std::string& why) {
    record = FolderJobRecord();
    const std::string path = FolderJobRecordPath(folder);
    const int fd = ::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) {
        const int error = errno;
        if (error == ENOENT) return ENOENT;
        why = error == ELOOP ? std::string("it is a link") : std::strerror(error);
        return error == ELOOP ? EINVAL : error;
    }
    struct stat st {};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        const int error = S_ISDIR(st.st_mode) ? EISDIR : EINVAL;
        why = S_ISDIR(st.st_mode) ? std::strerror(EISDIR) : "it is not a regular file";
        ::close(fd);
        return error;
    }
    if (static_cast<uint64_t>(st.st_size) > kMaxFolderJobRecordBytes) {
        ::close(fd);
        why = "it is larger than a record can be";
        return EFBIG;
    }
    std::string text(static_cast<size_t>(st.st_size), '\0');
    size_t done = 0;
    while (done < text.size()) {
        const ssize_t n = ::read(fd, text.data() + done, text.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        done += static_cast<size_t>(n);
    }
    ::close(fd);
    text.resize(done);
    std::istringstream in(text);
    std::string line;
    if (!std::getline(in, line) || line != kForm) {
        why = "it is not a record of a folder job";
        return EINVAL;
    }
    while (std::getline(in, line)) {
        const std::vector<std::string> f = Fields(line);
        if (f.empty()) continue;
        bool good = true;
        if (f[0] == "folder" && f.size() == 2) {
            good = Unescaped(f[1], record.folderName);
        } else if (f[0] == "delivered" && f.size() == 1) {
            record.delivered = true;
        } else if (f[0] == "trigger" && f.size() == 2) {
            good = platform::IsSha256Hex(f[1]);
            record.triggerSha256 = f[1];
        } else if (f[0] == "kept") {
            KeptFileRecord kept;
            good = ParseKept(f, kept);
            if (good && record.kept.size() < kMaxKeptFilesInRecord) record.kept.push_back(kept);
        } else {
            good = false;
        }
        if (!good) {
            record = FolderJobRecord();
            why = "it is not a record of a folder job";
            return EINVAL;
        }
    }
    return 0;
}

int WriteFolderJobRecord(const std::string& folder, const FolderJobRecord& record) {
    std::string text = std::string(kForm) + "\n";
    if (!record.folderName.empty()) text += "folder " + Escaped(record.folderName) + "\n";
    if (record.delivered) text += "delivered\n";
    if (!record.triggerSha256.empty()) text += "trigger " + record.triggerSha256 + "\n";
    size_t count = 0;
    for (const KeptFileRecord& kept : record.kept) {
        if (count++ == kMaxKeptFilesInRecord) break;
        std::string line = "kept " + std::to_string(kept.size) + " " + std::to_string(kept.inode) + " " +
                           std::to_string(kept.modifiedSec) + " " + std::to_string(kept.modifiedNsec) + " " +
                           (kept.sha256.empty() ? std::string("-") : kept.sha256) + " " + Escaped(kept.name) +
                           " " + Escaped(kept.cause.substr(0, 1024)) + "\n";
        if (text.size() + line.size() > kMaxFolderJobRecordBytes) break;
        text += line;
    }
    const char* stage = nullptr;
    return platform::ReplaceFileContents(
        FolderJobRecordPath(folder), reinterpret_cast<const unsigned char*>(text.data()), text.size(), stage);
}
