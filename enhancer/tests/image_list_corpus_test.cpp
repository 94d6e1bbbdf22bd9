// Replays the committed image-list fuzz corpus: every seed, and every cut
// copy of it, reads back byte for byte from the result file's form.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <vector>

#include "fuzz/image_list_fuzz.h"

namespace {

namespace fs = std::filesystem;

TEST(ImageListCorpus, EveryNameComesBackFromTheResultFile) {
    const fs::path dir = fs::path(ZIRIDA_TEST_DIR) / "fuzz" / "corpus";
    if (!fs::is_directory(dir)) GTEST_SKIP() << "corpus folder not found: " << dir;
    int entries = 0;
    for (const auto& entry : fs::directory_iterator(dir)) {
        std::ifstream in(entry.path(), std::ios::binary);
        const std::vector<uint8_t> data((std::istreambuf_iterator<char>(in)),
                                        std::istreambuf_iterator<char>());
        for (size_t n = 0; n <= data.size(); ++n)
            ASSERT_EQ(ImageListFuzzInput(data.data(), n), 1) << entry.path().filename() << " cut to " << n;
        ++entries;
    }
    EXPECT_GE(entries, 3);
}

}  // namespace
