// libFuzzer entry point over the hot folder's output ledger (built with
// -DZIRIDA_BUILD_FUZZ=ON and clang): any bytes as a ledger file's text. The
// seeds in ledger_corpus/ are replayed by test_hotfolder in every build.
#include <cstdint>
#include <string>

#include "hotfolder/output_ledger.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    OutputLedger ledger("/nonexistent/outputs.ledger");
    ledger.Parse(std::string(reinterpret_cast<const char*>(data), size));
    ledger.OwnerOf("/nonexistent/out/a.jpg");
    return 0;
}
