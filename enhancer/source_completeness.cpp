#include "source_completeness.h"

#include <cstddef>  // jpeglib.h needs size_t and FILE declared first
#include <cstdio>

#include <jpeglib.h>
#include <tiffio.h>

#include <algorithm>
#include <csetjmp>
#include <cstdarg>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "imageio/decode_limits.h"

namespace {

// ---- JPEG ---------------------------------------------------------------

struct JpegCheck {
    jpeg_error_mgr pub;
    jmp_buf jump;
    char firstWarning[JMSG_LENGTH_MAX];
    JpegScanLimit scans;
    DeadlineClock* clock;
};

void JpegCheckExit(j_common_ptr cinfo) { longjmp(reinterpret_cast<JpegCheck*>(cinfo->err)->jump, 1); }

void JpegCheckOutput(j_common_ptr) {}

// Level -1 is a warning: data libjpeg had to make up or skip. The first one
// decides, so the decode ends there.
void JpegCheckEmit(j_common_ptr cinfo, int level) {
    if (level >= 0) return;
    auto* check = reinterpret_cast<JpegCheck*>(cinfo->err);
    ++check->pub.num_warnings;
    check->pub.format_message(cinfo, check->firstWarning);
    longjmp(check->jump, 1);
}

// The scan limit's monitor, which libjpeg calls as it goes through the
// data, also ends the decode once the deadline has passed.
void JpegCheckProgress(j_common_ptr cinfo) {
    auto* check = reinterpret_cast<JpegCheck*>(cinfo->err);
    if (check->clock->Expired()) longjmp(check->jump, 1);
    JpegScanLimitMonitor(cinfo);
}

enum class JpegOutcome { Complete, Warned, TooManyScans, DecoderRefuses, TooSlow };

// Every libjpeg call under the one jump point, in a frame without objects
// that need destructors.
JpegOutcome DecodeJpegQuietly(jpeg_decompress_struct& cinfo, JpegCheck& check, const unsigned char* data,
                              size_t size, unsigned char* volatile* row) {
    if (setjmp(check.jump) != 0) {
        if (check.clock->Passed()) return JpegOutcome::TooSlow;
        if (check.scans.exceeded) return JpegOutcome::TooManyScans;
        // A file libjpeg gives up on without having warned is the decoder's
        // to refuse; one cut inside its header warns first.
        return check.pub.num_warnings > 0 ? JpegOutcome::Warned : JpegOutcome::DecoderRefuses;
    }
    jpeg_mem_src(&cinfo, data, static_cast<unsigned long>(size));
    jpeg_read_header(&cinfo, TRUE);
    if (JpegScanCount(data, size, kMaxJpegScans) > kMaxJpegScans) return JpegOutcome::TooManyScans;
    // What the library's decoder will refuse before decoding is left to it:
    // the same cap on the pixels and libjpeg's buffers, the same scan limit.
    if (cinfo.jpeg_color_space == JCS_YCbCr) cinfo.out_color_space = JCS_RGB;
    jpeg_calc_output_dimensions(&cinfo);
    if (JpegDecodeBytes(&cinfo) > kMaxImageBytes) return JpegOutcome::DecoderRefuses;
    cinfo.mem->max_memory_to_use = long(kMaxImageBytes - JpegPixelBytes(&cinfo));
    // Every entropy-coded byte is still decoded at 1/8 scale, which is where
    // libjpeg finds missing and corrupt data; only the pixels come cheaper.
    cinfo.scale_num = 1;
    cinfo.scale_denom = 8;
    cinfo.dct_method = JDCT_IFAST;
    cinfo.do_fancy_upsampling = FALSE;
    jpeg_start_decompress(&cinfo);
    const size_t stride = size_t(cinfo.output_width) * size_t(cinfo.output_components);
    *row = static_cast<unsigned char*>(std::malloc(stride > 0 ? stride : 1));
    if (*row == nullptr) return JpegOutcome::DecoderRefuses;
    JSAMPROW rows[1] = {*row};
    while (cinfo.output_scanline < cinfo.output_height) {
        if (jpeg_read_scanlines(&cinfo, rows, 1) != 1) break;
    }
    jpeg_finish_decompress(&cinfo);
    return JpegOutcome::Complete;
}

std::string JpegReason(const unsigned char* data, size_t size, DeadlineClock& clock) {
    jpeg_decompress_struct cinfo;
    JpegCheck check;
    check.clock = &clock;
    std::memset(check.firstWarning, 0, sizeof check.firstWarning);
    cinfo.err = jpeg_std_error(&check.pub);
    check.pub.error_exit = JpegCheckExit;
    check.pub.output_message = JpegCheckOutput;
    check.pub.emit_message = JpegCheckEmit;
    jpeg_create_decompress(&cinfo);
    ResetJpegScanLimit(check.scans);
    check.scans.pub.progress_monitor = JpegCheckProgress;
    cinfo.progress = &check.scans.pub;
    unsigned char* volatile row = nullptr;
    const JpegOutcome outcome = DecodeJpegQuietly(cinfo, check, data, size, &row);
    jpeg_destroy_decompress(&cinfo);
    std::free(row);
    switch (outcome) {
        case JpegOutcome::Warned:
            return std::string("incomplete or corrupt JPEG data (") + check.firstWarning + ")";
        case JpegOutcome::TooManyScans:
            return "incomplete or corrupt JPEG data (more than " + std::to_string(kMaxJpegScans) + " scans)";
        default:
            return std::string();
    }
}

// ---- PNG ----------------------------------------------------------------

uint32_t BigEndian32(const unsigned char* p) {
    return uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | uint32_t(p[3]);
}

std::string PngReason(const unsigned char* data, size_t size) {
    size_t at = 8;
    while (at + 8 <= size) {
        const uint64_t length = BigEndian32(data + at);
        // Length, type, data and CRC.
        const uint64_t end = uint64_t(at) + 12 + length;
        if (end > size) break;
        if (std::memcmp(data + at + 4, "IEND", 4) == 0) return std::string();
        at = size_t(end);
    }
    return "the PNG file ends before its last chunk: rows are missing";
}

// ---- TIFF ---------------------------------------------------------------

struct MemoryFile {
    const unsigned char* data;
    toff_t size;
    toff_t at;
};

tmsize_t TiffRead(thandle_t handle, void* buffer, tmsize_t count) {
    auto* file = static_cast<MemoryFile*>(handle);
    if (count < 0 || file->at >= file->size) return 0;
    const toff_t left = file->size - file->at;
    const toff_t n = toff_t(count) < left ? toff_t(count) : left;
    std::memcpy(buffer, file->data + file->at, size_t(n));
    file->at += n;
    return tmsize_t(n);
}

tmsize_t TiffWrite(thandle_t, void*, tmsize_t) { return -1; }

toff_t TiffSeek(thandle_t handle, toff_t offset, int whence) {
    auto* file = static_cast<MemoryFile*>(handle);
    toff_t base = 0;
    if (whence == SEEK_CUR) base = file->at;
    if (whence == SEEK_END) base = file->size;
    file->at = base + offset;
    return file->at;
}

int TiffClose(thandle_t) { return 0; }
toff_t TiffSize(thandle_t handle) { return static_cast<MemoryFile*>(handle)->size; }
int TiffMap(thandle_t, void**, toff_t*) { return 0; }
void TiffUnmap(thandle_t, void*, toff_t) {}
int TiffQuiet(TIFF*, void*, const char*, const char*, va_list) { return 1; }

size_t TiffTypeBytes(uint64_t type) {
    switch (type) {
        case 1:  // BYTE
        case 2:  // ASCII
        case 6:  // SBYTE
        case 7:  // UNDEFINED
            return 1;
        case 3:  // SHORT
        case 8:  // SSHORT
            return 2;
        case 4:   // LONG
        case 9:   // SLONG
        case 11:  // FLOAT
        case 13:  // IFD
            return 4;
        case 5:   // RATIONAL
        case 10:  // SRATIONAL
        case 12:  // DOUBLE
        case 16:  // LONG8
        case 17:  // SLONG8
        case 18:  // IFD8
            return 8;
        default:
            return 0;
    }
}

// The start of every reason of a TIFF-structured file cut short.
std::string EndsAfter(uint64_t size) {
    return "the TIFF file ends after " + std::to_string(size) + " bytes, ";
}

std::string Bytes(uint64_t from, uint64_t count) {
    return "at bytes " + std::to_string(from) + " to " + std::to_string(from + count);
}

// A header that names no first directory: a writer fills in its offset
// when it closes the file, so the file is still being written.
const char kNoDirectoryYet[] =
    "the TIFF header names no image directory yet: the file is still being written";

// Whether the first directory of a classic TIFF or a value it keeps
// outside its entries lies beyond the end of the file, or the header names
// none; what and where, empty when all is inside. A writer usually puts the
// directory and those values last, so they are what a file cut short
// loses first.
std::string FirstDirectoryReason(const unsigned char* data, size_t size) {
    if (size < 8) return "the TIFF file ends inside its header";
    const bool little = data[0] == 'I';
    const auto value = [&](uint64_t at, size_t bytes) {
        uint64_t v = 0;
        for (size_t i = 0; i < bytes; ++i) v |= uint64_t(data[at + (little ? i : bytes - 1 - i)]) << (8 * i);
        return v;
    };
    const uint64_t directory = value(4, 4);
    if (directory == 0) return kNoDirectoryYet;
    if (directory + 2 > size)
        return EndsAfter(size) + "before its first directory at byte " + std::to_string(directory);
    const uint64_t entries = value(directory, 2);
    if (directory + 2 + entries * 12 + 4 > size)
        return EndsAfter(size) + "inside its first directory at byte " + std::to_string(directory) + " (" +
               std::to_string(entries) + " entries)";
    for (uint64_t i = 0; i < entries; ++i) {
        const uint64_t at = directory + 2 + i * 12;
        const uint64_t bytes = value(at + 4, 4) * TiffTypeBytes(value(at + 2, 2));
        if (bytes > 4 && value(at + 8, 4) + bytes > size)
            return EndsAfter(size) + "before the values of tag " + std::to_string(value(at, 2)) +
                   " of its first directory, " + Bytes(value(at + 8, 4), bytes);
    }
    return std::string();
}

// Most directories the walk below visits, and most strip and tile
// entries it compares with the file's end over all of them: a camera writes
// a handful of each directory and a few thousand entries; a crafted file
// may link thousands of directories to the same arrays. What lies beyond
// the budget is left to the decoder.
constexpr size_t kMaxTiffDirectories = 256;
constexpr uint64_t kMaxTiffStripEntries = uint64_t(1) << 24;

// A TIFF structure in memory, read without libtiff: the layout camera raw
// files share (DNG, CR2, NEF, ARW, PEF, ...) under the TIFF signature or a
// maker's own (ORF, RW2), or a BigTIFF's (`big`: 64-bit offsets and
// counts, 20-byte entries).
class TiffWalk {
  public:
    TiffWalk(const unsigned char* data, size_t size, DeadlineClock& clock, bool big = false)
        : data_(data),
          size_(size),
          little_(data[0] == 'I'),
          clock_(clock),
          offsetBytes_(big ? 8 : 4),
          countBytes_(big ? 8 : 2),
          entryBytes_(big ? 20 : 12) {}

