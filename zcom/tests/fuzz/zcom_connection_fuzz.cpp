// libFuzzer entry point over the message reader of a live kernel connection
// (built with -DZIRIDA_BUILD_FUZZ=ON and clang). Seed corpus: the
// connection_corpus folder beside.
#include "zcom_connection_fuzz.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // Destroyed at exit, after the kernel has finished every disposal it
    // started.
    static ZcomConnectionFuzzTarget target;
    if (target.Ready()) target.Feed(data, size);
    return 0;
}
