// Input function of the image-list fuzz target and its corpus replay: any
// bytes as an image list, each entry's names through the result file's
// UTF-16LE form and back. Header only, shared by both.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "enhancer_codes.h"
#include "image_list.h"
#include "inifile/ini_file.h"
#include "platform/files/file_digest.h"
#include "result_file.h"

// 1 when every replace field read names one file of the output's folder
// with a digest of the right form or none, and the result text of the
// list's entries reads back byte for byte from its UTF-16LE bytes; 0 when
// not.
inline int ImageListFuzzInput(const uint8_t* data, size_t size) {
    const std::vector<ImageListEntry> entries =
        ParseImageList(std::string(reinterpret_cast<const char*>(data), size));
    std::vector<ResultLine> lines;
    for (const ImageListEntry& entry : entries) {
        const ReplaceableFile& replaceable = entry.replaceable;
        if (!replaceable.name.empty() &&
            (!entry.valid || replaceable.name.find('/') != std::string::npos ||
             (!replaceable.sha256.empty() && !platform::IsSha256Hex(replaceable.sha256))))
            return 0;
        ResultLine line;
        line.code = entry.valid ? 0 : kListLineInvalid;
        line.source = entry.valid ? entry.source : entry.line;
        line.output = entry.output;
        lines.push_back(line);
    }
    const std::string text = FormatResultText({"free line"}, lines, ResultSummary());
    const std::string bytes = Utf16LeBytes(text);
    if (bytes.size() % 2 != 0) return 0;
    std::u16string units;
    for (size_t i = 0; i < bytes.size(); i += 2)
        units.push_back(char16_t(uint8_t(bytes[i]) | (uint8_t(bytes[i + 1]) << 8)));
    return WideEscapedToUtf8(units) == text ? 1 : 0;
}
