/*
 * Reads the enhancer's UTF-16LE result files: free lines (among them the parameter digest), image
 * lines between START_IMAGES and END_IMAGES, then summary lines. Utf16Lines turns bytes into
 * lines, ParseResults finds the image block, ParseImageLine splits each "code|source|output|sha256
 * ..." line and ReadSummaryLine fills the statistics. Names pass through an escaped form so that
 * their exact bytes come back, and NameFromUnits refuses units that would not. A journal differs
 * from a finished file only in that an image block without END_IMAGES is still read.
 */
#include "hotfolder/enhancement_result_file.h"

#include <cerrno>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <fstream>

#include "enhancer/enhancer_codes.h"
#include "inifile/ini_file.h"
#include "platform/files/file_digest.h"

namespace {

// A result file lists a few thousand images; anything far larger is not one.
constexpr uint64_t kMaxResultBytes = uint64_t(64) << 20;

// The file's lines; `cutLast` tells whether the last one ends without a line
// feed.
std::vector<std::u16string> Utf16Lines(const std::string& bytes, bool* cutLast = nullptr) {
    std::u16string wide;
    wide.reserve(bytes.size() / 2);
    // Little-endian pairs: bytes 0x41 0x00 give u'A'; an odd last byte is dropped.
    for (size_t i = 0; i + 1 < bytes.size(); i += 2) {
        wide.push_back(static_cast<char16_t>(static_cast<unsigned char>(bytes[i]) |
                                             (static_cast<unsigned char>(bytes[i + 1]) << 8)));
    }
    if (!wide.empty() && wide.front() == u'\xFEFF') wide.erase(0, 1);
    // Decided after the byte-order mark is removed; an empty file is never cut.
    if (cutLast != nullptr) *cutLast = !wide.empty() && wide.back() != u'\n';
    std::vector<std::u16string> lines;
    size_t start = 0;
    while (start < wide.size()) {
        size_t end = wide.find(u'\n', start);
        if (end == std::u16string::npos) end = wide.size();
        std::u16string line = wide.substr(start, end - start);
        // Without this, every line of a file written with CR LF would name
        // an output ending in a carriage return, which never exists.
        if (!line.empty() && line.back() == u'\r') line.pop_back();
        lines.push_back(std::move(line));
        start = end + 1;
    }
    return lines;
}

// The line for messages: its exact bytes where it has them.
std::string LineText(const std::u16string& line) {
    std::string bytes;
    // Falls back to a plain UTF-8 conversion when the units do not come back exactly.
    return NameFromUnits(line, bytes) ? bytes : WideToUtf8(line);
}

// "+7" gives 7; "7x" fails the end check, " 7" the character check; values outside int32 fail.
bool ParseCode(const std::string& text, int32_t& code) {
    if (text.empty()) return false;
    char* end = nullptr;
    errno = 0;
    const long value = std::strtol(text.c_str(), &end, 10);
    if (end != text.c_str() + text.size() || errno != 0 || value < INT32_MIN || value > INT32_MAX)
        return false;
    // strtol skips leading blanks and accepts a sign; nothing else may stand there.
    if (text.find_first_not_of("+-0123456789") != std::string::npos) return false;
    code = static_cast<int32_t>(value);
    return true;
}

// Fewer than two '|' or a code that is not a number leave valid false; the output runs to a third
// '|' or to the line's end.
EnhancementResultLine ParseImageLine(const std::u16string& units) {
    EnhancementResultLine line;
    line.text = LineText(units);
    const size_t first = units.find(u'|');
    if (first == std::u16string::npos) return line;
    const size_t second = units.find(u'|', first + 1);
    if (second == std::u16string::npos) return line;
    if (!ParseCode(WideToUtf8(units.substr(0, first)), line.code)) return line;
    const size_t third = units.find(u'|', second + 1);
    const std::u16string source = units.substr(first + 1, second - first - 1);
    const std::u16string output =
        units.substr(second + 1, third == std::u16string::npos ? std::u16string::npos : third - second - 1);
    if (third != std::u16string::npos) {
        // "sha256 SOURCE OUTPUT", nothing else.
        const std::string further = WideToUtf8(units.substr(third + 1));
        const std::string sha = "sha256 ";
        // Exactly 7 + 64 + 1 + 64 = 136 characters; anything else leaves both digests empty while
        // the line stays valid.
        if (further.size() == sha.size() + 64 + 1 + 64 && further.compare(0, sha.size(), sha) == 0 &&
            further[sha.size() + 64] == ' ') {
            const std::string from = further.substr(sha.size(), 64);
            const std::string to = further.substr(sha.size() + 65);
            if (platform::IsSha256Hex(from) && platform::IsSha256Hex(to)) {
                line.sourceSha256 = from;
                line.outputSha256 = to;
            }
        }
    }
    // When either name does not come back exactly, both hold a lossy conversion and namesExact is
    // false, so EachResult skips the line.
    line.namesExact = NameFromUnits(source, line.source) && NameFromUnits(output, line.output);
    if (!line.namesExact) {
        line.source = WideToUtf8(source);
        line.output = WideToUtf8(output);
    }
    line.valid = true;
    return line;
}

// strtod skips the blank after the colon; no number gives 0, and infinity or NaN become 0 too.
double FiniteNumber(const std::string& text) {
    const double value = std::strtod(text.c_str(), nullptr);
    return std::isfinite(value) ? value : 0.0;
}

// Clamped to 0 through INT32_MAX; text with no number counts 0.
int32_t Count(const std::string& text) {
    const long value = std::strtol(text.c_str(), nullptr, 10);
    return value < 0 ? 0 : value > INT32_MAX ? INT32_MAX : static_cast<int32_t>(value);
}

void ReadSummaryLine(const std::string& line, CJobStatistics& s) {
    const size_t colon = line.find(':');
    if (colon == std::string::npos) return;
    const std::string key = line.substr(0, colon);
    const std::string value = line.substr(colon + 1);
    // Keys match by substring, tried in this order; a line matching none changes nothing.
    if (key.find("Number of processed images") != std::string::npos) {
        s.processed = Count(value);
    } else if (key.find("Number of error images") != std::string::npos) {
        s.errors = Count(value);
    } else if (key.find("Total processing time") != std::string::npos) {
        s.totalSeconds = FiniteNumber(value);
    } else if (key.find("Processing time/image") != std::string::npos) {
        s.secondsPerImage = FiniteNumber(value);
    } else if (key.find("Average image size") != std::string::npos) {
        s.averageImageSize = FiniteNumber(value);
    } else if (key.find("Processing speed") != std::string::npos) {
        s.processingSpeed = FiniteNumber(value);
    }
}

}  // namespace