    // Empty when every directory of the chain from the header, every
    // sub-directory (tag 330) and EXIF directory (34665) linked from them,
    // the values those directories keep outside their entries, and every
    // strip, tile (273/279, 324/325) and embedded JPEG (513/514) they
    // point at lie inside the file; else what lies beyond it.
    std::string Reason() {
        const uint64_t first = Value(offsetBytes_, offsetBytes_);
        if (first == 0) return kNoDirectoryYet;
        std::vector<Link> pending{{first, "first directory"}};
        std::vector<uint64_t> visited;
        while (!pending.empty() && visited.size() < kMaxTiffDirectories && !clock_.Expired()) {
            Link link = pending.back();
            pending.pop_back();
            // A chain or link that comes back to a directory ends there.
            while (link.at != 0 && std::find(visited.begin(), visited.end(), link.at) == visited.end() &&
                   visited.size() < kMaxTiffDirectories) {
                visited.push_back(link.at);
                uint64_t next = 0;
                std::string reason = Directory(link, pending, next);
                if (!reason.empty()) return reason;
                link =
                    Link{next, "next directory linked from the directory at byte " + std::to_string(link.at)};
            }
        }
        return std::string();
    }

  private:
    struct Entry {
        uint64_t tag = 0, type = 0, count = 0, at = 0;  // at: where the values lie
        bool present = false;
    };
    // A directory to read and what links it, as a reason names it.
    struct Link {
        uint64_t at;
        std::string what;
    };

