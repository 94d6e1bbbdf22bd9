// The hot folder's reading of a result file, for the tests: UTF-16LE units
// (a byte-order mark tolerated; units U+DC80..U+DCFF back to the bytes of
// a name that is not UTF-8), lines ending at a line feed, the image
// lines between the line containing "START_IMAGES" and the one beginning
// with "END_IMAGES", each split at its first two bars, then "key: value"
// summary lines whose keys are found by substring.
#pragma once

#include <cstdlib>
#include <string>
#include <vector>

#include "inifile/ini_file.h"

namespace result_reader {

struct Line {
    int code = 0;
    std::string source, output;
};

struct Results {
    bool valid = false;  // both markers present
    std::vector<Line> lines;
    int processed = -1, errors = -1;
    double total = -1, perImage = -1, size = -1, speed = -1;
};

// The text's lines; `complete` tells whether the last one ends in a line feed.
inline std::vector<std::string> TextLines(const std::string& bytes, bool* complete = nullptr) {
    std::u16string wide;
    for (size_t i = 0; i + 1 < bytes.size(); i += 2)
        wide.push_back(char16_t(uint8_t(bytes[i]) | (uint8_t(bytes[i + 1]) << 8)));
    if (!wide.empty() && wide[0] == 0xFEFF) wide.erase(0, 1);
    if (complete != nullptr) *complete = bytes.size() % 2 == 0 && (wide.empty() || wide.back() == u'\n');
    std::vector<std::string> lines;
    size_t start = 0;
    while (start < wide.size()) {
        size_t end = wide.find(u'\n', start);
        if (end == std::u16string::npos) end = wide.size();
        lines.push_back(WideEscapedToUtf8(wide.substr(start, end - start)));
        start = end + 1;
    }
    return lines;
}

// A result file as a journal: the image lines after "START_IMAGES" up to
// "END_IMAGES" or the end of the file.
struct Journal {
    bool started = false;   // "START_IMAGES" present
    bool finished = false;  // "END_IMAGES" present
    bool complete = false;  // the file ends at the end of a line
    std::vector<std::string> lines;
};

inline Journal ReadJournal(const std::string& bytes) {
    Journal j;
    const std::vector<std::string> lines = TextLines(bytes, &j.complete);
    size_t i = 0;
    while (i < lines.size() && lines[i] != "START_IMAGES") ++i;
    j.started = i < lines.size();
    for (++i; i < lines.size(); ++i) {
        if (lines[i] == "END_IMAGES") {
            j.finished = true;
            break;
        }
        j.lines.push_back(lines[i]);
    }
    return j;
}

inline Results Parse(const std::string& bytes) {
    const std::vector<std::string> lines = TextLines(bytes);
    Results r;
    size_t i = 0;
    while (i < lines.size() && lines[i].find("START_IMAGES") == std::string::npos) ++i;
    bool end = false;
    for (size_t k = i + 1; k < lines.size(); ++k)
        end = end || lines[k].find("END_IMAGES") != std::string::npos;
    r.valid = i < lines.size() && end;
    if (!r.valid) return r;
    for (++i; i < lines.size() && lines[i].rfind("END_IMAGES", 0) != 0; ++i) {
        const std::string& l = lines[i];
        const size_t a = l.find('|');
        const size_t b = a == std::string::npos ? a : l.find('|', a + 1);
        if (b == std::string::npos) continue;
        const size_t c = l.find('|', b + 1);
        r.lines.push_back({std::atoi(l.c_str()), l.substr(a + 1, b - a - 1),
                           l.substr(b + 1, c == std::string::npos ? std::string::npos : c - b - 1)});
    }
    for (; i < lines.size(); ++i) {
        const size_t colon = lines[i].find(':');
        if (colon == std::string::npos) continue;
        const std::string key = lines[i].substr(0, colon);
        const char* value = lines[i].c_str() + colon + 1;
        if (key.find("Number of processed images") != std::string::npos) r.processed = std::atoi(value);
        if (key.find("Number of error images") != std::string::npos) r.errors = std::atoi(value);
        if (key.find("Total processing time") != std::string::npos) r.total = std::atof(value);
        if (key.find("Processing time/image") != std::string::npos) r.perImage = std::atof(value);
        if (key.find("Average image size") != std::string::npos) r.size = std::atof(value);
        if (key.find("Processing speed") != std::string::npos) r.speed = std::atof(value);
    }
    return r;
}

}  // namespace result_reader
