// Replays the committed fuzz corpus through the decode export: every entry
// decodes or fails cleanly (the sanitizers catch the rest), the seed files
// of real images decode and those named "refused_" (a stream inside a raw
// declaring more than its tile) are refused.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <vector>

#include "api/tests/fuzz/decode_export_fuzz.h"

namespace {

namespace fs = std::filesystem;

fs::path CorpusDir() { return fs::path(ZIRIDA_TEST_DIR) / "fuzz" / "corpus"; }

TEST(DecodeCorpus, EveryEntryDecodesOrFailsCleanly) {
    fs::path dir = CorpusDir();
    ASSERT_TRUE(fs::is_directory(dir)) << "corpus folder not found: " << dir;
    int entries = 0;
    for (const auto& entry : fs::directory_iterator(dir)) {
        std::ifstream in(entry.path(), std::ios::binary);
        std::vector<uint8_t> data((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        int32_t result = DecodeFuzzInput(data.data(), data.size());
        const bool refused = entry.path().filename().string().rfind("refused_", 0) == 0;
        EXPECT_EQ(result, refused ? -1 : 0) << entry.path().filename();
        // Cut copies of each seed must fail or decode without harm: every
        // seventh, or 160 spread over a larger seed (each failed camera raw
        // decode builds LibRaw's state twice, slow under the sanitizers).
        const size_t step = std::max<size_t>(7, (data.size() + 159) / 160);
        for (size_t n = 1; n < data.size(); n += step) {
            int32_t cut = DecodeFuzzInput(data.data(), n);
            EXPECT_TRUE(cut == 0 || cut == -1) << entry.path().filename() << " cut at " << n;
        }
        ++entries;
    }
    EXPECT_GE(entries, 8);
}

}  // namespace
