// File services the viewer's image-file code needs from the operating system:
// the status of a file, a read-only view of a whole file, and replacing a
// file so that readers never see it half written. Paths are UTF-8.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace platform {

// 0 with the size of the regular file at `path`, else the system error code
// (ENOENT for a missing file, EISDIR for a folder).
int FileSize(const std::string& path, uint64_t& size);

// A whole regular file mapped read-only for the life of the object. An empty
// file opens with no data and size 0.
class ReadOnlyFile {
  public:
    ReadOnlyFile() = default;
    ~ReadOnlyFile();
    ReadOnlyFile(const ReadOnlyFile&) = delete;
    ReadOnlyFile& operator=(const ReadOnlyFile&) = delete;

    // 0 or the system error code; a folder gives EISDIR.
    int Open(const std::string& path);
    const unsigned char* Data() const { return data_; }
    uint64_t Size() const { return size_; }

  private:
    void Close();
    unsigned char* data_ = nullptr;
    uint64_t size_ = 0;
};

// Writes `size` bytes to a new temporary file beside `path` (locked, see
// temporary_name.h) and renames it over `path` once every write has
// succeeded. A file replaced keeps its permissions, and its owner and group
// where allowed. On failure the new file is removed and an existing file at
// `path` is left as it was. 0 or the system error code; `stage` names the
// step that failed ("create", "write", "permissions", "rename", "close").
int ReplaceFileContents(const std::string& path, const unsigned char* data, size_t size, const char*& stage);

}  // namespace platform