    uint64_t Value(uint64_t at, size_t bytes) const {
        uint64_t v = 0;
        for (size_t i = 0; i < bytes; ++i)
            v |= uint64_t(data_[at + (little_ ? i : bytes - 1 - i)]) << (8 * i);
        return v;
    }

    // The i-th value of an entry of SHORT or LONG (IFD) values.
    uint64_t Element(const Entry& e, uint64_t i) const {
        const size_t bytes = TiffTypeBytes(e.type);
        return Value(e.at + i * bytes, bytes);
    }

    static bool Integers(const Entry& e) {
        return e.type == 3 || e.type == 4 || e.type == 13 || e.type == 16 || e.type == 18;
    }

    std::string Directory(const Link& link, std::vector<Link>& pending, uint64_t& next) {
        const uint64_t at = link.at;
        const std::string where = "the " + link.what + " at byte " + std::to_string(at);
        if (at > size_ || size_ - at < countBytes_) return EndsAfter(size_) + "before " + where;
        const uint64_t count = Value(at, countBytes_);
        const uint64_t room = size_ - at - countBytes_;
        if (room < offsetBytes_ || (room - offsetBytes_) / entryBytes_ < count)
            return EndsAfter(size_) + "inside " + where + " (" + std::to_string(count) + " entries)";
        Entry offsets, counts, tileOffsets, tileCounts, jpeg, jpegLength;
        for (uint64_t i = 0; i < count; ++i) {
            const uint64_t entry = at + countBytes_ + i * entryBytes_;
            Entry e;
            e.tag = Value(entry, 2);
            e.type = Value(entry + 2, 2);
            e.count = Value(entry + 4, offsetBytes_);
            e.present = true;
            const uint64_t typeBytes = TiffTypeBytes(e.type);
            const uint64_t bytes =
                typeBytes != 0 && e.count > UINT64_MAX / typeBytes ? UINT64_MAX : e.count * typeBytes;
            e.at = entry + 4 + offsetBytes_;
            if (bytes > offsetBytes_) {
                e.at = Value(entry + 4 + offsetBytes_, offsetBytes_);
                if (e.at > size_ || bytes > size_ - e.at)
                    return EndsAfter(size_) + "before the values of tag " + std::to_string(e.tag) + " of " +
                           where + ", " + Bytes(e.at, bytes);
            }
            if (!Integers(e)) continue;
            switch (e.tag) {
                case 273:
                    offsets = e;
                    break;
                case 279:
                    counts = e;
                    break;
                case 324:
                    tileOffsets = e;
                    break;
                case 325:
                    tileCounts = e;
                    break;
                case 513:
                    jpeg = e;
                    break;
                case 514:
                    jpegLength = e;
                    break;
                case 330:
                case 34665: {
                    // Named only for links taken: a directory of thousands
                    // of such entries links no more than the walk visits.
                    if (pending.size() >= kMaxTiffDirectories) break;
                    const std::string what = std::string(e.tag == 330 ? "sub-directory" : "EXIF directory") +
                                             " linked from the directory at byte " + std::to_string(at);
                    for (uint64_t k = 0; k < e.count && pending.size() < kMaxTiffDirectories; ++k)
                        pending.push_back(Link{Element(e, k), what});
                    break;
                }
                default:
                    break;
            }
        }
        next = Value(at + countBytes_ + count * entryBytes_, offsetBytes_);
        std::string reason = Outside(offsets, counts, "strip", where);
        if (reason.empty()) reason = Outside(tileOffsets, tileCounts, "tile", where);
        if (reason.empty()) reason = Outside(jpeg, jpegLength, "embedded JPEG", where);
        return reason;
    }

