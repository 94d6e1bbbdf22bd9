// The folder job's record and the destination's delivery record: small text
// files of lines, the first naming the form, the last (in the current forms)
// the SHA-256 of every byte before it. A text (a name, a cause) is written
// as '=' and the text with every byte below 0x21, 0x7F and '%' as %XX, so
// that a field is never empty and never holds a blank or a line break.
#include "hotfolder/folder_job_record.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <sstream>

#include "platform/files/file_digest.h"
#include "platform/files/file_services.h"
#include "platform/guid/guid.h"

namespace {

// The form written before records were bound to their folders and checked;
// still read.
constexpr char kFirstForm[] = "zirida folder job 1";
// The current form, the only one WriteFolderJobRecord writes; a record in it must end with a "sum"
// line that CheckedBody verifies, and it must carry a "bound" line.
constexpr char kForm[] = "zirida folder job 2";
// Delivery records have a single form, and ParseDeliveryRecord always checks its sum line.
constexpr char kDeliveryForm[] = "zirida folder delivery 1";
// Put into `why` when the check line fails, when a checked record lacks a line it needs, or when
// the text is empty.
constexpr char kDamaged[] = "it is damaged (cut short, or changed since it was written)";
// Put into `why` when the first line names no known form, or when a line of a folder job record is
// not understood.
constexpr char kNotARecord[] = "it is not a record of a folder job";

// The leading '=' turns even an empty text into the field "=". Blanks and line breaks become %XX,
// so Fields keeps the text as one field: "a b%" becomes "=a%20b%25". Bytes from 0x80 up are copied
// unchanged, so UTF-8 names keep their bytes.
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

// Accepts both cases, although Escaped writes only upper-case digits; -1 marks any other
// character.
int HexValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    return -1;
}

// Inverse of Escaped: "=" gives the empty text and "=a%20b" gives "a b". A '%' needs two hex
// digits after it, so "=ab%4" fails because i + 2 reaches the end. Any other byte is copied as it
// stands, even one that Escaped would have encoded.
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
    // Stream extraction skips runs of whitespace, so doubled or trailing blanks never yield an
    // empty field.
    for (std::string field; in >> field;) fields.push_back(field);
    return fields;
}

// Rejects empty text, text over 20 characters, anything left after the digits ("12x" stops at 'x')
// and values out of long long range (strtoll sets errno). A leading sign is accepted, so "-1"
// parses.
bool Number(const std::string& text, int64_t& value) {
    if (text.empty() || text.size() > 20) return false;
    char* end = nullptr;
    errno = 0;
    const long long parsed = std::strtoll(text.c_str(), &end, 10);
    if (errno != 0 || end == nullptr || *end != '\0') return false;
    value = parsed;
    return true;
}

// Every numeric field must parse first. The hash field is "-" or 64 hex digits, and the name must
// unescape to something non-empty, while the cause may be empty.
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

// Accepts up to 64 characters of hex digits and '-' in any arrangement; empty text is refused, so
// a "job" line always names something.
bool IsJobId(const std::string& text) {
    if (text.empty() || text.size() > 64) return false;
    for (const char c : text)
        if (!std::isxdigit(static_cast<unsigned char>(c)) && c != '-') return false;
    return true;
}

// Reads the small file at `path` within `limit` bytes, refusing links and
// anything but a regular file. 0 with its bytes, ENOENT, or another system
// error code with `why`.
int ReadRecordFile(const std::string& path, uint64_t limit, std::string& text, std::string& why) {
    text.clear();
    // With O_NOFOLLOW a link fails with ELOOP, which is reported as EINVAL "it is a link".
    // O_NONBLOCK keeps the open of a FIFO under the record's name from waiting for a writer, and
    // fstat then refuses the FIFO.
    const int fd = ::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) {
        const int error = errno;
        // ENOENT comes back without `why`, so callers can tell "no record" from a bad one.
        if (error == ENOENT) return ENOENT;
        why = error == ELOOP ? std::string("it is a link") : std::strerror(error);
        return error == ELOOP ? EINVAL : error;
    }
    struct stat st {};
    // A failed fstat leaves st zeroed, which is not a directory, so it is reported as EINVAL "it
    // is not a regular file".
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        const int error = S_ISDIR(st.st_mode) ? EISDIR : EINVAL;
        why = S_ISDIR(st.st_mode) ? std::strerror(EISDIR) : "it is not a regular file";
        ::close(fd);
        return error;
    }
    // The size is checked before any byte is read, so an oversized file never takes memory.
    if (static_cast<uint64_t>(st.st_size) > limit) {
        ::close(fd);
        why = "it is larger than a record can be";
        return EFBIG;
    }
    text.assign(static_cast<size_t>(st.st_size), '\0');
    size_t done = 0;
    // Reads until the stat size or end of file, and retries on EINTR. A file that shrank meanwhile
    // gives fewer bytes; the resize below keeps only those, and in the current forms the check
    // line then fails.
    while (done < text.size()) {
        const ssize_t n = ::read(fd, text.data() + done, text.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        done += static_cast<size_t>(n);
    }
    ::close(fd);
    text.resize(done);
    return 0;
}

