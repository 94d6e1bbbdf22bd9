// ZIP archives on zlib: raw deflate streams, CRC-32 from zlib, and local
// headers whose sizes are patched once the data is written, so no data
// descriptors are needed. Names are flagged as UTF-8 (bit 11).
#include "platform/zip/zip_writer.h"

#include <sys/stat.h>
#include <zlib.h>

#include <cerrno>
#include <ctime>
#include <limits>
#include <memory>

namespace platform {
namespace {

constexpr uint32_t kLocalHeaderSignature = 0x04034b50;
constexpr uint32_t kCentralHeaderSignature = 0x02014b50;
constexpr uint32_t kEndSignature = 0x06054b50;
constexpr uint16_t kVersionNeeded = 20;             // deflate
constexpr uint16_t kVersionMadeBy = (3 << 8) | 20;  // Unix attributes
constexpr uint16_t kUtf8NameFlag = 0x0800;
constexpr uint16_t kMethodDeflate = 8;
constexpr size_t kChunk = 65536;
// Offset of the CRC field inside a local header.
constexpr long kLocalCrcOffset = 14;

void Put16(std::string& out, uint32_t v) {
    out.push_back(static_cast<char>(v & 0xFF));
    out.push_back(static_cast<char>((v >> 8) & 0xFF));
}
void Put32(std::string& out, uint32_t v) {
    Put16(out, v & 0xFFFF);
    Put16(out, v >> 16);
}

// MS-DOS date and time of a local time; years before 1980 clamp to 1980.
void DosTime(std::time_t t, uint16_t& time, uint16_t& date) {
    std::tm local{};
    localtime_r(&t, &local);
    if (local.tm_year < 80) {
        time = 0;
        date = (1 << 5) | 1;
        return;
    }
    time = static_cast<uint16_t>((local.tm_hour << 11) | (local.tm_min << 5) | (local.tm_sec / 2));
    date = static_cast<uint16_t>(((local.tm_year - 80) << 9) | ((local.tm_mon + 1) << 5) | local.tm_mday);
}

struct FileCloser {
    void operator()(std::FILE* f) const { std::fclose(f); }
};

}  // namespace

ZipWriter::~ZipWriter() {
    if (file_ != nullptr) Close();
}

// Only the first failure is kept, and a zero errno becomes EIO, so ErrorNumber is never 0 after a
// failure; the result is always false so callers can return it directly.
bool ZipWriter::Fail(int error) {
    if (errorNumber_ == 0) errorNumber_ = error != 0 ? error : EIO;
    return false;
}

bool ZipWriter::WriteBytes(const void* data, size_t size) {
    // A short write counts as a failure; a zero-size write skips fwrite altogether.
    if (size != 0 && std::fwrite(data, 1, size, file_) != size) return Fail(errno);
    return true;
}

bool ZipWriter::Create(const std::string& path) {
    // Resetting the entries and the error here lets one writer make several archives, one after
    // another, provided each is closed first.
    if (file_ != nullptr) return Fail(EBUSY);
    entries_.clear();
    errorNumber_ = 0;
    file_ = std::fopen(path.c_str(), "wbe");
    if (file_ == nullptr) return Fail(errno);
    return true;
}

bool ZipWriter::AddFile(const std::string& sourcePath, const std::string& name, int level) {
    if (file_ == nullptr) return Fail(EBADF);
    // Once anything has failed, AddFile does nothing more and leaves the first error number in
    // place.
    if (errorNumber_ != 0) return false;
    if (name.empty() || name.size() > 0xFFFF || level < 0 || level > 9) return Fail(EINVAL);
    // The end record counts entries in 16-bit fields, so at most 65,534 entries are accepted.
    if (entries_.size() >= 0xFFFF) return Fail(EFBIG);
    std::unique_ptr<std::FILE, FileCloser> source(std::fopen(sourcePath.c_str(), "rbe"));
    if (!source) return Fail(errno);
    struct stat info {};
    if (::fstat(fileno(source.get()), &info) != 0) return Fail(errno);

    Entry entry;
    entry.name = name;
    entry.mode = static_cast<uint32_t>(info.st_mode);
    DosTime(info.st_mtime, entry.dosTime, entry.dosDate);
    // The header's position is taken before it is written; the central directory stores it in 32
    // bits, and the sizes are patched relative to it.
    const long offset = std::ftell(file_);
    if (offset < 0 || static_cast<unsigned long>(offset) >= std::numeric_limits<uint32_t>::max())
        return Fail(offset < 0 ? errno : EFBIG);
    entry.offset = static_cast<uint32_t>(offset);

    std::string header;
    Put32(header, kLocalHeaderSignature);
    Put16(header, kVersionNeeded);
    Put16(header, kUtf8NameFlag);
    Put16(header, kMethodDeflate);
    Put16(header, entry.dosTime);
    Put16(header, entry.dosDate);
    Put32(header, 0);  // CRC and sizes, patched below
    Put32(header, 0);
    Put32(header, 0);
    Put16(header, static_cast<uint32_t>(name.size()));
    Put16(header, 0);
    header += name;
    if (!WriteBytes(header.data(), header.size())) return false;

    z_stream z{};
    // Negative window bits make zlib write raw deflate with no zlib header or Adler-32 trailer,
    // the form ZIP method 8 stores.
    if (deflateInit2(&z, level, Z_DEFLATED, -MAX_WBITS, 8, Z_DEFAULT_STRATEGY) != Z_OK) return Fail(ENOMEM);
    // deflateEnd runs on every return from here on, early failures included.
    std::unique_ptr<z_stream, int (*)(z_stream*)> stream(&z, deflateEnd);
    std::vector<unsigned char> in(kChunk);
    std::vector<unsigned char> out(kChunk);
    uint64_t size = 0;
    uint64_t compressed = 0;
    uLong crc = crc32(0L, Z_NULL, 0);
    int flush = Z_NO_FLUSH;
    do {
        const size_t got = std::fread(in.data(), 1, in.size(), source.get());
        if (std::ferror(source.get())) return Fail(errno);
        // Z_FINISH is chosen once fread has reached end of file, also on a read of 0 bytes, so an
        // empty source still gets a finished deflate stream.
        flush = std::feof(source.get()) ? Z_FINISH : Z_NO_FLUSH;
        size += got;
        crc = crc32(crc, in.data(), static_cast<uInt>(got));
        z.next_in = in.data();
        z.avail_in = static_cast<uInt>(got);
        do {
            z.next_out = out.data();
            z.avail_out = static_cast<uInt>(out.size());
            if (deflate(&z, flush) == Z_STREAM_ERROR) return Fail(EIO);
            const size_t produced = out.size() - z.avail_out;
            compressed += produced;
            if (!WriteBytes(out.data(), produced)) return false;
        } while (z.avail_out == 0);
        // Checked after each chunk, so an oversized source is refused once the running total
        // reaches the limit, before the rest of the file is read.
        if (size >= std::numeric_limits<uint32_t>::max() ||
            compressed >= std::numeric_limits<uint32_t>::max())
            return Fail(EFBIG);
    } while (flush != Z_FINISH);

    entry.crc = static_cast<uint32_t>(crc);
    entry.size = static_cast<uint32_t>(size);
    entry.compressedSize = static_cast<uint32_t>(compressed);
    std::string sizes;
    Put32(sizes, entry.crc);
    Put32(sizes, entry.compressedSize);
    Put32(sizes, entry.size);
    const long end = std::ftell(file_);
    // CRC, compressed size and size lie next to each other 14 bytes into the local header: an
    // entry at offset 100 gets them at 114. The position is then restored, so the next entry
    // follows this one's data.
    if (end < 0 || std::fseek(file_, offset + kLocalCrcOffset, SEEK_SET) != 0) return Fail(errno);
    if (!WriteBytes(sizes.data(), sizes.size())) return false;
    if (std::fseek(file_, end, SEEK_SET) != 0) return Fail(errno);
    // An entry enters the directory only once its data and sizes are fully written.
    entries_.push_back(std::move(entry));
    return true;
}

// The directory is written only when every earlier step succeeded; the file is closed and the
// entries cleared in every case.
bool ZipWriter::Close() {
    if (file_ == nullptr) return Fail(EBADF);
    if (errorNumber_ == 0) {
        const long start = std::ftell(file_);
        std::string directory;
        for (const Entry& e : entries_) {
            Put32(directory, kCentralHeaderSignature);
            Put16(directory, kVersionMadeBy);
            Put16(directory, kVersionNeeded);
            Put16(directory, kUtf8NameFlag);
            Put16(directory, kMethodDeflate);
            Put16(directory, e.dosTime);
            Put16(directory, e.dosDate);
            Put32(directory, e.crc);
            Put32(directory, e.compressedSize);
            Put32(directory, e.size);
            Put16(directory, static_cast<uint32_t>(e.name.size()));
            Put16(directory, 0);  // extra field
            Put16(directory, 0);  // comment
            Put16(directory, 0);  // disk
            Put16(directory, 0);  // internal attributes
            // With version made by marking Unix, the mode goes in the upper 16 bits: a regular
            // file with mode 0100644 gives 0x81A40000.
            Put32(directory, e.mode << 16);
            Put32(directory, e.offset);
            directory += e.name;
        }
        // The end record stores the directory's start and size in 32 bits, so both must stay below
        // 4 GiB.
        if (start < 0 ||
            static_cast<uint64_t>(start) + directory.size() >= std::numeric_limits<uint32_t>::max()) {
            Fail(start < 0 ? errno : EFBIG);
        } else {
            const uint32_t directorySize = static_cast<uint32_t>(directory.size());
            Put32(directory, kEndSignature);
            Put16(directory, 0);
            Put16(directory, 0);
            Put16(directory, static_cast<uint32_t>(entries_.size()));
            Put16(directory, static_cast<uint32_t>(entries_.size()));
            Put32(directory, directorySize);
            Put32(directory, static_cast<uint32_t>(start));
            Put16(directory, 0);
            // A failed write is recorded by WriteBytes and shows in the value returned below.
            WriteBytes(directory.data(), directory.size());
        }
    }
    // fclose flushes buffered data, so an error it reports also makes Close fail.
    if (std::fclose(file_) != 0) Fail(errno);
    file_ = nullptr;
    entries_.clear();
    return errorNumber_ == 0;
}

}  // namespace platform
