#include "hotfolder/enhancement_result_file.h"

#include <cerrno>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <fstream>

#include "inifile/ini_file.h"

namespace {

// A result file lists a few thousand images; anything far larger is not one.
constexpr uint64_t kMaxResultBytes = uint64_t(64) << 20;

// A valid UTF-8 sequence at bytes[i] (shortest form, no surrogate, at
// most U+10FFFF): its length and code point; 0 when there is none.
size_t Utf8Sequence(const std::string& bytes, size_t i, char32_t& point) {
    const auto at = [&](size_t k) { return static_cast<unsigned char>(bytes[k]); };
    const unsigned char lead = at(i);
    if (lead < 0x80) {
        point = lead;
        return 1;
    }
    size_t length = 0;
    char32_t min = 0;
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2;
        point = lead & 0x1F;
        min = 0x80;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3;
        point = lead & 0x0F;
        min = 0x800;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
        point = lead & 0x07;
        min = 0x10000;
    } else {
        return 0;
    }
    if (i + length > bytes.size()) return 0;
    for (size_t k = 1; k < length; ++k) {
        if ((at(i + k) & 0xC0) != 0x80) return 0;
        point = (point << 6) | (at(i + k) & 0x3F);
    }
    if (point < min || point > 0x10FFFF || (point >= 0xD800 && point <= 0xDFFF)) return 0;
    return length;
}

void AppendUtf8(std::string& out, char32_t point) {
    if (point < 0x80) {
        out.push_back(static_cast<char>(point));
    } else if (point < 0x800) {
        out.push_back(static_cast<char>(0xC0 | (point >> 6)));
        out.push_back(static_cast<char>(0x80 | (point & 0x3F)));
    } else if (point < 0x10000) {
        out.push_back(static_cast<char>(0xE0 | (point >> 12)));
        out.push_back(static_cast<char>(0x80 | ((point >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (point & 0x3F)));
    } else {
        out.push_back(static_cast<char>(0xF0 | (point >> 18)));
        out.push_back(static_cast<char>(0x80 | ((point >> 12) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | ((point >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (point & 0x3F)));
    }
}

std::vector<std::u16string> Utf16Lines(const std::string& bytes) {
    std::u16string wide;
    wide.reserve(bytes.size() / 2);
    for (size_t i = 0; i + 1 < bytes.size(); i += 2) {
        wide.push_back(static_cast<char16_t>(static_cast<unsigned char>(bytes[i]) |
                                             (static_cast<unsigned char>(bytes[i + 1]) << 8)));
    }
    if (!wide.empty() && wide.front() == u'\xFEFF') wide.erase(0, 1);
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
    return NameFromUnits(line, bytes) ? bytes : WideToUtf8(line);
}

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
    line.namesExact = NameFromUnits(source, line.source) && NameFromUnits(output, line.output);
    if (!line.namesExact) {
        line.source = WideToUtf8(source);
        line.output = WideToUtf8(output);
    }
    line.valid = true;
    return line;
}

double FiniteNumber(const std::string& text) {
    const double value = std::strtod(text.c_str(), nullptr);
    return std::isfinite(value) ? value : 0.0;
}

int32_t Count(const std::string& text) {
    const long value = std::strtol(text.c_str(), nullptr, 10);
    return value < 0 ? 0 : value > INT32_MAX ? INT32_MAX : static_cast<int32_t>(value);
}

void ReadSummaryLine(const std::string& line, CJobStatistics& s) {
    const size_t colon = line.find(':');
    if (colon == std::string::npos) return;
    const std::string key = line.substr(0, colon);
    const std::string value = line.substr(colon + 1);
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

std::u16string NameToUnits(const std::string& bytes) {
    std::u16string units;
    units.reserve(bytes.size());
    for (size_t i = 0; i < bytes.size();) {
        char32_t point = 0;
        const size_t length = Utf8Sequence(bytes, i, point);
        if (length == 0) {
            units.push_back(static_cast<char16_t>(0xDC00 + static_cast<unsigned char>(bytes[i])));
            ++i;
            continue;
        }
        if (point >= 0x10000) {
            units.push_back(static_cast<char16_t>(0xD800 + ((point - 0x10000) >> 10)));
            units.push_back(static_cast<char16_t>(0xDC00 + ((point - 0x10000) & 0x3FF)));
        } else {
            units.push_back(static_cast<char16_t>(point));
        }
        i += length;
    }
    return units;
}

bool NameFromUnits(const std::u16string& units, std::string& bytes) {
    std::string out;
    out.reserve(units.size());
    for (size_t i = 0; i < units.size(); ++i) {
        const char16_t unit = units[i];
        if (unit >= 0xD800 && unit <= 0xDBFF && i + 1 < units.size() && units[i + 1] >= 0xDC00 &&
            units[i + 1] <= 0xDFFF) {
            AppendUtf8(out, 0x10000 + ((char32_t(unit) - 0xD800) << 10) + (char32_t(units[i + 1]) - 0xDC00));
            ++i;
        } else if (unit >= 0xDC80 && unit <= 0xDCFF) {
            out.push_back(static_cast<char>(unit - 0xDC00));
        } else if (unit >= 0xD800 && unit <= 0xDFFF) {
            return false;
        } else {
            AppendUtf8(out, unit);
        }
    }
    // Escaped bytes that happen to form valid UTF-8 are not what the file
    // would hold for those bytes: two different names would meet here.
    if (NameToUnits(out) != units) return false;
    bytes = std::move(out);
    return true;
}

EnhancementResults ParseEnhancementResults(const std::string& bytes) {
    EnhancementResults results;
    const std::vector<std::u16string> lines = Utf16Lines(bytes);
    size_t startLine = lines.size();
    bool end = false;
    for (size_t i = 0; i < lines.size(); ++i) {
        if (startLine == lines.size() && lines[i].find(u"START_IMAGES") != std::u16string::npos) {
            startLine = i;
        } else if (lines[i].find(u"END_IMAGES") != std::u16string::npos) {
            end = true;
        }
    }
    results.complete = startLine < lines.size() && end;
    if (!results.complete) return results;
    size_t i = startLine + 1;
    for (; i < lines.size() && lines[i].compare(0, 10, u"END_IMAGES") != 0; ++i) {
        results.lines.push_back(ParseImageLine(lines[i]));
    }
    for (; i < lines.size(); ++i) ReadSummaryLine(WideToUtf8(lines[i]), results.statistics);
    return results;
}

bool ReadEnhancementResults(const std::string& path, EnhancementResults& results) {
    std::ifstream in(path, std::ios::binary | std::ios::ate);
    if (!in) return false;
    const std::streamoff size = in.tellg();
    if (size < 0 || static_cast<uint64_t>(size) > kMaxResultBytes) return false;
    std::string bytes(static_cast<size_t>(size), '\0');
    in.seekg(0);
    if (!in.read(bytes.data(), size)) return false;
    results = ParseEnhancementResults(bytes);
    return true;
}
