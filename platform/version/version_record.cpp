// The version record from the numbers generated at configure time.
#include "platform/version/version_record.h"

#include "platform/version/version_numbers.h"

namespace platform {

// Each call builds a new record. fileVersion is copied from the generated text rather than built
// from the three numbers, which the test compares. A null date or time becomes an empty string.
VersionRecord ProgramVersion(const std::string& productName, const char* buildDate, const char* buildTime) {
    VersionRecord record;
    record.companyName = "Arvelle";
    record.productName = productName;
    record.fileVersion = ZIRIDA_VERSION_TEXT;
    record.major = ZIRIDA_VERSION_MAJOR;
    record.minor = ZIRIDA_VERSION_MINOR;
    record.patch = ZIRIDA_VERSION_PATCH;
    record.buildDate = buildDate != nullptr ? buildDate : "";
    record.buildTime = buildTime != nullptr ? buildTime : "";
    return record;
}

}  // namespace platform