// The lines of a record in the current forms, without its check line; false
// when the check line is missing or does not match what precedes it.
bool CheckedBody(const std::string& text, std::string& body) {
    // For "F\nx\nsum H\n", last is the '\n' after "x", line is "sum H" and body is "F\nx\n". The
    // text must end with '\n' and hold at least one earlier line break.
    if (text.empty() || text.back() != '\n') return false;
    const size_t last = text.rfind('\n', text.size() - 2);
    if (last == std::string::npos) return false;
    const std::string line = text.substr(last + 1, text.size() - last - 2);
    body = text.substr(0, last + 1);
    // The hash covers the body including its final line break, exactly as WithCheck computed it.
    return line.size() == 4 + 64 && line.compare(0, 4, "sum ") == 0 &&
           line.substr(4) == platform::Sha256Hex(body.data(), body.size());
}

std::string WithCheck(const std::string& body) {
    // Appends "sum ", the 64 hex digits of the body's SHA-256 and a line break, 69 bytes in all.
    return body + "sum " + platform::Sha256Hex(body.data(), body.size()) + "\n";
}

int WriteRecordFile(const std::string& path, const std::string& text) {
    // The stage a replacement reached is not passed on; only the error code is returned.
    const char* stage = nullptr;
    return platform::ReplaceFileContents(path, reinterpret_cast<const unsigned char*>(text.data()),
                                         text.size(), stage);
}

}  // namespace

std::string FolderJobRecordPath(const std::string& folder) { return folder + "/" + kFolderJobRecordName; }

// "/a//" becomes "/a", "//" becomes "/", and "/" stays as it is.
std::string WithoutTrailingSlashes(std::string path) {
    while (path.size() > 1 && path.back() == '/') path.pop_back();
    return path;
}

std::string NewFolderJobId() {
    platform::Guid guid;
    // A nil GUID counts as no GUID, so the caller gets empty text rather than a mark that every
    // such job would share.
    if (!platform::NewGuid(guid) || guid.IsNil()) return std::string();
    return platform::GuidText(guid);
}

int ReadFolderJobRecord(const std::string& folder, FolderJobRecord& record, std::string& why) {
    // Cleared first, so the caller sees an empty record on every error.
    record = FolderJobRecord();
    std::string text;
    const int error = ReadRecordFile(FolderJobRecordPath(folder), kMaxFolderJobRecordBytes, text, why);
    if (error != 0) return error;
    return ParseFolderJobRecord(text, record, why);
}

