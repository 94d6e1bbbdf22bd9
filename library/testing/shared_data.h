// Where the tests find the shared data folder (photos, ICC profiles, models).
#pragma once

#include <cstdlib>
#include <string>

namespace testing_support {

// The folder named by the environment variable ZIRIDA_SHARED_DIR when it is
// set and not empty, otherwise the one the build was configured with; empty
// when neither names one. Tests needing the data skip when it is absent.
inline std::string SharedDir() {
    const char* env = std::getenv("ZIRIDA_SHARED_DIR");
    std::string dir = env != nullptr && *env != '\0' ? env : "";
#ifdef ZIRIDA_SHARED_DIR
    if (dir.empty()) dir = ZIRIDA_SHARED_DIR;
#endif
    return dir;
}

}  // namespace testing_support
