// SHA-256 digests of bytes and of files, as the enhancer and the hot folder
// compare them.
#include "platform/files/file_digest.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

namespace {

class FileDigestTest : public ::testing::Test {
  protected:
    void SetUp() override {
        std::string folder = (std::filesystem::temp_directory_path() / "platform_digest_XXXXXX").string();
        ASSERT_NE(::mkdtemp(folder.data()), nullptr);
        dir_ = folder;
        path_ = (dir_ / "photo.jpg").string();
    }
    void TearDown() override { std::filesystem::remove_all(dir_); }
    void Write(const std::string& bytes) { std::ofstream(path_, std::ios::binary) << bytes; }

    std::filesystem::path dir_;
    std::string path_;
};

TEST(Sha256Hex, KnownDigests) {
    EXPECT_EQ(platform::Sha256Hex("", 0), "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855");
    EXPECT_EQ(platform::Sha256Hex("abc", 3),
              "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad");
    EXPECT_TRUE(platform::IsSha256Hex(platform::Sha256Hex("abc", 3)));
    EXPECT_FALSE(platform::IsSha256Hex(std::string(64, 'A')));
    EXPECT_FALSE(platform::IsSha256Hex(std::string(63, 'a')));
}

// A file of more than one read's worth digests as its bytes do; a file
// over the limit and what is not a regular file are refused.
TEST_F(FileDigestTest, FileDigestIsThatOfItsBytesWithinTheLimit) {
    std::string bytes((3u << 20) + 17, '\0');
    for (size_t i = 0; i < bytes.size(); ++i) bytes[i] = char(i * 31 + i / 4096);
    Write(bytes);
    std::string hex, error;
    ASSERT_TRUE(platform::Sha256OfFile(path_, bytes.size(), hex, error)) << error;
    EXPECT_EQ(hex, platform::Sha256Hex(bytes.data(), bytes.size()));
    EXPECT_FALSE(platform::Sha256OfFile(path_, bytes.size() - 1, hex, error));
    EXPECT_NE(error.find("larger than"), std::string::npos) << error;

    const std::string fifo = (dir_ / "fifo.jpg").string();
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    EXPECT_FALSE(platform::Sha256OfFile(fifo, 100, hex, error));
    EXPECT_FALSE(platform::Sha256OfFile(dir_.string(), 100, hex, error));
    EXPECT_FALSE(platform::Sha256OfFile((dir_ / "absent.jpg").string(), 100, hex, error));
}

}  // namespace
