// The caps of one decode, in the one place the library keeps them: the
// decoders apply them before they allocate, and a program that examines a
// file before handing it to the decode export (the enhancer's completeness
// check) reads them from here, so that it refuses nothing the library would
// take and takes on nothing the library would refuse. Header only: such a
// program sees the library through its exported functions alone.
#ifndef ZIRIDA_IMAGEIO_DECODE_LIMITS_H
#define ZIRIDA_IMAGEIO_DECODE_LIMITS_H

#include <cstddef>  // jpeglib.h needs size_t and FILE declared first
#include <cstdio>
#include <ctime>

#include <jpeglib.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <initializer_list>
#include <string>

// Largest amount of memory one decode may hold at once: the record's pixel
// buffer and alpha plane, the decoder's own line and image buffers and the
// format library's work memory where it can be bounded. Declared sizes
// beyond it are refused before anything is allocated.
constexpr uint64_t kMaxImageBytes = uint64_t(1) << 30;

// Most scans a JPEG file may hold. Every scan of a progressive file passes
// over the whole image again; an encoder writes about ten, a crafted file
// thousands, each costing as much as a baseline decode. A file that shows
// more (JpegScanCount) is refused before decoding; the progress monitor
// below stops a decode that meets more all the same.
constexpr int kMaxJpegScans = 100;

// Most bytes the tiles or strips of a camera raw may read again through a
// stream another tile reads too: a writer gives every tile a stream of its
// own, while a crafted file points thousands of tiles at one stream that
// costs its decoder a pass over megabytes (bytes between segments or scans,
// header segments) before it yields its few pixels. Each sharing tile after
// the first counts the bytes from its stream's start to the end of the file.
constexpr uint64_t kMaxSharedStreamBytes = uint64_t(64) << 20;

// What a reader keeps for each tile or strip of a tiled or stripped image:
// its offset and its byte count, 64 bits each (libtiff's two arrays; the
// raw decoder's own list of tile starts takes half of it). Read before
// anything else of the image, such tables are bounded by the image they
// describe before they are read: a layout of tiles far smaller than any
// writer uses (one pixel each) makes them many times the image.
constexpr uint64_t kBlockTableBytes = 16;

// Tables up to this size pass whatever the image they describe (a small
// image in many strips).
constexpr uint64_t kFreeBlockTableBytes = uint64_t(1) << 20;

// Most work one source's decode may take, from the start of its decode to
// the developed image, in milliseconds of the processor time of the thread
// that decodes it: a legitimate file gets the same answer on an idle or a
// busy machine, and work other threads of the process do meanwhile (other
// decodes, enhancements) is not counted. A raw whose declared sizes all
// pass may still keep LibRaw busy for minutes (streams that decode far
// more than they store); LibRaw is cancelled at this bound. The work of
// LibRaw's parallel stages, on the team threads of the decoding thread,
// counts too.
constexpr int64_t kMaxRawDecodeMilliseconds = 60000;

// Processor time the calling thread has used so far.
inline std::chrono::nanoseconds ThreadCpuTime() {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return std::chrono::seconds(t.tv_sec) + std::chrono::nanoseconds(t.tv_nsec);
}

// When one source's decode must end: a point on the processor-time clock
// of the thread that decodes it (ThreadCpuTime), which is the thread that
// takes it. Zero: not set.
using WorkDeadline = std::chrono::nanoseconds;

// The deadline of a decode that starts now on the calling thread.
inline WorkDeadline WorkDeadlineFromNow(int64_t milliseconds = kMaxRawDecodeMilliseconds) {
    return ThreadCpuTime() + std::chrono::milliseconds(milliseconds);
}

// A deadline that never passes.
constexpr WorkDeadline kNoWorkDeadline = WorkDeadline::max();

