// ZIP writer: archives read back through their central directory and raw
// inflate give the added files, names, sizes and checksums; failures are
// reported.
#include "platform/zip/zip_writer.h"

#include <gtest/gtest.h>
#include <unistd.h>
#include <zlib.h>

#include <cerrno>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <string>

namespace {

// ZIP header fields are little-endian: the bytes 0x50 0x4b read as 0x4b50.
uint32_t Get16(const std::string& b, size_t at) {
    return static_cast<uint8_t>(b[at]) | (static_cast<uint8_t>(b[at + 1]) << 8);
}
uint32_t Get32(const std::string& b, size_t at) { return Get16(b, at) | (Get16(b, at + 2) << 16); }

// Inflates raw deflate data (negative window bits: no zlib header or trailer) in one call into a
// buffer of the expected size. A failure yields a marker text, which the caller's CRC and content
// checks then reject.
std::string Inflate(const std::string& data, size_t size) {
    std::string out(size, '\0');
    z_stream z{};
    if (inflateInit2(&z, -MAX_WBITS) != Z_OK) return "<init>";
    z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(data.data()));
    z.avail_in = static_cast<uInt>(data.size());
    z.next_out = reinterpret_cast<Bytef*>(&out[0]);
    z.avail_out = static_cast<uInt>(out.size());
    const int rc = inflate(&z, Z_FINISH);
    inflateEnd(&z);
    return rc == Z_STREAM_END ? out : "<inflate " + std::to_string(rc) + ">";
}

// Name -> content of every entry, checked against its CRC and sizes; a
// structural fault becomes a failure of the calling test.
std::map<std::string, std::string> ReadArchive(const std::string& zip) {
    std::map<std::string, std::string> files;
    // With no archive comment, the 22-byte end record is the last 22 bytes. The early return below
    // avoids reading out of range.
    EXPECT_GE(zip.size(), 22u);
    if (zip.size() < 22) return files;
    const size_t end = zip.size() - 22;
    EXPECT_EQ(Get32(zip, end), 0x06054b50u);
    // Offset 10 holds the entry count, 16 the central directory's start and 12 its size. The start
    // plus the size must reach the end record exactly.
    const uint32_t count = Get16(zip, end + 10);
    size_t at = Get32(zip, end + 16);
    EXPECT_EQ(at + Get32(zip, end + 12), end);
    for (uint32_t i = 0; i < count; ++i) {
        EXPECT_EQ(Get32(zip, at), 0x02014b50u);
        const uint32_t crc = Get32(zip, at + 16);
        const uint32_t packed = Get32(zip, at + 20);
        const uint32_t size = Get32(zip, at + 24);
        const uint32_t nameLength = Get16(zip, at + 28);
        // The local header's offset. The local header must repeat the CRC and both sizes at 14, 18
        // and 22, and the name whose length is at 26.
        const uint32_t local = Get32(zip, at + 42);
        const std::string name = zip.substr(at + 46, nameLength);
        EXPECT_EQ(Get32(zip, local), 0x04034b50u);
        EXPECT_EQ(Get32(zip, local + 14), crc);
        EXPECT_EQ(Get32(zip, local + 18), packed);
        EXPECT_EQ(Get32(zip, local + 22), size);
        EXPECT_EQ(zip.substr(local + 30, Get16(zip, local + 26)), name);
        // The data follows the 30-byte local header, its name and its extra field, whose length is
        // at 28.
        const size_t data = local + 30 + Get16(zip, local + 26) + Get16(zip, local + 28);
        const std::string content = Inflate(zip.substr(data, packed), size);
        // The CRC computed over the inflated content must equal the stored one.
        EXPECT_EQ(crc32(0, reinterpret_cast<const Bytef*>(content.data()), static_cast<uInt>(content.size())),
                  crc);
        files[name] = content;
        // The next central header follows the 46 fixed bytes, the name, the extra field (length at
        // 30) and the comment (length at 32).
        at += 46 + nameLength + Get16(zip, at + 30) + Get16(zip, at + 32);
    }
    return files;
}

