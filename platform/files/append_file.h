// A file opened for appending by one writer: created when missing, never
// truncated, never followed through a symbolic link, and locked against
// other writers of the same kind (readers are not affected).
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace platform {

class AppendFile {
  public:
    AppendFile() = default;
    ~AppendFile() { Close(); }
    AppendFile(const AppendFile&) = delete;
    AppendFile& operator=(const AppendFile&) = delete;

    // False when the file cannot be opened or another writer holds it.
    bool Open(const std::string& path);
    // Moves to the end; false on failure.
    bool SeekToEnd();
    // Writes every byte at the end; false on failure.
    bool Append(const void* data, size_t size);
    // Size of the file now.
    uint64_t Size() const;
    void Close();
    bool IsOpen() const { return fd_ >= 0; }

  private:
    int fd_ = -1;
};

// Creates a folder (one level) when it does not exist; true when it exists
// afterwards as a folder.
bool EnsureFolder(const std::string& path);

}  // namespace platform
