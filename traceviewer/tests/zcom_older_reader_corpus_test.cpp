// Replays the committed seed corpus of the older level's readers: every
// seed reads completely, and every cut copy of a seed is refused or read
// without harm (the sanitizers catch the rest).
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <vector>

#include "fuzz/zcom_older_reader_fuzz.h"

namespace {

namespace fs = std::filesystem;

fs::path CorpusDir() { return fs::path(ZIRIDA_TEST_DIR) / "fuzz" / "corpus"; }

TEST(ZcomOlderReaderCorpus, SeedsReadAndCutCopiesFailCleanly) {
    fs::path dir = CorpusDir();
    ASSERT_TRUE(fs::is_directory(dir)) << "corpus folder not found: " << dir;
    int entries = 0;
    for (const auto& entry : fs::directory_iterator(dir)) {
        std::ifstream in(entry.path(), std::ios::binary);
        std::vector<uint8_t> data((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        EXPECT_EQ(ZcomOlderReaderFuzzInput(data.data(), data.size()), 1) << entry.path().filename();
        for (size_t n = 1; n < data.size(); ++n) ZcomOlderReaderFuzzInput(data.data(), n);
        ++entries;
    }
    EXPECT_GE(entries, 6);
}

TEST(ZcomOlderReaderCorpus, RandomBytesCrashNothing) {
    // A fixed pseudo-random sequence: the same inputs in every run.
    uint32_t state = 12345;
    std::vector<uint8_t> data(512);
    for (int round = 0; round < 300; ++round) {
        for (uint8_t& b : data) {
            state = state * 1103515245u + 12345u;
            b = uint8_t(state >> 16);
        }
        data[0] = uint8_t(round % 4);
        ZcomOlderReaderFuzzInput(data.data(), data.size());
    }
}

}  // namespace