class ZipWriterTest : public ::testing::Test {
  protected:
    void SetUp() override {
        // The folder name carries the process id and the test name, so concurrent runs and tests
        // never share files. Leftovers from an earlier run are removed first.
        dir_ = std::filesystem::temp_directory_path() /
               ("platform_zip_" + std::to_string(::getpid()) + "_" +
                ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::remove_all(dir_);
        std::filesystem::create_directories(dir_);
    }
    void TearDown() override { std::filesystem::remove_all(dir_); }

    std::string Put(const std::string& name, const std::string& content) {
        const std::string path = (dir_ / name).string();
        // The temporary stream closes at the end of the statement, so the file is complete before
        // the path is returned.
        std::ofstream(path, std::ios::binary) << content;
        return path;
    }
    std::string Get(const std::string& path) {
        std::ifstream in(path, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }

    std::filesystem::path dir_;
};

TEST_F(ZipWriterTest, FilesReadBackUnderTheirNames) {
    std::string large;
    // A 16-character pattern whose bytes shift by 0, 1 or 2 every 997 characters. At i = 997 each
    // byte gains 1. The result compresses well without being a single repeated run.
    for (int i = 0; i < 200000; ++i) large += static_cast<char>("<pre>trace line\n"[i % 16] + (i / 997 % 3));
    const std::string a = Put("a.html", "<html>small</html>");
    const std::string b = Put("b.html", large);
    const std::string empty = Put("empty.html", "");
    const std::string zip = (dir_ / "out.zip").string();
    platform::ZipWriter writer;
    ASSERT_TRUE(writer.Create(zip));
    ASSERT_TRUE(writer.AddFile(a, "a.html", 2));
    ASSERT_TRUE(writer.AddFile(b, "folder/b.html", 9));
    ASSERT_TRUE(writer.AddFile(empty, "empty.html", 0));
    ASSERT_TRUE(writer.Close());
    const auto files = ReadArchive(Get(zip));
    // The map holds one entry per name, so duplicate names would show up as a lower count.
    ASSERT_EQ(files.size(), 3u);
    EXPECT_EQ(files.at("a.html"), "<html>small</html>");
    EXPECT_EQ(files.at("folder/b.html"), large);
    EXPECT_EQ(files.at("empty.html"), "");
    // The archive being smaller than half the large file shows its data was compressed.
    EXPECT_LT(Get(zip).size(), large.size() / 2);
}

TEST_F(ZipWriterTest, EmptyArchiveIsOnlyTheEndRecord) {
    const std::string zip = (dir_ / "out.zip").string();
    platform::ZipWriter writer;
    ASSERT_TRUE(writer.Create(zip));
    ASSERT_TRUE(writer.Close());
    // Only the end record with zero entries remains.
    EXPECT_EQ(Get(zip).size(), 22u);
    EXPECT_TRUE(ReadArchive(Get(zip)).empty());
}

TEST_F(ZipWriterTest, CreateReplacesAnExistingFile) {
    // Create truncates the existing 1000-byte file.
    const std::string zip = Put("out.zip", std::string(1000, 'x'));
    platform::ZipWriter writer;
    ASSERT_TRUE(writer.Create(zip));
    ASSERT_TRUE(writer.Close());
    EXPECT_EQ(Get(zip).size(), 22u);
}

TEST_F(ZipWriterTest, MissingSourceFailsTheArchive) {
    platform::ZipWriter writer;
    ASSERT_TRUE(writer.Create((dir_ / "out.zip").string()));
    EXPECT_FALSE(writer.AddFile((dir_ / "missing.html").string(), "missing.html", 2));
    // The error number reports the system's cause, and Close then still fails.
    EXPECT_EQ(writer.ErrorNumber(), ENOENT);
    EXPECT_FALSE(writer.Close());
}

TEST_F(ZipWriterTest, UnwritableFolderFailsCreate) {
    platform::ZipWriter writer;
    EXPECT_FALSE(writer.Create((dir_ / "missing" / "out.zip").string()));
    EXPECT_EQ(writer.ErrorNumber(), ENOENT);
}

}  // namespace