int ParseFolderJobRecord(const std::string& text, FolderJobRecord& record, std::string& why) {
    record = FolderJobRecord();
    // Checked again here because the bytes need not come from ReadRecordFile.
    if (text.size() > kMaxFolderJobRecordBytes) {
        why = "it is larger than a record can be";
        return EFBIG;
    }
    // Without a line break, the whole text is the first line.
    const size_t firstEnd = text.find('\n');
    const std::string first = text.substr(0, firstEnd);
    std::string body;
    if (first == kFirstForm) {
        // Written before records were checked: read as it stands.
        record.form = 1;
        body = text;
    } else if (first == kForm) {
        if (!CheckedBody(text, body)) {
            why = kDamaged;
            return EINVAL;
        }
    } else {
        // An empty file (one cut to nothing) counts as damaged; any other first line counts as not
        // a record.
        why = text.empty() ? kDamaged : kNotARecord;
        return EINVAL;
    }
    std::istringstream in(body);
    std::string line;
    // Skips the form line already judged above.
    std::getline(in, line);
    bool bound = false;
    while (std::getline(in, line)) {
        const std::vector<std::string> f = Fields(line);
        if (f.empty()) continue;
        bool good = true;
        // A line given twice keeps its last value, while kept and earlier lines add up.
        if (f[0] == "folder" && f.size() == 2) {
            good = Unescaped(f[1], record.folderName);
        } else if (f[0] == "delivered" && f.size() == 1) {
            record.delivered = true;
        } else if (f[0] == "trigger" && f.size() == 2) {
            // `triggerSha256` is set even when the hash is bad, but the refusal below then clears
            // the whole record.
            good = platform::IsSha256Hex(f[1]);
            record.triggerSha256 = f[1];
        } else if (f[0] == "kept") {
            KeptFileRecord kept;
            good = ParseKept(f, kept);
            // Lines beyond kMaxKeptFilesInRecord are still checked, then dropped.
            if (good && record.kept.size() < kMaxKeptFilesInRecord) record.kept.push_back(kept);
        } else if (record.form == 2 && f[0] == "job" && f.size() == 2) {
            good = IsJobId(f[1]);
            record.jobId = f[1];
        } else if (record.form == 2 && f[0] == "bound" && f.size() == 3) {
            good = ParseFolderIdentity(f[1], f[2], record.folder);
            // Only a bound line that parses counts, and the test after the loop needs one.
            bound = good;
        } else if (record.form == 2 && f[0] == "earlier" && f.size() == 4) {
            EarlierName earlier;
            good = Unescaped(f[1], earlier.name) && !earlier.name.empty() &&
                   (f[2] == "begun" || f[2] == "delivered") && (f[3] == "-" || platform::IsSha256Hex(f[3]));
            earlier.delivered = f[2] == "delivered";
            if (f[3] != "-") earlier.triggerSha256 = f[3];
            if (good && record.earlier.size() < kMaxKeptFilesInRecord) record.earlier.push_back(earlier);
        } else {
            good = false;
        }
        // One line not understood discards the whole record rather than keeping part of it.
        if (!good) {
            record = FolderJobRecord();
            why = kNotARecord;
            return EINVAL;
        }
    }
    // A form 2 record that passed its check but has no bound line counts as damaged.
    if (record.form == 2 && !bound) {
        record = FolderJobRecord();
        why = kDamaged;
        return EINVAL;
    }
    return 0;
}

int WriteFolderJobRecord(const std::string& folder, const FolderJobRecord& record) {
    FolderIdentity identity;
    bool lasting = false;
    // The identity comes from the folder being written into, not from record.folder, so the record
    // is bound to where it lies; `lasting` is not written. Nothing is written if the identity
    // cannot be read.
    if (const int error = IdentityOfFolder(folder, identity, lasting); error != 0) return error;
    std::string text = std::string(kForm) + "\n";
    if (!record.jobId.empty()) text += "job " + record.jobId + "\n";
    text += "bound " + FolderIdentityText(identity) + "\n";
    if (!record.folderName.empty()) text += "folder " + Escaped(record.folderName) + "\n";
    if (record.delivered) text += "delivered\n";
    if (!record.triggerSha256.empty()) text += "trigger " + record.triggerSha256 + "\n";
    // The check line and a few fixed lines always fit: names and kept files
    // take what is left, and the rest is listed again by each try.
    const size_t room = kMaxFolderJobRecordBytes - 128;
    size_t count = 0;
    for (const EarlierName& earlier : record.earlier) {
        // Writes at most kMaxKeptFilesInRecord earlier lines. With 1000, entries 0 to 999 go out,
        // and the test on the 1001st sees count 1000 and stops.
        if (count++ == kMaxKeptFilesInRecord) break;
        const std::string line =
            "earlier " + Escaped(earlier.name) + " " + (earlier.delivered ? "delivered" : "begun") + " " +
            (earlier.triggerSha256.empty() ? std::string("-") : earlier.triggerSha256) + "\n";
        // Stops at the first line that does not fit rather than skipping it, so what is written is
        // always a leading part of the list.
        if (text.size() + line.size() > room) break;
        text += line;
    }
    count = 0;
    for (const KeptFileRecord& kept : record.kept) {
        if (count++ == kMaxKeptFilesInRecord) break;
        // The cause is cut to 1024 bytes before escaping, and escaping may still triple its
        // length.
        std::string line = "kept " + std::to_string(kept.size) + " " + std::to_string(kept.inode) + " " +
                           std::to_string(kept.modifiedSec) + " " + std::to_string(kept.modifiedNsec) + " " +
                           (kept.sha256.empty() ? std::string("-") : kept.sha256) + " " + Escaped(kept.name) +
                           " " + Escaped(kept.cause.substr(0, 1024)) + "\n";
        if (text.size() + line.size() > room) break;
        text += line;
    }
    // The sum line is added last, over every byte written before it.
    return WriteRecordFile(FolderJobRecordPath(folder), WithCheck(text));
}

