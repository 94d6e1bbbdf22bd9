// The names an output takes when its listed name cannot be written: a source
// without an encoder for its extension (a camera-raw file), or an output that
// is already another source's result. The enhancer tries them in order; the
// hot folder names them in its list when the destination's file of the
// listed name is the result of another source.
#pragma once

#include <string>

// The path with the extension of its last component replaced by ".jpg"
// (appended when it has none).
inline std::string WithJpegExtension(const std::string& path) {
    const size_t slash = path.find_last_of('/');
    const size_t dot = path.find_last_of('.');
    const bool has = dot != std::string::npos && (slash == std::string::npos || dot > slash);
    return (has ? path.substr(0, dot) : path) + ".jpg";
}

// Whether the enhancer writes an output under its listed name: the library
// encodes its extension (JPEG, TIFF, PNG; any letter case). Other outputs
// get an alternative name.
inline bool WrittenUnderListedName(const std::string& path) {
    const size_t slash = path.find_last_of('/');
    const size_t dot = path.find_last_of('.');
    if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) return false;
    std::string ext = path.substr(dot + 1);
    for (char& c : ext)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return ext == "jpg" || ext == "jpeg" || ext == "jpe" || ext == "tif" || ext == "tiff" || ext == "png";
}

// The n-th name tried for an output: 0 "name.jpg", 1 "name.ext.jpg",
// n >= 2 "name.ext-n.jpg".
inline std::string AlternativeOutputName(const std::string& listedOutput, int n) {
    if (n <= 0) return WithJpegExtension(listedOutput);
    if (n == 1) return listedOutput + ".jpg";
    return listedOutput + "-" + std::to_string(n) + ".jpg";
}

// Names tried (n = 0 .. kMaxAlternativeOutputName) before an output is refused.
constexpr int kMaxAlternativeOutputName = 999;
