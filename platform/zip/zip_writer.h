// Writer of ZIP archives: files added one after the other with deflate, the
// central directory written on Close. Archives stay within the classic format
// (no ZIP64): each file and the whole archive below 4 GiB, fewer than 65,535
// entries; a file beyond those limits is refused (EFBIG).
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

namespace platform {

class ZipWriter {
  public:
    ZipWriter() = default;
    // Closes an archive that is still open.
    ~ZipWriter();
    ZipWriter(const ZipWriter&) = delete;
    ZipWriter& operator=(const ZipWriter&) = delete;

    // Creates the archive at path, replacing a file of that name.
    bool Create(const std::string& path);
    // Adds the file at sourcePath under name (a path inside the archive with
    // '/' separators), compressed with deflate at level 0 to 9, with the
    // source's modification time.
    bool AddFile(const std::string& sourcePath, const std::string& name, int level);
    // Writes the central directory and closes the file. False when an earlier
    // step or this one failed; the archive is then incomplete.
    bool Close();

    // errno of the first failure, 0 when none.
    int ErrorNumber() const { return errorNumber_; }

  private:
    struct Entry {
        std::string name;
        uint32_t crc = 0;
        uint32_t compressedSize = 0;
        uint32_t size = 0;
        uint32_t offset = 0;
        uint16_t dosTime = 0;
        uint16_t dosDate = 0;
        uint32_t mode = 0;
    };

    bool Fail(int error);
    bool WriteBytes(const void* data, size_t size);

    std::FILE* file_ = nullptr;
    std::vector<Entry> entries_;
    int errorNumber_ = 0;
};

}  // namespace platform