// The deadline of one source's decode as a walk over the file reads it, on
// the thread that decodes it: the clock is read at the first step and every
// 1024th after it, so that no walk outlasts the bound by more than a moment
// however the file is laid out. Once passed, it stays passed.
class DeadlineClock {
  public:
    explicit DeadlineClock(WorkDeadline deadline) : deadline_(deadline) {}
    // Counts a step; whether the deadline has passed.
    bool Expired() {
        if (!expired_ && (steps_++ & 0x3FF) == 0 && ThreadCpuTime() > deadline_) expired_ = true;
        return expired_;
    }
    // Whether a step has seen it pass.
    bool Passed() const { return expired_; }

  private:
    WorkDeadline deadline_;
    uint64_t steps_ = 0;
    bool expired_ = false;
};

// Bytes per line of a pixel-interleaved line of `width` pixels with `channels`
// bytes each, rounded up to a multiple of 16; 0 when the line would not fit
// an int32 or the cap.
inline int64_t AlignedLineBytes(int64_t width, int channels) {
    if (width < 0) return 0;
    const int64_t bytes = (width * channels + 15) / 16 * 16;
    if (bytes > INT32_MAX || uint64_t(bytes) > kMaxImageBytes) return 0;
    return bytes;
}

// Bytes of a pixel-interleaved buffer of height lines of AlignedLineBytes;
// UINT64_MAX when a line would not fit.
inline uint64_t PixelBufferBytes(int64_t width, int64_t height, int channels) {
    if (width < 0 || height < 0) return UINT64_MAX;
    const int64_t line = AlignedLineBytes(width, channels);
    if (line == 0 && width > 0) return UINT64_MAX;
    return uint64_t(line) * uint64_t(height);
}

// Sum that stays at UINT64_MAX instead of wrapping.
inline uint64_t SaturatingSum(std::initializer_list<uint64_t> terms) {
    uint64_t sum = 0;
    for (uint64_t t : terms) sum = t > UINT64_MAX - sum ? UINT64_MAX : sum + t;
    return sum;
}

// The pixel buffer the JPEG decoder gives the record for the header just
// read. Needs jpeg_read_header and jpeg_calc_output_dimensions done.
inline uint64_t JpegPixelBytes(j_decompress_ptr cinfo) {
    return PixelBufferBytes(cinfo->output_width, cinfo->output_height,
                            cinfo->out_color_space == JCS_CMYK ? 4 : 3);
}

// What a JPEG decode holds at once, as counted against kMaxImageBytes: the
// record's pixel buffer and, for a file of several scans, libjpeg's
// whole-image coefficient buffer (saturating). Same preconditions.
inline uint64_t JpegDecodeBytes(j_decompress_ptr cinfo) {
    uint64_t coefficientBytes = 0;
    if (jpeg_has_multiple_scans(cinfo)) {
        for (int c = 0; c < cinfo->num_components; ++c) {
            const jpeg_component_info& comp = cinfo->comp_info[c];
            const uint64_t h = uint64_t(comp.h_samp_factor), v = uint64_t(comp.v_samp_factor);
            const uint64_t blocks = (uint64_t(comp.width_in_blocks) + h - 1) / h * h *
                                    ((uint64_t(comp.height_in_blocks) + v - 1) / v * v);
            coefficientBytes = SaturatingSum({coefficientBytes, blocks * sizeof(JBLOCK)});
        }
    }
    return SaturatingSum({JpegPixelBytes(cinfo), coefficientBytes});
}

// What a camera-raw decode holds at once, as counted against
// kMaxImageBytes (saturating): LibRaw's unpacked raw data of rawWidth x
// rawHeight pixels of rawPixelBytes each (2 for a colour-filter mosaic, up
// to 8 for files with several samples a pixel), its working image of four
// 16-bit samples for each of the width x height output pixels and the 8-bit
// RGB image it makes from that. The record's pixel buffer is allocated only
// after LibRaw has released its own data, and is smaller than the working
// image it replaces.
inline uint64_t RawDecodeBytes(uint64_t rawWidth, uint64_t rawHeight, uint64_t rawPixelBytes, uint64_t width,
                               uint64_t height) {
    const auto product = [](uint64_t a, uint64_t b) {
        return b != 0 && a > UINT64_MAX / b ? UINT64_MAX : a * b;
    };
    const uint64_t pixels = product(width, height);
    return SaturatingSum(
        {product(product(rawWidth, rawHeight), rawPixelBytes), product(pixels, 8), product(pixels, 3)});
}