std::u16string NameToUnits(const std::string& bytes) { return Utf8ToWideEscaped(bytes); }

// A name is accepted only if escaping it again gives the same units.
bool NameFromUnits(const std::u16string& units, std::string& bytes) {
    std::string out = WideEscapedToUtf8(units);
    // Units the form never produces (a lone surrogate outside U+DC80 to
    // U+DCFF, escaped bytes that make up valid UTF-8) do not come back as
    // they were: two different names would meet here.
    if (Utf8ToWideEscaped(out) != units) return false;
    bytes = std::move(out);
    return true;
}

namespace {

EnhancementResults ParseResults(const std::string& bytes, bool journal) {
    EnhancementResults results;
    bool cutLast = false;
    std::vector<std::u16string> lines = Utf16Lines(bytes, &cutLast);
    size_t startLine = lines.size();
    bool end = false;
    for (size_t i = 0; i < lines.size(); ++i) {
        // Only the first START_IMAGES line counts; any line holding END_IMAGES sets end.
        if (startLine == lines.size() && lines[i].find(u"START_IMAGES") != std::u16string::npos) {
            startLine = i;
        } else if (lines[i].find(u"END_IMAGES") != std::u16string::npos) {
            end = true;
        }
    }
    const std::u16string key = Utf8ToWide(kParameterDigestKey);
    // Only lines before the image block are searched (every line when there is none); the last
    // line starting with the key wins.
    for (size_t i = 0; i < startLine && i < lines.size(); ++i)
        if (lines[i].compare(0, key.size(), key) == 0)
            results.parameterDigest = WideToUtf8(lines[i].substr(key.size()));
    results.complete = startLine < lines.size() && end;
    // A finished file needs both markers; a journal needs only the start. Otherwise no image lines
    // or statistics are read.
    if (!results.complete && !(journal && startLine < lines.size())) return results;
    // A journal's last line may be cut short by the end of its writer.
    if (!results.complete && cutLast) lines.pop_back();
    size_t i = startLine + 1;
    // Stops at a line starting with END_IMAGES; that line and the ones after it go to the summary.
    for (; i < lines.size() && lines[i].compare(0, 10, u"END_IMAGES") != 0; ++i) {
        results.lines.push_back(ParseImageLine(lines[i]));
    }
    for (; i < lines.size(); ++i) ReadSummaryLine(WideToUtf8(lines[i]), results.statistics);
    return results;
}

// Over 64 MiB is refused unread; a short read fails.
bool ReadBytes(const std::string& path, std::string& bytes) {
    std::ifstream in(path, std::ios::binary | std::ios::ate);
    if (!in) return false;
    const std::streamoff size = in.tellg();
    if (size < 0 || static_cast<uint64_t>(size) > kMaxResultBytes) return false;
    bytes.assign(static_cast<size_t>(size), '\0');
    in.seekg(0);
    return static_cast<bool>(in.read(bytes.data(), size));
}

}  // namespace

EnhancementResults ParseEnhancementResults(const std::string& bytes) { return ParseResults(bytes, false); }

EnhancementResults ParseEnhancementJournal(const std::string& bytes) { return ParseResults(bytes, true); }

// False only when the file cannot be read; what it holds is parsed and assigned either way.
bool ReadEnhancementJournal(const std::string& path, EnhancementResults& results) {
    std::string bytes;
    if (!ReadBytes(path, bytes)) return false;
    results = ParseEnhancementJournal(bytes);
    return true;
}

bool ReadEnhancementResults(const std::string& path, EnhancementResults& results) {
    std::string bytes;
    if (!ReadBytes(path, bytes)) return false;
    results = ParseEnhancementResults(bytes);
    return true;
}
