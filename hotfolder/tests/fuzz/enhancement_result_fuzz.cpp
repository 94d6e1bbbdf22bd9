// libFuzzer entry point over the result-file reader of the hot folder
// (built with -DZIRIDA_BUILD_FUZZ=ON and clang): any bytes as a result
// file or journal, and every name read back must turn into the same units
// again.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "hotfolder/enhancement_result_file.h"
#include "platform/files/file_digest.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string bytes(reinterpret_cast<const char*>(data), size);
    const EnhancementResults results = ParseEnhancementResults(bytes);
    // Read as a journal, a finished file gives the same lines.
    const EnhancementResults journal = ParseEnhancementJournal(bytes);
    if (results.complete && journal.lines.size() != results.lines.size()) std::abort();
    for (const EnhancementResultLine& line : results.lines) {
        // Digests come in pairs of the one form, or not at all.
        if (line.sourceSha256.empty() != line.outputSha256.empty()) std::abort();
        if (!line.sourceSha256.empty() &&
            (!platform::IsSha256Hex(line.sourceSha256) || !platform::IsSha256Hex(line.outputSha256)))
            std::abort();
        if (!line.namesExact) continue;
        std::string back;
        if (!NameFromUnits(NameToUnits(line.source), back) || back != line.source) std::abort();
    }
    // The bytes as a name: the result file's form brings them back exactly.
    std::string name;
    if (!NameFromUnits(NameToUnits(bytes), name) || name != bytes) std::abort();
    return 0;
}