// Whether the tables of an image stored in `blocks` tiles or strips would
// cost more memory than the `imageBytes` of samples they describe (an image
// beyond the decode's cap counted at the cap, which its decode is refused
// at anyway).
inline bool BlockTablesTooLarge(uint64_t blocks, uint64_t imageBytes) {
    const uint64_t tables = blocks > UINT64_MAX / kBlockTableBytes ? UINT64_MAX : blocks * kBlockTableBytes;
    return tables > std::max(std::min(imageBytes, kMaxImageBytes), kFreeBlockTableBytes);
}

// The reason of a refusal by BlockTablesTooLarge, sizes in MB rounded up.
inline std::string BlockTablesReason(uint64_t blocks, bool tiled, uint64_t imageBytes) {
    const auto mb = [](uint64_t bytes) {
        return std::to_string(bytes / (1 << 20) + (bytes % (1 << 20) != 0));
    };
    const uint64_t tables = blocks > UINT64_MAX / kBlockTableBytes ? UINT64_MAX : blocks * kBlockTableBytes;
    return "too large: the image's " + std::to_string(blocks) + (tiled ? " tiles" : " strips") +
           " need tables of " + mb(tables) + " MB, more than the " + mb(imageBytes) +
           " MB of image they describe";
}

// The unsigned number of `bytes` bytes (at most 8) at `at` of a TIFF held in
// memory, in the file's byte order; the caller keeps `at + bytes` within it.
inline uint64_t TiffNumberAt(const unsigned char* data, uint64_t at, uint64_t bytes, bool little) {
    uint64_t v = 0;
    for (uint64_t i = 0; i < bytes; ++i) v |= uint64_t(data[at + (little ? i : bytes - 1 - i)]) << (8 * i);
    return v;
}

// How the first image of a TIFF or BigTIFF held in memory is stored, as
// its first directory declares it, read without libtiff (which reads the
// whole offset and byte-count tables when it opens the file): its tiles or
// strips (for each plane; as many as the longest of those tables where one
// is longer) and the bytes of samples they describe. `known` is false when
// the header or that directory cannot be read (libtiff then fails too).
struct TiffFirstImageBlocks {
    bool known = false;
    bool tiled = false;
    uint64_t blocks = 0;
    uint64_t imageBytes = 0;
};

