// libFuzzer entry point over the enhancer's completeness check (built with
// -DZIRIDA_BUILD_FUZZ=ON and clang). Seed corpus: the decode export's
// corpus, library/api/tests/fuzz/corpus.
#include "source_completeness_fuzz.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    CompletenessFuzzInput(data, size);
    return 0;
}
