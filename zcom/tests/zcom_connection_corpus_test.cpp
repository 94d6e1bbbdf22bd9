// Replays the connection fuzz corpus against a live kernel: every seed and
// every cut copy of it ends with the kernel closing the connection once our
// side stops writing, and the kernel still serves a fresh client afterwards.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <vector>

#include "tests/fuzz/zcom_connection_fuzz.h"

namespace {

namespace fs = std::filesystem;

TEST(ZcomConnectionCorpus, SeedsAndCutCopiesEndCleanly) {
    fs::path dir = fs::path(ZIRIDA_TEST_DIR) / "fuzz" / "connection_corpus";
    ASSERT_TRUE(fs::is_directory(dir)) << "corpus folder not found: " << dir;
    ZcomConnectionFuzzTarget target;
    ASSERT_TRUE(target.Ready());
    int entries = 0;
    for (const auto& entry : fs::directory_iterator(dir)) {
        std::ifstream in(entry.path(), std::ios::binary);
        std::vector<uint8_t> data((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        for (size_t n = 1; n <= data.size(); ++n) {
            EXPECT_TRUE(target.Feed(data.data(), n)) << entry.path().filename() << " cut at " << n;
        }
        ++entries;
    }
    EXPECT_GE(entries, 8);
    ZcomKernel client(1, 1, 2);
    zcom_test::EchoProxy fresh(&client);
    ASSERT_TRUE(fresh.Connect(("127.0.0.1:" + std::to_string(target.Port())).c_str(), 0));
    int32_t sum = 0;
    EXPECT_TRUE(fresh.Add(20, 22, sum));
    EXPECT_EQ(sum, 42);
}

}  // namespace