inline TiffFirstImageBlocks ReadTiffFirstImageBlocks(const unsigned char* data, uint64_t size) {
    TiffFirstImageBlocks layout;
    if (data == nullptr || size < 8 || (data[0] != 'I' && data[0] != 'M') || data[1] != data[0])
        return layout;
    const bool little = data[0] == 'I';
    const auto value = [&](uint64_t at, uint64_t bytes) { return TiffNumberAt(data, at, bytes, little); };
    const uint64_t version = value(2, 2);
    if (version != 42 && (version != 43 || size < 16)) return layout;
    const bool big = version == 43;
    const uint64_t offsetBytes = big ? 8 : 4, countBytes = big ? 8 : 2, entryBytes = big ? 20 : 12;
    const uint64_t at = value(offsetBytes, offsetBytes);
    if (at == 0 || at > size || size - at < countBytes) return layout;
    const uint64_t entries = std::min(value(at, countBytes), (size - at - countBytes) / entryBytes);
    uint64_t width = 0, height = 0, samples = 1, bits = 1, planar = 1, rowsPerStrip = UINT32_MAX;
    uint64_t tileWidth = 0, tileHeight = 0, longestTable = 0;
    for (uint64_t i = 0; i < entries && i < 65536; ++i) {
        const uint64_t entry = at + countBytes + i * entryBytes;
        const uint64_t tag = value(entry, 2), type = value(entry + 2, 2);
        const uint64_t count = value(entry + 4, offsetBytes);
        const uint64_t field = entry + 4 + offsetBytes;
        // The first value of a SHORT, LONG or LONG8 entry, where it lies
        // inside the entry or the file.
        const uint64_t typeBytes = type == 3 ? 2 : type == 4 ? 4 : type == 16 ? 8 : 0;
        uint64_t first = 0;
        if (typeBytes != 0 && count > 0) {
            uint64_t where = field;
            if (count > offsetBytes / typeBytes) where = value(field, offsetBytes);
            if (where <= size && size - where >= typeBytes) first = value(where, typeBytes);
        }
        switch (tag) {
            case 256:
                width = first;
                break;
            case 257:
                height = first;
                break;
            case 258:
                bits = std::max<uint64_t>(1, first);
                break;
            case 277:
                samples = std::max<uint64_t>(1, first);
                break;
            case 278:
                rowsPerStrip = first;
                break;
            case 284:
                planar = first;
                break;
            case 322:
                tileWidth = first;
                break;
            case 323:
                tileHeight = first;
                break;
            case 273:
            case 279:
            case 324:
            case 325:
                longestTable = std::max(longestTable, count);
                break;
            default:
                break;
        }
    }
    const auto times = [](uint64_t a, uint64_t b) {
        return b != 0 && a > UINT64_MAX / b ? UINT64_MAX : a * b;
    };
    const auto across = [](uint64_t whole, uint64_t part) {
        return part == 0 ? 0 : whole / part + (whole % part != 0);
    };
    layout.known = true;
    layout.tiled = tileWidth != 0 && tileHeight != 0;
    const uint64_t perPlane = layout.tiled
                                  ? times(across(width, tileWidth), across(height, tileHeight))
                                  : across(height, std::max<uint64_t>(1, std::min(rowsPerStrip, height)));
    layout.blocks = std::max(times(perPlane, planar == 2 ? samples : 1), longestTable);
    layout.imageBytes = times(times(times(width, height), samples), bits) / 8;
    return layout;
}

// Scans of a JPEG file held in memory, counted without decoding: the marker
// segments are walked by their lengths and the entropy-coded data after each
// start-of-scan is skipped up to the next marker (stuffed zeros and restart
// markers belong to the data). Bytes between segments are skipped as libjpeg
// skips them. Stops counting at limit + 1.
inline int JpegScanCount(const unsigned char* data, size_t size, int limit) {
    const auto inData = [](unsigned char second) {
        return second == 0x00 || (second >= 0xD0 && second <= 0xD7);
    };
    int scans = 0;
    size_t at = 2;
    while (at + 1 < size && scans <= limit) {
        if (data[at] != 0xFF || data[at + 1] == 0xFF) {
            ++at;
            continue;
        }
        const unsigned char marker = data[at + 1];
        if (marker == 0xD9) break;
        if (marker == 0x01 || inData(marker)) {
            at += 2;
            continue;
        }
        if (at + 3 >= size) break;
        const size_t length = size_t(data[at + 2]) << 8 | data[at + 3];
        if (length < 2) break;
        at += 2 + length;
        if (marker != 0xDA) continue;
        ++scans;
        while (at + 1 < size && !(data[at] == 0xFF && !inData(data[at + 1]))) ++at;
    }
    return scans;
}

// libjpeg progress monitor that ends a decode through the error manager's
// exit once the file starts a scan beyond kMaxJpegScans; `exceeded` tells
// the exit's jump target why. Install with cinfo->progress = &limit.pub
// after ResetJpegScanLimit.
struct JpegScanLimit {
    jpeg_progress_mgr pub;
    bool exceeded;
};

inline void JpegScanLimitMonitor(j_common_ptr cinfo) {
    if (!cinfo->is_decompressor) return;
    if (reinterpret_cast<j_decompress_ptr>(cinfo)->input_scan_number <= kMaxJpegScans) return;
    reinterpret_cast<JpegScanLimit*>(cinfo->progress)->exceeded = true;
    (*cinfo->err->error_exit)(cinfo);
}

inline void ResetJpegScanLimit(JpegScanLimit& limit) {
    limit.pub = jpeg_progress_mgr{};
    limit.pub.progress_monitor = JpegScanLimitMonitor;
    limit.exceeded = false;
}

#endif
