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

#include <jpeglib.h>

#include <chrono>
#include <cstdint>
#include <initializer_list>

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

// Longest a camera-raw decode may take, from opening the data to the
// developed image, in milliseconds of the monotonic clock. A raw whose
// declared sizes all pass may still keep LibRaw busy for minutes (streams
// that decode far more than they store); LibRaw is cancelled at this bound.
constexpr int64_t kMaxRawDecodeMilliseconds = 60000;

// The deadline of one source's decode as a walk over the file reads it:
// the clock is read at the first step and every 1024th after it, so that
// no walk outlasts the bound by more than a moment however the file is
// laid out. Once passed, it stays passed.
class DeadlineClock {
  public:
    explicit DeadlineClock(std::chrono::steady_clock::time_point deadline) : deadline_(deadline) {}
    // Counts a step; whether the deadline has passed.
    bool Expired() {
        if (!expired_ && (steps_++ & 0x3FF) == 0 && std::chrono::steady_clock::now() > deadline_)
            expired_ = true;
        return expired_;
    }
    // Whether a step has seen it pass.
    bool Passed() const { return expired_; }

  private:
    std::chrono::steady_clock::time_point deadline_;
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
