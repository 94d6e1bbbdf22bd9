// libFuzzer entry point over the container and string readers (built with
// -DZIRIDA_BUILD_FUZZ=ON and clang). Seed corpus: the corpus folder beside.
#include "zcom_reader_fuzz.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    ZcomReaderFuzzInput(data, size);
    return 0;
}