int ReadDeliveryRecord(const std::string& folder, DeliveryRecord& record, std::string& why) {
    record = DeliveryRecord();
    std::string text;
    // Read as the folder job record is, under its own name and with the smaller limit.
    const int error = ReadRecordFile(folder + "/" + kDeliveryRecordName, kMaxDeliveryRecordBytes, text, why);
    if (error != 0) return error;
    return ParseDeliveryRecord(text, record, why);
}

int ParseDeliveryRecord(const std::string& text, DeliveryRecord& record, std::string& why) {
    record = DeliveryRecord();
    if (text.size() > kMaxDeliveryRecordBytes) {
        why = "it is larger than a record can be";
        return EFBIG;
    }
    std::string body;
    // The form is compared with the text up to the first line break (all of it when there is none)
    // before the check line is tested, so a foreign file is called not a delivery record rather
    // than damaged.
    if (text.compare(0, text.find('\n'), kDeliveryForm) != 0 || !CheckedBody(text, body)) {
        why = text.compare(0, text.find('\n'), kDeliveryForm) != 0
                  ? std::string("it is not a delivery record")
                  : std::string(kDamaged);
        return EINVAL;
    }
    std::istringstream in(body);
    std::string line;
    std::getline(in, line);
    bool from = false;
    while (std::getline(in, line)) {
        const std::vector<std::string> f = Fields(line);
        if (f.empty()) continue;
        bool good = true;
        if (f[0] == "job" && f.size() == 2) {
            good = IsJobId(f[1]);
            record.jobId = f[1];
        } else if (f[0] == "from" && f.size() == 3) {
            // Sets both at once: `from` remembers that a good "from" line was seen, for the test
            // after the loop.
            good = from = ParseFolderIdentity(f[1], f[2], record.from);
        } else if (f[0] == "folder" && f.size() == 2) {
            good = Unescaped(f[1], record.folderName);
        } else if (f[0] == "trigger" && f.size() == 2) {
            good = platform::IsSha256Hex(f[1]);
            record.triggerSha256 = f[1];
        } else {
            good = false;
        }
        if (!good) {
            record = DeliveryRecord();
            why = "it is not a delivery record";
            return EINVAL;
        }
    }
    // Both the job and the folder that began it must be named; the folder name and trigger may be
    // absent.
    if (!from || record.jobId.empty()) {
        record = DeliveryRecord();
        why = kDamaged;
        return EINVAL;
    }
    return 0;
}

namespace {

std::string DeliveryText(const DeliveryRecord& record) {
    // The job and from lines are always written; the folder and trigger lines only when they are
    // set.
    std::string text = std::string(kDeliveryForm) + "\n";
    text += "job " + record.jobId + "\n";
    text += "from " + FolderIdentityText(record.from) + "\n";
    if (!record.folderName.empty()) text += "folder " + Escaped(record.folderName) + "\n";
    if (!record.triggerSha256.empty()) text += "trigger " + record.triggerSha256 + "\n";
    return WithCheck(text);
}

}  // namespace

int WriteDeliveryRecord(const std::string& folder, const DeliveryRecord& record) {
    // Replaces whatever is there under the delivery record's name.
    return WriteRecordFile(folder + "/" + kDeliveryRecordName, DeliveryText(record));
}

int BindDeliveryRecord(const std::string& folder, const DeliveryRecord& record) {
    // These are the same bytes WriteDeliveryRecord writes, so a bound record reads back through
    // ParseDeliveryRecord. The save fills `why`, but it is not passed on.
    const std::string text = DeliveryText(record);
    const char* stage = nullptr;
    std::string why;
    return platform::SaveFileContents(folder + "/" + kDeliveryRecordName,
                                      reinterpret_cast<const unsigned char*>(text.data()), text.size(),
                                      platform::ExistingFile(), stage, why);
}
