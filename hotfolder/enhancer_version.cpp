#include "hotfolder/enhancer_version.h"

#include <cctype>
#include <cstdio>

EnhancerVersion ParseEnhancerVersion(const std::string& output) {
    EnhancerVersion version;
    static const std::string kMarker = "ZIRIDA ";
    size_t at = 0;
    while ((at = output.find(kMarker, at)) != std::string::npos) {
        at += kMarker.size();
        if (at < output.size() && std::isdigit(static_cast<unsigned char>(output[at]))) break;
    }
    if (at == std::string::npos) return version;
    const size_t build = output.find("Build", at);
    if (build == std::string::npos) return version;
    version.text = build >= at + 3 ? output.substr(at, build - 3 - at) : std::string();
    version.gpu = version.text.find("GPU") != std::string::npos;
    // Decimal on purpose: the minor and build numbers are printed with two
    // digits, and "%i" would read "08" as an octal number.
    int major = 0, minor = 0, number = 0;
    if (std::sscanf(version.text.c_str(), "%d.%d.%d", &major, &minor, &number) == 3) {
        version.major = major;
        version.minor = minor;
        version.build = number;
    }
    return version;
}
