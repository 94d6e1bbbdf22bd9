// The version record a program carries from its build: the company, the
// product's version numbers and text, and the date and time the program's own
// translation unit was compiled. Stands in for the version resource of a
// program file.
#pragma once

#include <string>

namespace platform {

struct VersionRecord {
    std::string companyName;
    std::string productName;
    // "major.minor.patch" of the build.
    std::string fileVersion;
    int major = 0;
    int minor = 0;
    int patch = 0;
    // As the compiler's date and time macros give them: "Mmm dd yyyy" and
    // "hh:mm:ss".
    std::string buildDate;
    std::string buildTime;
};

// The record of the program named productName. The date and time default to
// the compilation of the caller's translation unit, which is the program's
// own build rather than the platform library's.
VersionRecord ProgramVersion(const std::string& productName, const char* buildDate = __DATE__,
                             const char* buildTime = __TIME__);

}  // namespace platform
