// libFuzzer entry point over the older Zcom level's readers (built with
// -DZIRIDA_BUILD_FUZZ=ON and clang). Seed corpus: the corpus folder beside.
#include "zcom_older_reader_fuzz.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    ZcomOlderReaderFuzzInput(data, size);
    return 0;
}
