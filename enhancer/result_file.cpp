/*
 * Builds the result file's text from three pieces: the head, one line per image and the tail. The
 * text is written as UTF-16LE in one of two ways. WriteResultFile writes it whole.
 * ResultJournal::Start writes the head atomically and keeps a descriptor open for appending, and
 * each Append writes one line and fdatasyncs it. FormatResultText joins the same pieces, so the
 * journal's lines match the finished file's up to where it stopped.
 */
#include "result_file.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "file_io.h"
#include "inifile/ini_file.h"

namespace {

// Formats one summary figure: "%.3f" of 1.5 gives "1.500".
std::string Number(const char* format, double value) {
    char text[64];
    std::snprintf(text, sizeof text, format, value);
    return text;
}

}  // namespace

std::string ResultFilePath(const std::string& listPath) {
    const size_t slash = listPath.find_last_of('/');
    const size_t dot = listPath.find_last_of('.');
    // "a/list.txt" gives "a/list.res". "dir.v2/list" has its dot before the slash, so it gives
    // "dir.v2/list.res". "a/.hidden" has its dot right after the slash, so it gives
    // "a/.hidden.res".
    const bool hasExtension = dot != std::string::npos && (slash == std::string::npos || dot > slash + 1);
    return (hasExtension ? listPath.substr(0, dot) : listPath) + ".res";
}

std::string ResultHeadText(const std::vector<std::string>& freeLines) {
    std::string text;
    for (const std::string& line : freeLines) text += line + "\n";
    return text + "START_IMAGES\n";
}

std::string ResultLineText(const ResultLine& line) {
    std::string text = std::to_string(line.code) + "|" + line.source + "|" + line.output;
    // Digests are added only to an enhanced line that has both of them, as in
    // "0|a.cr2|a.jpg|sha256 S O". Every other line ends at its output.
    if (line.code == 0 && !line.sourceSha256.empty() && !line.outputSha256.empty())
        text += "|sha256 " + line.sourceSha256 + " " + line.outputSha256;
    return text + "\n";
}

std::string ResultTailText(const ResultSummary& summary) {
    std::string text = "END_IMAGES\n";
    text += "Number of processed images: " + std::to_string(summary.processed) + "\n";
    text += "Number of error images: " + std::to_string(summary.errors) + "\n";
    text += "Total processing time [s]: " + Number("%.3f", summary.totalSeconds) + "\n";
    text += "Processing time/image [s]: " + Number("%.3f", summary.secondsPerImage) + "\n";
    text += "Average image size [MPixel]: " + Number("%.3f", summary.averageMegapixels) + "\n";
    text += "Processing speed [MPixel/s]: " + Number("%.3f", summary.megapixelsPerSecond) + "\n";
    return text;
}

std::string FormatResultText(const std::vector<std::string>& freeLines, const std::vector<ResultLine>& lines,
                             const ResultSummary& summary) {
    std::string text = ResultHeadText(freeLines);
    for (const ResultLine& line : lines) text += ResultLineText(line);
    return text + ResultTailText(summary);
}

std::string Utf16LeBytes(const std::string& text) { return WideToUtf16LeBytes(Utf8ToWideEscaped(text)); }

ResultJournal::~ResultJournal() {
    if (fd_ >= 0) ::close(fd_);
}

bool ResultJournal::Start(const std::string& path, const std::vector<std::string>& freeLines,
                          std::string& error) {
    // Start may be called again; it closes the previous descriptor first.
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
    path_ = path;
    const std::string bytes = Utf16LeBytes(ResultHeadText(freeLines));
    // The head replaces any existing file atomically before the name is opened again for
    // appending. O_NOFOLLOW makes that open fail if the name is a symlink.
    if (!WriteFileAtomically(path, bytes.data(), bytes.size(), error)) return false;
    fd_ = ::open(path.c_str(), O_WRONLY | O_APPEND | O_NOFOLLOW | O_CLOEXEC);
    if (fd_ < 0) {
        error = "cannot open " + path + " to add lines: " + std::strerror(errno);
        return false;
    }
    return true;
}

bool ResultJournal::Append(const ResultLine& line, std::string& error) {
    if (fd_ < 0) {
        error = "the result file " + path_ + " is not open";
        return false;
    }
    // One write of the whole line: a line is a few hundred bytes, which a
    // local file takes in one piece.
    const std::string bytes = Utf16LeBytes(ResultLineText(line));
    size_t done = 0;
    // The loop goes on after a short write and retries after EINTR until every byte is written.
    while (done < bytes.size()) {
        const ssize_t n = ::write(fd_, bytes.data() + done, bytes.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) {
            error = "cannot add a line to " + path_ + ": " + std::strerror(errno);
            return false;
        }
        done += size_t(n);
    }
    // fdatasync puts the line on disk before the caller goes on.
    if (::fdatasync(fd_) != 0) {
        error = "cannot flush " + path_ + ": " + std::strerror(errno);
        return false;
    }
    return true;
}

bool WriteResultFile(const std::string& path, const std::vector<std::string>& freeLines,
                     const std::vector<ResultLine>& lines, const ResultSummary& summary, std::string& error) {
    const std::string bytes = Utf16LeBytes(FormatResultText(freeLines, lines, summary));
    return WriteFileAtomically(path, bytes.data(), bytes.size(), error);
}
