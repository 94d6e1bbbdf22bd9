// Replays the committed fuzz corpus through the readers of peer data: every
// seed reads completely, and every cut copy of a seed is refused or read
// without harm (the sanitizers catch the rest).
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <vector>

#include "tests/fuzz/zcom_reader_fuzz.h"

namespace {

namespace fs = std::filesystem;

fs::path CorpusDir() { return fs::path(ZIRIDA_TEST_DIR) / "fuzz" / "corpus"; }

TEST(ZcomReaderCorpus, SeedsReadAndCutCopiesFailCleanly) {
    fs::path dir = CorpusDir();
    ASSERT_TRUE(fs::is_directory(dir)) << "corpus folder not found: " << dir;
    int entries = 0;
    for (const auto& entry : fs::directory_iterator(dir)) {
        std::ifstream in(entry.path(), std::ios::binary);
        std::vector<uint8_t> data((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        EXPECT_EQ(ZcomReaderFuzzInput(data.data(), data.size()), 1) << entry.path().filename();
        for (size_t n = 1; n < data.size(); ++n) ZcomReaderFuzzInput(data.data(), n);
        ++entries;
    }
    EXPECT_GE(entries, 12);
}

}  // namespace
