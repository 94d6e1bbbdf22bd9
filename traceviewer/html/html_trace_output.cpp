// Writing, naming, switching and the history of the HTML trace files.
#include "html_trace_output.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <system_error>
#include <vector>

#include "platform/zip/zip_writer.h"

namespace fs = std::filesystem;

namespace {

// Members of an archive of old trace files are packed fast rather than small.
constexpr int kZipLevel = 2;
// Turns the history and compression settings, given in days, into seconds taken off the wall
// clock.
constexpr std::time_t kSecondsPerDay = 86400;

// Replaces the five characters that carry meaning in HTML with their entities, so trace text shows
// as written inside the PRE block: a<b&c becomes a&lt;b&amp;c. The reserve is only a first guess,
// since one replaced character grows by up to five bytes.
std::string Escape(const std::string& text) {
    std::string out;
    out.reserve(text.size());
    for (char c : text) {
        switch (c) {
            case '"':
                out += "&quot;";
                break;
            case '&':
                out += "&amp;";
                break;
            case '\'':
                out += "&apos;";
                break;
            case '<':
                out += "&lt;";
                break;
            case '>':
                out += "&gt;";
                break;
            default:
                out += c;
        }
    }
    return out;
}

// Gives the part after the last '/', or the whole path when it has none. The links between trace
// files use it, and they work because every file is named from the same base name and so lies in
// the same folder.
std::string FileNameOf(const std::string& path) {
    const size_t slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

// A dumped byte as a character of the UTF-8 file: bytes 0, 9, 10 and 13 as
// a space, bytes above 127 as the Latin-1 character of that code.
void AppendDumpChar(std::string& out, uint8_t byte) {
    // These four would break a dump line's fixed columns, so they become spaces; other bytes below
    // 128 are copied as they are.
    if (byte == 0 || byte == 9 || byte == 10 || byte == 13) {
        out += ' ';
    } else if (byte < 0x80) {
        out += char(byte);
    } else {
        // This is the two-byte UTF-8 form of a Latin-1 code: 0xE9 gives 0xC3 (0xC0 | 3) and then
        // 0xA9 (0x80 | 0x29).
        out += char(0xC0 | (byte >> 6));
        out += char(0x80 | (byte & 0x3F));
    }
}

// Moves a cut back so that it does not split a UTF-8 sequence.
size_t CharBoundary(const std::string& text, size_t cut, size_t start) {
    while (cut > start + 1 && cut < text.size() && (uint8_t(text[cut]) & 0xC0) == 0x80) --cut;
    // A cut at or past the end is returned unchanged, and the cut never goes below start + 1.
    // Otherwise it stops on the first byte that is not a continuation byte (10xxxxxx).
    return cut;
}

// This document's own trace files in its folder, with their last-write
// times: exactly the names this output makes, <base>_DDMM_HHMM[SS][_N]
// with .html (or .zip once packed). Other files that merely begin with the
// document's name are the user's and are never touched.
struct HistoryFile {
    std::string path;
    // The last-write time and the size from stat; the age checks and the oldest-first order of the
    // folder limit use them.
    std::time_t written;
    uint64_t size;
};

// Returns false when the range runs past the end, so callers can probe optional parts without
// checking the length first.
bool AllDigits(const std::string& text, size_t from, size_t count) {
    if (from + count > text.size()) return false;
    for (size_t i = from; i < from + count; ++i)
        if (text[i] < '0' || text[i] > '9') return false;
    return true;
}

// The part between "<base>_" and the suffix: DDMM_HHMM, optionally SS,
// optionally _N (the counter of names made within one second).
bool IsOwnStamp(const std::string& stamp) {
    // "3112_2359", "3112_235959" and "3112_235959_2" pass. "3112_2359_2" fails, because a counter
    // is accepted only after the seconds, the only place FreshName puts one.
    if (!AllDigits(stamp, 0, 4) || stamp.size() < 9 || stamp[4] != '_' || !AllDigits(stamp, 5, 4))
        return false;
    size_t at = 9;
    if (AllDigits(stamp, at, 2)) at += 2;
    if (at == stamp.size()) return true;
    if (at == 11 && stamp[at] == '_' && stamp.size() > at + 1)
        return AllDigits(stamp, at + 1, stamp.size() - at - 1);
    return false;
}

// The folder is the base name's directory with its trailing slash, or the working directory when
// the base name has none. A folder that cannot be read, or an error part way through, ends the
// scan with the files found so far.
std::vector<HistoryFile> OwnFiles(const std::string& base_name, const char* suffix) {
    std::vector<HistoryFile> files;
    const size_t slash = base_name.rfind('/');
    const std::string folder = slash == std::string::npos ? "." : base_name.substr(0, slash + 1);
    const std::string stem = FileNameOf(base_name) + "_";
    const std::string ending = suffix;
    std::error_code error;
    for (fs::directory_iterator it(folder, error), end; !error && it != end; it.increment(error)) {
        const std::string name = it->path().filename().string();
        if (name.size() <= stem.size() + ending.size() || name.compare(0, stem.size(), stem) != 0 ||
            name.compare(name.size() - ending.size(), ending.size(), ending) != 0 ||
            !IsOwnStamp(name.substr(stem.size(), name.size() - stem.size() - ending.size())))
            continue;
        struct stat info {};
        // Entries that are not regular files are skipped, even when their name matches, and so are
        // entries that cannot be stat'ed.
        if (::stat(it->path().c_str(), &info) != 0 || !S_ISREG(info.st_mode)) continue;
        files.push_back({it->path().string(), info.st_mtime, uint64_t(info.st_size)});
    }
    return files;
}

}  // namespace

// The steady clock times the retry pauses, so a change of the wall clock cannot shorten or
// lengthen them.
CHtmlTraceOutput::CHtmlTraceOutput()
    : opener_([](const std::string& path) { return std::fopen(path.c_str(), "wb"); }),
      clock_([] { return std::time(nullptr); }),
      monotonic_ms_([] {
          using namespace std::chrono;
          return int64_t(duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count());
      }) {}

// Closing here writes the local message and the closing tags, so a file still open when the object
// goes away ends as complete HTML.
CHtmlTraceOutput::~CHtmlTraceOutput() { Close(); }

std::string CHtmlTraceOutput::FormatEntry(const CTraceEntry& entry) const {
    const std::string text = LineText(entry);

    char tag[32];
    // Red is the low byte of entry.color, then green, then blue, written as #rrggbb: 0x0000FF
    // gives #ff0000.
    std::snprintf(tag, sizeof tag, "<FONT COLOR=\"#%02x%02x%02x\">", unsigned(entry.color & 0xFF),
                  unsigned((entry.color >> 8) & 0xFF), unsigned((entry.color >> 16) & 0xFF));
    std::string out = tag;
    const std::string prefix = FormatTime(entry);
    const int m = int(prefix.size());
    // With 80 characters per line and a 12-character prefix, the width is 67. Lines after the
    // first are indented by m + 1 spaces, so their text lines up under the first line's text.
    const size_t width = size_t(std::max(chars_per_line_ - m - 1, 10));
    const std::string indent(size_t(m) + 1, ' ');
    bool first = true;
    // Only the first line carries the time prefix. The prefix or indent is escaped together with
    // the content.
    auto line = [&](const std::string& content) {
        out += Escape((first ? prefix + " " : indent) + content);
        first = false;
    };

    // An entry with raw bytes becomes a dump, several bytes to a line. After the dump comes at
    // most one line of its text, cut to the width; the rest of the text is not written.
    if (!entry.raw_data.IsEmpty()) {
        // Each byte takes three columns in the hex part ("4F ") and one in the character part.
        // With 80 characters, a 12-character prefix and both parts on, (80-12-1)/4 gives 16 bytes
        // per line.
        const int per_byte = (hex_ ? 3 : 0) + (ascii_ ? 1 : 0);
        // Even a very narrow line advances by one byte.
        const uint32_t per_line = uint32_t(std::max((chars_per_line_ - m - 1) / per_byte, 1));
        const uint32_t length = entry.raw_data.GetLength();
        static const char kDigits[] = "0123456789ABCDEF";
        for (uint32_t start = 0; start < length; start += per_line) {
            const uint32_t end = std::min(length, start + per_line);
            std::string dump;
            if (hex_) {
                for (uint32_t i = start; i < end; ++i) {
                    const uint8_t b = entry.raw_data.At(i);
                    dump += kDigits[b >> 4];
                    dump += kDigits[b & 15];
                    dump += ' ';
                }
                // A short last line is padded to the full hex width so its character part lines up
                // with the lines above: 5 bytes on a 16-byte line add 33 spaces.
                dump.append(size_t(per_line - (end - start)) * 3, ' ');
            }
            if (ascii_)
                for (uint32_t i = start; i < end; ++i) AppendDumpChar(dump, entry.raw_data.At(i));
            // Each dump line but the first is preceded by CRLF. The last line ends with the CRLF
            // before the text line, or with the closing tag.
            if (!first) out += "\r\n";
            line(dump);
        }
        if (!text.empty()) {
            out += "\r\n";
            line(text.substr(0, CharBoundary(text, std::min(width, text.size()), 0)));
        }
    } else {
        // The text's own line breaks (CR, LF or CRLF) each end an output line, and runs longer
        // than the width are wrapped.
        size_t pos = 0;
        for (;;) {
            const size_t limit = std::min(text.size(), pos + width);
            size_t stop = pos;
            while (stop < limit && text[stop] != '\r' && text[stop] != '\n') ++stop;
            // The rest of the text is the last line. An empty text, or one that ends in a line
            // break, still gives one empty line carrying the prefix or the indent.
            if (stop == text.size()) {
                line(text.substr(pos));
                break;
            }
            size_t next = stop;
            if (stop < limit) {
                next =
                    stop + ((text[stop] == '\r' && stop + 1 < text.size() && text[stop + 1] == '\n') ? 2 : 1);
            } else {
                // Cut after exactly `width` characters: inside a word, move
                // back before the nearest space within 20 characters.
                const bool at_space = text[stop] == ' ' || (stop + 1 < text.size() && text[stop + 1] == ' ');
                // The space search looks at the 20 characters before the cut and cuts just before
                // the nearest space. That space then begins the next line: with width 10, "hello
                // wonderful" gives "hello" and " wonderful".
                if (!at_space) {
                    for (size_t j = stop; j > pos && j + 20 > stop; --j) {
                        if (text[j - 1] == ' ') {
                            stop = j - 1;
                            break;
                        }
                    }
                }
                // The cut is moved back so that it does not split a UTF-8 character; next starts
                // right at the cut.
                stop = CharBoundary(text, stop, pos);
                next = stop;
            }
            line(text.substr(pos, stop - pos));
            out += "\r\n";
            pos = next;
        }
    }
    out += "</FONT>\r\n";
    return out;
}

// Flushing after each piece makes a full disk show up at once. errno is cleared first so a stale
// value is not reported, and EIO is reported when the library sets none.
void CHtmlTraceOutput::Write(const std::string& text) {
    if (file_ == nullptr) return;
    errno = 0;
    if (std::fwrite(text.data(), 1, text.size(), file_) != text.size() || std::fflush(file_) != 0)
        Fail(errno != 0 ? errno : EIO);
}

// Every failure moves the next retry kRetryMs past now, but only the first failure of a run
// reaches the handler. failing_ stays set until an Open succeeds or Close is called.
void CHtmlTraceOutput::Fail(int error) {
    if (file_ != nullptr) std::fclose(file_);
    file_ = nullptr;
    retry_at_ms_ = monotonic_ms_() + kRetryMs;
    if (failing_) return;
    failing_ = true;
    if (problem_handler_)
        problem_handler_(
            "Trace file not written: " + std::string(std::strerror(error)) + ": " + current_name_, true);
}

// Local messages are formatted like entries in grey, but unlike AddEntry they never trigger a
// switch for size.
void CHtmlTraceOutput::WriteLocal(const std::string& text) {
    Write(FormatEntry(CTraceEntry::Local(text, kLocalColor)));
}

void CHtmlTraceOutput::AddEntry(const CTraceEntry& entry) {
    // After a failure a new file is tried now and then; the entries in
    // between are lost.
    if (file_ == nullptr && failing_ && monotonic_ms_() >= retry_at_ms_) Open();
    if (file_ == nullptr) return;
    Write(FormatEntry(entry));
    // The size is checked after writing, so a file grows past max_file_size_ by up to one entry
    // plus its closing lines.
    if (file_ != nullptr && std::ftell(file_) > long(max_file_size_)) Switch();
}

// The stamp is day and month, then hour and minute, in local time, two digits each; the seconds
// are added when asked for.
std::string CHtmlTraceOutput::MakeName(bool with_seconds) const {
    const std::time_t now = clock_();
    std::tm local{};
    localtime_r(&now, &local);
    char stamp[32];
    std::strftime(stamp, sizeof stamp, with_seconds ? "_%d%m_%H%M%S" : "_%d%m_%H%M", &local);
    return base_name_ + stamp + ".html";
}

// Tries the name with minutes, then with seconds, then the seconds name with _2 up to _999. The
// search stops there and returns the last name tried. An error from exists counts as the name not
// existing.
std::string CHtmlTraceOutput::FreshName() const {
    std::error_code error;
    std::string name = MakeName(false);
    if (!fs::exists(name, error)) return name;
    name = MakeName(true);
    // Never empty a file written moments ago: within the same second a
    // counter tells the files apart.
    const std::string stem = name.substr(0, name.size() - 5);
    for (int n = 2; fs::exists(name, error) && n < 1000; ++n) name = stem + "_" + std::to_string(n) + ".html";
    return name;
}

// Housekeeping runs before every new file: old history is deleted, packing runs only when
// compress_history_ is 1, and then the folder limit is applied.
bool CHtmlTraceOutput::Open() {
    if (file_ != nullptr) return true;
    DeleteHistory();
    if (compress_history_ == 1) CompressHistory();
    KeepWithinFolderLimit();
    // Restored when no file comes of this open, so that the next one links
    // back to the last file written.
    const std::string previous_before = previous_name_, current_before = current_name_;
    // The two names are equal only after Switch has chosen the name and already moved the old name
    // to previous_name_. Otherwise the file last written becomes the previous one. On the first
    // open the initial "Trace.html" lands there, and the check below skips it.
    if (successor_name_ != current_name_) {
        previous_name_ = current_name_;
        current_name_ = FreshName();
    }
    // A name prepared by a switch is used once: a later reopen must not
    // empty the file it named.
    successor_name_.clear();
    errno = 0;
    file_ = opener_(current_name_);
    if (file_ == nullptr) {
        Fail(errno != 0 ? errno : EIO);
        previous_name_ = previous_before;
        current_name_ = current_before;
        return false;
    }
    for (const char* part :
         {"<!DOCTYPE HTML PUBLIC \"-//W3C//DTD HTML 3.2//EN\">\r\n", "<HTML>\r\n", "<HEAD>",
          "<META HTTP-EQUIV=\"CONTENT-TYPE\" CONTENT=\"text/html; charset=utf-8\">\r\n",
          "<TITLE>QVT Trace</TITLE>\r\n", "<META NAME=\"GENERATOR\" CONTENT=\"Quillwatch (Win32)\">\r\n",
          "<META NAME=\"AUTHOR\" CONTENT=\"Zirida\">\r\n", "<STYLE>\r\n", "SPAN {\r\n",
          "font-family: Terminal;\r\n", "color: #808080;\r\n", "font-size: 10pt;\r\n", "}\r\n",
          "</STYLE>\r\n", "</HEAD>\r\n", "<BODY BGCOLOR=\"#c0c0c0\">\r\n", "</SPAN><SPAN>\r\n", "<PRE>"})
        Write(part);
    if (!previous_name_.empty() && previous_name_ != "Trace.html") {
        const std::string name = FileNameOf(previous_name_);
        // The fragment jumps to the anchor that Switch writes at the end of the earlier file.
        Write(" <a href=\"" + name + "#LinkToNextTraceFile\">Click here to load previous trace file " + name +
              ".</a>\r\n");
    }
    // A failed write in the head went through Fail and set file_ to null, so one check after this
    // first entry covers the whole head.
    WriteLocal("Trace output file open");
    if (file_ == nullptr) {
        // Not even its head could be written: it holds nothing to keep.
        ::unlink(current_name_.c_str());
        previous_name_ = previous_before;
        current_name_ = current_before;
        return false;
    }
    // The recovery is reported only when a failure was reported before it.
    if (failing_) {
        failing_ = false;
        if (problem_handler_) problem_handler_("Trace file written again: " + current_name_, false);
    }
    return true;
}

void CHtmlTraceOutput::Close() {
    // Closed on purpose: no new file is tried after a failure.
    failing_ = false;
    if (file_ == nullptr) return;
    WriteLocal("Trace output file closed");
    // These close the PRE, BODY and HTML elements that Open began. A failed write among them
    // closes the file through Fail, which is why file_ is checked before fclose.
    for (const char* part : {"</PRE>", "</BODY>\r\n", "</HTML>\r\n"}) Write(part);
    if (file_ != nullptr) std::fclose(file_);
    file_ = nullptr;
}

// The new name is chosen before the old file closes so that its link can name it. successor_name_
// tells Open to use that name rather than make another.
bool CHtmlTraceOutput::Switch() {
    previous_name_ = current_name_;
    current_name_ = FreshName();
    successor_name_ = current_name_;
    WriteLocal("Change trace output file because filesize limit or command File/Switch.");
    if (!successor_name_.empty()) {
        const std::string name = FileNameOf(successor_name_);
        Write(" <a name=\"LinkToNextTraceFile\"></a><a href=\"" + name +
              "\">Click here to load next trace file " + name + ".</a>\r\n");
    }
    // A failed write above may already have closed the file.
    if (file_ != nullptr) {
        for (const char* part : {"</PRE>", "</BODY>\r\n", "</HTML>\r\n"}) Write(part);
        if (file_ != nullptr) std::fclose(file_);
        file_ = nullptr;
    }
    // Open runs the housekeeping, creates the named file and writes the back link.
    Open();
    if (file_ == nullptr) return false;
    WriteLocal("Open as successor trace output file.");
    // Returns false also when this last write failed.
    return file_ != nullptr;
}

void CHtmlTraceOutput::SetDocumentPath(const std::string& path) {
    const size_t dot = path.rfind('.');
    // "/data/run.cfg" gives the base "/data/run" and the files "/data/run_DDMM_HHMM.html". ".cfg",
    // or a path with no dot, gives "Unknown".
    const std::string base = (dot == std::string::npos || dot == 0) ? "Unknown" : path.substr(0, dot);
    if (base == base_name_) return;
    base_name_ = base;
    if (file_ != nullptr) Switch();
}

void CHtmlTraceOutput::DeleteHistory() const {
    // With 10 days the limit is now minus 864000 seconds. A file that fails to delete is left as
    // it is.
    const std::time_t limit = clock_() - std::time_t(history_days_) * kSecondsPerDay;
    for (const char* suffix : {".html", ".zip"})
        for (const HistoryFile& file : OwnFiles(base_name_, suffix))
            if (file.written < limit) ::unlink(file.path.c_str());
}

// " 500 " gives 500 << 20 = 524288000 bytes. "-3" gives 1048576 << 20 = 1099511627776 bytes. "",
// "abc", "0" and "-0" give the default. Only spaces and tabs are trimmed.
uint64_t CHtmlTraceOutput::FolderLimitFromSetting(const std::string& text) {
    size_t begin = text.find_first_not_of(" \t");
    const size_t end = text.find_last_not_of(" \t") + 1;
    if (begin == std::string::npos) return kDefaultFolderLimit;
    const bool negative = text[begin] == '-';
    if (negative || text[begin] == '+') ++begin;
    if (begin == end) return kDefaultFolderLimit;
    // mb never exceeds kLargestFolderLimitMB + 1, so mb * 10 stays far inside 64 bits.
    uint64_t mb = 0;
    for (size_t i = begin; i < end; ++i) {
        if (text[i] < '0' || text[i] > '9') return kDefaultFolderLimit;
        // Digits past the largest limit cannot bring it down again.
        mb = std::min(mb * 10 + uint64_t(text[i] - '0'), kLargestFolderLimitMB + 1);
    }
    if (mb == 0) return kDefaultFolderLimit;
    if (negative) return kLargestFolderLimitMB << 20;
    return std::min(mb, kLargestFolderLimitMB) << 20;
}

void CHtmlTraceOutput::KeepWithinFolderLimit() const {
    std::vector<HistoryFile> files = OwnFiles(base_name_, ".html");
    for (HistoryFile& file : OwnFiles(base_name_, ".zip")) files.push_back(std::move(file));
    std::sort(files.begin(), files.end(),
              [](const HistoryFile& a, const HistoryFile& b) { return a.written < b.written; });
    // The file about to be opened counts as max_file_size_ bytes, and a negative setting counts as
    // 0. With a 10 MB limit, files of 4, 4 and 3 MB and a 1 MB size limit, the total is 12 MB;
    // deleting the oldest file leaves 8 MB. A file that cannot be deleted is skipped without
    // lowering the total.
    uint64_t total = uint64_t(std::max(max_file_size_, 0));
    for (const HistoryFile& file : files) total += file.size;
    for (const HistoryFile& file : files) {
        if (total <= folder_limit_) break;
        if (::unlink(file.path.c_str()) == 0) total -= file.size;
    }
}

// Each HTML file older than compress_after_days_, other than the current one, is packed into a ZIP
// of the same stem. When creating, adding or closing the archive fails, the partial archive is
// removed and the HTML is kept.
void CHtmlTraceOutput::CompressHistory() const {
    const std::time_t limit = clock_() - std::time_t(compress_after_days_) * kSecondsPerDay;
    for (const HistoryFile& file : OwnFiles(base_name_, ".html")) {
        if (file.written >= limit || file.path == current_name_) continue;
        const std::string archive = file.path.substr(0, file.path.rfind('.')) + ".zip";
        platform::ZipWriter zip;
        if (!zip.Create(archive) || !zip.AddFile(file.path, FileNameOf(file.path), kZipLevel) ||
            !zip.Close()) {
            ::unlink(archive.c_str());
            continue;
        }
        struct stat info {};
        if (::stat(file.path.c_str(), &info) != 0) continue;
        // The HTML is deleted only after the archive is complete. The archive then takes the
        // HTML's access and modification times and permission bits, so the history age and the
        // oldest-first order treat it as old as the HTML it replaces.
        if (::unlink(file.path.c_str()) != 0) continue;
        const struct timespec times[2] = {info.st_atim, info.st_mtim};
        ::utimensat(AT_FDCWD, archive.c_str(), times, 0);
        ::chmod(archive.c_str(), info.st_mode & 07777);
    }
}
