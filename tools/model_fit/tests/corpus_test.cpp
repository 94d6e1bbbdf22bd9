// Which files make up the corpus: one per picture, the largest of the sizes
// a package ships, no screenshots, no other files.
#include "corpus.h"

#include <gtest/gtest.h>

#include <unistd.h>
#include <filesystem>
#include <fstream>
#include <string>

namespace fs = std::filesystem;

namespace {

TEST(CorpusFiles, OnePicturePerWallpaperTheLargestSize) {
    const fs::path root = fs::temp_directory_path() / ("model_fit_corpus_" + std::to_string(::getpid()));
    fs::remove_all(root);
    const auto write = [&](const std::string& name, size_t bytes) {
        const fs::path p = root / name;
        fs::create_directories(p.parent_path());
        std::ofstream(p, std::ios::binary) << std::string(bytes, 'x');
    };
    write("Path/contents/images/1920x1080.jpg", 10);
    write("Path/contents/images/5120x2880.jpg", 30);
    write("Path/contents/screenshot.png", 50);
    write("mate/Elephants.jpg", 20);
    write("mate/Elephants_3840x2160.jpg", 40);
    write("mate/Dune.JPG", 5);
    write("mate/notes.txt", 5);
    write("mate/Map_2x.png", 5);  // not a size suffix: a picture of its own
    const auto files = CorpusFiles({root.string(), (root / "missing").string()});
    fs::remove_all(root);
    ASSERT_EQ(files.size(), 4u);
    EXPECT_EQ(files[0], (root / "Path/contents/images/5120x2880.jpg").string());
    EXPECT_EQ(files[1], (root / "mate/Dune.JPG").string());
    EXPECT_EQ(files[2], (root / "mate/Elephants_3840x2160.jpg").string());
    EXPECT_EQ(files[3], (root / "mate/Map_2x.png").string());
}

}  // namespace
