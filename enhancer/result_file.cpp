#include "result_file.h"

#include <cstdio>

#include "file_io.h"
#include "inifile/ini_file.h"

namespace {

std::string Number(const char* format, double value) {
    char text[64];
    std::snprintf(text, sizeof text, format, value);
    return text;
}

}  // namespace

std::string ResultFilePath(const std::string& listPath) {
    const size_t slash = listPath.find_last_of('/');
    const size_t dot = listPath.find_last_of('.');
    const bool hasExtension = dot != std::string::npos && (slash == std::string::npos || dot > slash + 1);
    return (hasExtension ? listPath.substr(0, dot) : listPath) + ".res";
}

std::string FormatResultText(const std::vector<std::string>& freeLines, const std::vector<ResultLine>& lines,
                             const ResultSummary& summary) {
    std::string text;
    for (const std::string& line : freeLines) text += line + "\n";
    text += "START_IMAGES\n";
    for (const ResultLine& line : lines)
        text += std::to_string(line.code) + "|" + line.source + "|" + line.output + "\n";
    text += "END_IMAGES\n";
    text += "Number of processed images: " + std::to_string(summary.processed) + "\n";
    text += "Number of error images: " + std::to_string(summary.errors) + "\n";
    text += "Total processing time [s]: " + Number("%.3f", summary.totalSeconds) + "\n";
    text += "Processing time/image [s]: " + Number("%.3f", summary.secondsPerImage) + "\n";
    text += "Average image size [MPixel]: " + Number("%.3f", summary.averageMegapixels) + "\n";
    text += "Processing speed [MPixel/s]: " + Number("%.3f", summary.megapixelsPerSecond) + "\n";
    return text;
}

std::string Utf16LeBytes(const std::string& text) { return WideToUtf16LeBytes(Utf8ToWideEscaped(text)); }

bool WriteResultFile(const std::string& path, const std::vector<std::string>& freeLines,
                     const std::vector<ResultLine>& lines, const ResultSummary& summary, std::string& error) {
    const std::string bytes = Utf16LeBytes(FormatResultText(freeLines, lines, summary));
    return WriteFileAtomically(path, bytes.data(), bytes.size(), error);
}