    // Empty when every block the two entries give (offsets, byte counts)
    // lies inside the file, or either is absent, or the budget is spent;
    // else which block ends where.
    std::string Outside(const Entry& starts, const Entry& lengths, const char* block,
                        const std::string& where) {
        if (!starts.present || !lengths.present) return std::string();
        const uint64_t n = std::min(starts.count, lengths.count);
        for (uint64_t i = 0; i < n && entriesLeft_ > 0 && !clock_.Expired(); ++i, --entriesLeft_) {
            const uint64_t start = Element(starts, i), length = Element(lengths, i);
            if (start > size_ || length > size_ - start)
                return EndsAfter(size_) + "before the end of " + block + " " + std::to_string(i) + " of " +
                       where + ", " + Bytes(start, length) + ": data is missing";
        }
        return std::string();
    }

    const unsigned char* data_;
    uint64_t size_;
    bool little_;
    DeadlineClock& clock_;
    uint64_t offsetBytes_, countBytes_, entryBytes_;
    uint64_t entriesLeft_ = kMaxTiffStripEntries;
};

// Most strips or tiles of the first image libtiff is asked about: it reads
// their offset and byte-count tables whole when it opens the file, and
// then holds at most 16 MB of them (a camera's or scanner's file has some
// thousands). A larger image's are left to the walk below, which compares
// the file's own tables with its end and holds none of them.
constexpr uint64_t kMaxLibtiffBlocks = uint64_t(1) << 20;

// Whether libtiff finds a strip or tile of the first image beyond the end
// of the file.
std::string FirstImageReason(const unsigned char* data, size_t size, DeadlineClock& clock) {
    // Tables costing more than the image are the decoder's to refuse,
    // before they are read.
    const TiffFirstImageBlocks layout = ReadTiffFirstImageBlocks(data, size);
    if (layout.known &&
        (BlockTablesTooLarge(layout.blocks, layout.imageBytes) || layout.blocks > kMaxLibtiffBlocks))
        return std::string();
    MemoryFile file{data, toff_t(size), 0};
    TIFFOpenOptions* options = TIFFOpenOptionsAlloc();
    if (options == nullptr) return std::string();
    TIFFOpenOptionsSetErrorHandlerExtR(options, TiffQuiet, nullptr);
    TIFFOpenOptionsSetWarningHandlerExtR(options, TiffQuiet, nullptr);
    TIFFOpenOptionsSetMaxSingleMemAlloc(options, tmsize_t(kMaxImageBytes));
    TIFF* tif = TIFFClientOpenExt("source", "rm", &file, TiffRead, TiffWrite, TiffSeek, TiffClose, TiffSize,
                                  TiffMap, TiffUnmap, options);
    TIFFOpenOptionsFree(options);
    // Any other file libtiff cannot open is the decoder's to refuse (or the
    // directory walk's to name incomplete).
    if (tif == nullptr) return std::string();
    std::string reason;
    const uint32_t count = TIFFNumberOfStrips(tif);
    for (uint32_t i = 0; i < count && reason.empty() && !clock.Expired(); ++i) {
        const uint64_t offset = TIFFGetStrileOffset(tif, i);
        const uint64_t bytes = TIFFGetStrileByteCount(tif, i);
        if (offset > uint64_t(size) || bytes > uint64_t(size) - offset)
            reason = EndsAfter(size) + "before the end of " + (TIFFIsTiled(tif) ? "tile " : "strip ") +
                     std::to_string(i) + " of its first image, " + Bytes(offset, bytes) +
                     ": rows are missing";
    }
    TIFFClose(tif);
    return reason;
}

std::string TiffReason(const unsigned char* data, size_t size, DeadlineClock& clock) {
    std::string reason = FirstDirectoryReason(data, size);
    if (!reason.empty()) return reason;
    reason = FirstImageReason(data, size, clock);
    if (!reason.empty()) return reason;
    return TiffWalk(data, size, clock).Reason();
}

// A BigTIFF (version 43) names its first directory by a 64-bit offset at
// byte 8, 0 until its writer closes the file. Its images are not decoded:
// this check keeps one that is still being written where it is.
std::string BigTiffReason(const unsigned char* data, size_t size, DeadlineClock& clock) {
    if (size < 16) return "the TIFF file ends inside its header";
    const std::string reason = FirstImageReason(data, size, clock);
    if (!reason.empty()) return reason;
    return TiffWalk(data, size, clock, true).Reason();
}

// ---- WebP ---------------------------------------------------------------

uint32_t LittleEndian32(const unsigned char* p) {
    return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}

std::string WebpReason(const unsigned char* data, size_t size) {
    if (size < 12) return "the RIFF file ends inside its header";
    // Another RIFF format (a sound, a video) is the decoder's to refuse.
    if (std::memcmp(data + 8, "WEBP", 4) != 0) return std::string();
    if (uint64_t(LittleEndian32(data + 4)) + 8 > uint64_t(size))
        return "the WebP file ends before the size its RIFF header gives: data is missing";
    return std::string();
}

// ---- ISO base media (CR3) -----------------------------------------------

uint64_t BigEndian64(const unsigned char* p) { return uint64_t(BigEndian32(p)) << 32 | BigEndian32(p + 4); }

bool IsCr3(const unsigned char* data, size_t size) {
    return size >= 12 && std::memcmp(data + 4, "ftypcrx ", 8) == 0;
}

// Every top-level box inside the file: a box cut short holds all that
// follows it (the raw data comes last). Each box is at least 8 bytes, so
// the walk ends within size / 8 steps.
std::string Cr3Reason(const unsigned char* data, size_t size) {
    static const std::string cut = "the CR3 file ends inside one of its boxes: data is missing";
    uint64_t at = 0;
    while (at < size) {
        if (size - at < 8) return cut;
        uint64_t length = BigEndian32(data + at);
        uint64_t header = 8;
        if (length == 1) {
            if (size - at < 16) return cut;
            length = BigEndian64(data + at + 8);
            header = 16;
        }
        // A last box that runs to the end of the file is complete; a length
        // shorter than its own header is the decoder's to refuse.
        if (length == 0 || length < header) return std::string();
        if (length > size - at) return cut;
        at += length;
    }
    return std::string();
}

// ---- RAF -------------------------------------------------------------------

bool IsRaf(const unsigned char* data, size_t size) {
    return size >= 8 && std::memcmp(data, "FUJIFILM", 8) == 0;
}

// A RAF header names three regions by big-endian offset and length: the
// JPEG preview (at 84), the CFA header (at 92) and the raw data (at 100),
// which comes last. Each named region must lie inside the file.
std::string RafReason(const unsigned char* data, size_t size) {
    constexpr size_t kDirectory = 84;
    constexpr size_t kRegions = 3;
    if (size < kDirectory + kRegions * 8) return "the RAF file ends inside its header";
    for (size_t i = 0; i < kRegions; ++i) {
        const uint64_t offset = BigEndian32(data + kDirectory + 8 * i);
        const uint64_t length = BigEndian32(data + kDirectory + 8 * i + 4);
        if (length != 0 && offset + length > size)
            return "the RAF file ends before the end of a region its header names: data is missing";
    }
    return std::string();
}

// ---- Signatures ---------------------------------------------------------

struct Signature {
    const char* bytes;
    size_t length;
};

const Signature kSignatures[] = {
    {"\xFF\xD8\xFF", 3}, {"\x89PNG\r\n\x1A\n", 8}, {"II*\0", 4}, {"MM\0*", 4}, {"RIFF", 4}, {"II+\0", 4},
    {"MM\0+", 4},
};

// Camera raw formats that keep the TIFF structure under a maker's own
// signature (ORF, RW2).
const Signature kRawTiffSignatures[] = {{"IIRO", 4}, {"IIRS", 4}, {"MMOR", 4}, {"IIU\0", 4}};

bool Starts(const unsigned char* data, size_t size, const Signature& signature) {
    return size >= signature.length && std::memcmp(data, signature.bytes, signature.length) == 0;
}

// Why the file is incomplete, as IncompleteSourceReason says.
std::string Reason(const unsigned char* data, size_t size, DeadlineClock& clock) {
    if (size == 0) return "the file is empty";
    if (data == nullptr) return std::string();
    // Fewer bytes than a signature that they begin.
    for (const Signature& signature : kSignatures)
        if (size < signature.length && std::memcmp(data, signature.bytes, size) == 0)
            return "the file ends inside the signature of an image format";
    if (Starts(data, size, kSignatures[0])) return JpegReason(data, size, clock);
    if (Starts(data, size, kSignatures[1])) return PngReason(data, size);
    if (Starts(data, size, kSignatures[2]) || Starts(data, size, kSignatures[3]))
        return TiffReason(data, size, clock);
    if (Starts(data, size, kSignatures[4])) return WebpReason(data, size);
    if (Starts(data, size, kSignatures[5]) || Starts(data, size, kSignatures[6]))
        return BigTiffReason(data, size, clock);
    for (const Signature& signature : kRawTiffSignatures) {
        if (!Starts(data, size, signature)) continue;
        if (size < 8) return "the TIFF file ends inside its header";
        return TiffWalk(data, size, clock).Reason();
    }
    if (IsCr3(data, size)) return Cr3Reason(data, size);
    if (IsRaf(data, size)) return RafReason(data, size);
    return std::string();
}

}  // namespace

std::string IncompleteSourceReason(const unsigned char* data, size_t size) {
    // Far enough never to pass while a file is checked.
    return CheckSource(data, size, kNoWorkDeadline).incomplete;
}

SourceCheck CheckSource(const unsigned char* data, size_t size, WorkDeadline deadline) {
    DeadlineClock clock(deadline);
    SourceCheck check;
    check.incomplete = Reason(data, size, clock);
    if (clock.Passed()) check = SourceCheck{std::string(), true};
    return check;
}
