// File services the viewer's image-file code needs from the operating system:
// the status of a file, a read-only view of a whole file, and replacing a
// file so that readers never see it half written. Paths are UTF-8.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/files/exchange_file.h"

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

// A file as it stood under a name: what a user agreed to replace.
struct ExistingFile {
    bool exists = false;
    uint64_t device = 0;
    uint64_t inode = 0;
    uint64_t size = 0;
    int64_t modified = 0;  // nanoseconds since the epoch
    int64_t changed = 0;   // status change, nanoseconds since the epoch
    bool operator==(const ExistingFile& other) const {
        return exists == other.exists && device == other.device && inode == other.inode &&
               size == other.size && modified == other.modified && changed == other.changed;
    }
    bool operator!=(const ExistingFile& other) const { return !(*this == other); }
};

// The entry under `path` now (a link itself, not what it leads to); exists
// false when there is none.
ExistingFile ExistingFileAt(const std::string& path);

// The environment variables of SaveFileContents's test gates
// (platform::PassTestGate): "exchanging PATH" right before a file agreed to
// is taken out from under its name; then the steps after it: "exchanged
// PATH" right after it changed places with the new file, or, where the file
// system has no exchange, "moved aside PATH", "checked PATH", "name taken
// PATH" and "placed PATH" (a free name taken by a copy passes the last two
// too, take_name.h).
constexpr char kSaveTestGate[] = "ZIRIDA_SAVE_TEST_GATE";
constexpr char kSaveTakenOutTestGate[] = "ZIRIDA_SAVE_TAKEN_OUT_TEST_GATE";

// Writes `size` bytes as the file `path` through a temporary file beside it
// and gives it the name only as agreed. First what killed saves to that name
// left is settled: a file one of them had taken from under the name comes
// back (SettleExchangeNotesOf; what was put where is added to `settled`,
// when given, as "PATH: WHY"), and their temporary files go
// (RemoveLeftTemporariesOf). Then the name is given: with `agreed` naming no
// file, only while no entry of that name exists (PlaceNew); with `agreed`
// naming a file, only in place of that file: the two change places in one
// step and the file that came out must be the one agreed to (the same device
// and inode, the size and modification time agreed to), else it goes back
// (ReplaceAgreed; where the file system has no exchange, it is moved aside
// and checked first, and the new bytes take the name by a copy). A replaced
// file keeps its permissions, as ReplaceFileContents does; with no entry
// there any more the name is taken no-replace. EEXIST when the name holds
// anything else: nothing is replaced and the temporary file is removed. 0
// or the system error code, `stage` as ReplaceFileContents ("place" for the
// naming); EIO with `why` set when files changed while they were checked
// (`why` says where each one is; `changed`, when given, says it for a
// message).
int SaveFileContents(const std::string& path, const unsigned char* data, size_t size,
                     const ExistingFile& agreed, const char*& stage, std::string& why,
                     std::vector<std::string>* settled = nullptr, FilesChanged* changed = nullptr);

}  // namespace platform
