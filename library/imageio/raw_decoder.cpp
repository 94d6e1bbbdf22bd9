#include "imageio/raw_decoder.h"

#include <libraw/libraw.h>
#include <omp.h>
#include <pthread.h>
#include <time.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <climits>
#include <cmath>
#include <condition_variable>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "imageio/decode_limits.h"
#include "imageio/raw_directories.h"

namespace {

constexpr int32_t kRawOpenFailed = -19;
constexpr int32_t kRawFailed = -20;

// LibRaw reads its time stamps in local time; the process runs its raw
// decodes in UTC. Set once, before the first raw decode.
void UseUtcOnce() {
    static const bool done = [] {
        setenv("TZ", "UTC", 1);
        tzset();
        return true;
    }();
    (void)done;
}

// Truncates toward zero into 16 bits; absent (-32768) when out of range.
int16_t TruncateToShort(float v) {
    if (!std::isfinite(v) || v <= -2147483648.0f || v >= 2147483647.0f) return -32768;
    return static_cast<int16_t>(static_cast<int32_t>(v));
}

struct ImageDeleter {
    void operator()(libraw_processed_image_t* image) const { LibRaw::dcraw_clear_mem(image); }
};

// The processor time of the work done for one raw: the decoding thread's
// own and that of the team threads LibRaw's parallel stages (demosaicing
// among them) run on. The OpenMP runtime keeps one pool of team threads
// for each thread that starts parallel regions and takes the same ones for
// every region of the same size, LibRaw's among them; a region of that
// size run first names them. Read on the decoding thread's clock: the
// team's time since this was made is added to the decoding thread's own.
// Used by the decoding thread and its watcher alike.
class DecodeWork {
  public:
    DecodeWork() {
        decoding_ = ClockOf(pthread_self());
        const int threads = omp_in_parallel() ? 1 : std::max(omp_get_max_threads(), 1);
        std::vector<clockid_t> team(size_t(threads), decoding_);
        std::vector<char> named(team.size(), 0);
#pragma omp parallel num_threads(threads)
        {
            const size_t i = size_t(omp_get_thread_num());
            if (i > 0 && i < team.size() && pthread_getcpuclockid(pthread_self(), &team[i]) == 0)
                named[i] = 1;
        }
        for (size_t i = 1; i < team.size(); ++i)
            if (named[i] != 0) team_.push_back(Member{team[i], Read(team[i]).count()});
        latest_.reset(new std::atomic<int64_t>[team_.size()]);
        for (size_t i = 0; i < team_.size(); ++i) latest_[i] = team_[i].start;
    }
    DecodeWork(const DecodeWork&) = delete;
    DecodeWork& operator=(const DecodeWork&) = delete;

    // The threads whose work is counted.
    int Threads() const { return int(team_.size()) + 1; }

    // The work so far, on the decoding thread's clock. A team thread the
    // runtime has ended keeps what it was last seen to have done.
    WorkDeadline Used() const {
        std::chrono::nanoseconds used = Read(decoding_);
        for (size_t i = 0; i < team_.size(); ++i) {
            const int64_t now = Read(team_[i].clock).count();
            int64_t seen = latest_[i].load();
            while (now > seen && !latest_[i].compare_exchange_weak(seen, now)) {
            }
            used += std::chrono::nanoseconds(std::max(seen, now) - team_[i].start);
        }
        return used;
    }

  private:
    struct Member {
        clockid_t clock;
        int64_t start;
    };

    static clockid_t ClockOf(pthread_t thread) {
        clockid_t clock = CLOCK_THREAD_CPUTIME_ID;
        if (pthread_getcpuclockid(thread, &clock) != 0) clock = CLOCK_THREAD_CPUTIME_ID;
        return clock;
    }
    // 0 for a clock that can no longer be read.
    static std::chrono::nanoseconds Read(clockid_t clock) {
        timespec t{};
        if (clock_gettime(clock, &t) != 0) return std::chrono::nanoseconds(0);
        return std::chrono::seconds(t.tv_sec) + std::chrono::nanoseconds(t.tv_nsec);
    }

    clockid_t decoding_;
    std::vector<Member> team_;
    std::unique_ptr<std::atomic<int64_t>[]> latest_;
};

// The file in memory as LibRaw reads it, ending the decode once its time
// bound has passed: LibRaw checks its own cancel flag only between stages
// and some of its decoders loop long inside one, but every one of them
// reads. The work done (DecodeWork) is read every few thousand reads.
class DeadlineStream : public LibRaw_buffer_datastream {
  public:
    DeadlineStream(const unsigned char* data, uint64_t size, WorkDeadline deadline, const DecodeWork& work)
        : LibRaw_buffer_datastream(const_cast<unsigned char*>(data), size_t(size)),
          deadline_(deadline),
          work_(work) {}

    int read(void* buffer, size_t size, size_t count) override {
        Tick();
        return LibRaw_buffer_datastream::read(buffer, size, count);
    }
    int seek(INT64 offset, int whence) override {
        Tick();
        return LibRaw_buffer_datastream::seek(offset, whence);
    }
    int get_char() override {
        Tick();
        return LibRaw_buffer_datastream::get_char();
    }

    WorkDeadline Deadline() const { return deadline_; }

    // Whether the bound has passed (read now, on the decoding thread).
    bool Expired() {
        if (!expired_ && work_.Used() > deadline_) expired_ = true;
        return expired_;
    }

  private:
    void Tick() {
        if ((++reads_ & 0xFFF) == 0 && Expired()) throw LIBRAW_EXCEPTION_CANCELLED_BY_CALLBACK;
    }

    WorkDeadline deadline_;
    const DecodeWork& work_;
    uint64_t reads_ = 0;
    bool expired_ = false;
};

// Sets LibRaw's cancel flag once the time bound has passed, from a thread of
// its own that reads the work done for the raw (DecodeWork): a stream whose
// entropy data ends in a marker is decoded from zero bits without another
// read, so no read sees the bound pass, but LibRaw's loaders test the flag
// on every line. No single thread's processor time advances faster than
// the wall clock, so the watcher sleeps for what is left of the bound
// divided among the threads doing the work, and reads it again. Ends
// (joined) before the LibRaw it watches is destroyed.
class CancelAtDeadline {
  public:
    CancelAtDeadline(LibRaw& raw, WorkDeadline deadline, const DecodeWork& work, int threads)
        : thread_([this, &raw, deadline, &work, threads] {
              std::unique_lock<std::mutex> lock(mutex_);
              for (;;) {
                  const WorkDeadline used = work.Used();
                  if (used >= deadline) {
                      raw.setCancelFlag();
                      return;
                  }
                  const auto left = std::max<std::chrono::nanoseconds>(
                      (deadline - used) / std::max(threads, 1), std::chrono::milliseconds(10));
                  if (woken_.wait_for(lock, left, [this] { return done_; })) return;
              }
          }) {}
    ~CancelAtDeadline() {
        {
            std::lock_guard<std::mutex> lock(mutex_);
            done_ = true;
        }
        woken_.notify_one();
        thread_.join();
    }
    CancelAtDeadline(const CancelAtDeadline&) = delete;
    CancelAtDeadline& operator=(const CancelAtDeadline&) = delete;

  private:
    std::mutex mutex_;
    std::condition_variable woken_;
    bool done_ = false;
    std::thread thread_;  // last: started once the members it uses exist
};

// LibRaw's progress callback: a non-zero answer cancels the decode at the
// next stage.
int CancelPastDeadline(void* stream, enum LibRaw_progress, int, int) {
    return static_cast<DeadlineStream*>(stream)->Expired() ? 1 : 0;
}

// What the frame header of a JPEG stream inside a raw declares.
struct JpegFrame {
    uint64_t width = 0, height = 0, components = 0;
    bool lossless = false;
    // Decoded through a whole-image coefficient buffer (progressive, or a
    // first scan without every component).
    bool wholeImage = false;
    uint64_t coefficientBytes = 0;
};

uint32_t BigEndian16(const unsigned char* p) { return uint32_t(p[0]) << 8 | p[1]; }

// Reads the frame header (SOFn) of the JPEG stream at data[0, size) and the
// first scan header after it, passing over stray bytes between segments as
// libjpeg does. False when the stream does not begin with a JPEG signature
// or ends before the start of its first scan: libjpeg fails on it, and
// LibRaw's decode of it then leaks its decoder.
bool ReadJpegFrame(const unsigned char* data, uint64_t size, JpegFrame& frame) {
    if (size < 4 || data[0] != 0xFF || data[1] != 0xD8) return false;
    bool found = false, scanned = false;
    uint32_t hMax = 1, vMax = 1;
    uint32_t sampling[256][2] = {};
    uint64_t at = 2;
    while (at + 4 <= size) {
        // Stray bytes between segments, which libjpeg passes over.
        if (data[at] != 0xFF) {
            ++at;
            continue;
        }
        const unsigned char marker = data[at + 1];
        if (marker == 0xFF) {
            ++at;
            continue;
        }
        if (marker == 0x01 || (marker >= 0xD0 && marker <= 0xD7)) {
            at += 2;
            continue;
        }
        if (marker == 0xD9) return false;
        const uint64_t length = BigEndian16(data + at + 2);
        if (length < 2 || at + 2 + length > size) return false;
        const unsigned char* segment = data + at + 4;
        const bool sof =
            marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 && marker != 0xCC;
        if (sof && !found && length >= 8) {
            found = true;
            frame.height = BigEndian16(segment + 1);
            frame.width = BigEndian16(segment + 3);
            frame.components = segment[5];
            frame.lossless = (marker & 3) == 3;
            frame.wholeImage = (marker & 3) == 2;
            for (uint64_t c = 0; c < frame.components && 6 + 3 * c + 2 < length - 2; ++c) {
                const uint32_t h = std::max<uint32_t>(1, segment[6 + 3 * c + 1] >> 4);
                const uint32_t v = std::max<uint32_t>(1, segment[6 + 3 * c + 1] & 15);
                sampling[c & 255][0] = h;
                sampling[c & 255][1] = v;
                hMax = std::max(hMax, h);
                vMax = std::max(vMax, v);
            }
        }
        if (marker == 0xDA) {
            if (!found) return false;
            if (length >= 3 && segment[0] < frame.components) frame.wholeImage = true;
            scanned = true;
            break;
        }
        at += 2 + length;
    }
    if (!found || !scanned) return false;
    if (!frame.lossless && frame.wholeImage) {
        for (uint64_t c = 0; c < frame.components && c < 256; ++c) {
            const uint64_t h = sampling[c][0] ? sampling[c][0] : 1, v = sampling[c][1] ? sampling[c][1] : 1;
            const uint64_t across = ((frame.width * h + hMax - 1) / hMax + 7) / 8;
            const uint64_t down = ((frame.height * v + vMax - 1) / vMax + 7) / 8;
            frame.coefficientBytes += (across + h - 1) / h * h * ((down + v - 1) / v * v) * 128;
        }
    }
    return true;
}

// The time bound's message and reason.
int32_t TimedOut(CAE_LoadRAW& codec) {
    codec.SetMessage("Cannot unpack filestream: cancelled after %lld ms of processor time\n",
                     static_cast<long long>(kMaxRawDecodeMilliseconds));
    codec.SetLimitReason("too slow: the raw takes more than " +
                         std::to_string(kMaxRawDecodeMilliseconds / 1000) +
                         " s of processor time to decode, over the time limit");
    return kRawFailed;
}

// The bytes from `at` up to the next 0xFF in data[0, end), passed over in
// pieces of a megabyte between which the clock is read; `end` when there
// is none.
uint64_t NextFF(const unsigned char* data, uint64_t at, uint64_t end, DeadlineClock& clock) {
    constexpr uint64_t kPiece = uint64_t(1) << 20;
    while (at < end && !clock.Expired()) {
        const uint64_t piece = std::min(kPiece, end - at);
        const void* found = std::memchr(data + at, 0xFF, size_t(piece));
        if (found != nullptr) return uint64_t(static_cast<const unsigned char*>(found) - data);
        at += piece;
    }
    return end;
}

// Whether the byte after a 0xFF inside entropy-coded data keeps the data
// going (a stuffed zero or a restart marker).
bool InEntropyData(unsigned char second) { return second == 0x00 || (second >= 0xD0 && second <= 0xD7); }

// The end of the entropy-coded data that starts at `at`: the 0xFF of the
// next marker that ends it, or `end`.
uint64_t EntropyEnd(const unsigned char* data, uint64_t at, uint64_t end, DeadlineClock& clock) {
    for (;;) {
        at = NextFF(data, at, end, clock);
        if (at + 1 >= end || clock.Expired()) return end;
        if (!InEntropyData(data[at + 1])) return at;
        at += 2;
    }
}

// How far a lossy stream at data[0, end) is read, as libjpeg reads it
// through to its end-of-image marker: its segments by their lengths, the
// entropy-coded data of every scan and the stray bytes between segments,
// which libjpeg passes over one by one (`end` when it runs to there or on
// past it);
// `scans` gets its start-of-scan markers, counted to kMaxJpegScans + 1, and
// `ended` whether it reached its end-of-image marker.
uint64_t LossyStreamSpan(const unsigned char* data, uint64_t end, int& scans, bool& ended,
                         DeadlineClock& clock) {
    scans = 0;
    ended = false;
    uint64_t at = 2;
    while (at + 1 < end && !clock.Expired()) {
        if (data[at] != 0xFF) {
            at = NextFF(data, at, end, clock);
            continue;
        }
        const unsigned char marker = data[at + 1];
        if (marker == 0xFF) {
            ++at;
            continue;
        }
        if (marker == 0xD9) {
            ended = true;
            return at + 2;
        }
        if (marker == 0x01 || InEntropyData(marker)) {
            at += 2;
            continue;
        }
        if (at + 3 >= end) break;
        const uint64_t length = BigEndian16(data + at + 2);
        if (length < 2) return at;
        at += 2 + length;
        if (marker != 0xDA) continue;
        if (scans <= kMaxJpegScans) ++scans;
        at = EntropyEnd(data, at, end, clock);
    }
    // The stream goes on past what is measured: all of that is read.
    return end;
}

// Reads the frame a lossless stream at data[0, size) declares as LibRaw's
// lossless loader reads it: the second byte must be 0xD8; then up to 1025
// segments of a 16-bit marker above 0xFF00 and a 16-bit length (a marker
// without length, such as an end-of-image, is read as one with a length
// all the same) until the start of scan, each SOF0, SOF1 or SOF3 replacing
// what an earlier one declared (a SOF3 whose first component is sampled at
// more than 1 x 1 adds up to 3 samples a pixel, kept for later frames).
// False when LibRaw would decode nothing: the stream ends, or breaks this
// form, before its start of scan. A frame segment too short to hold its
// sizes is read as declaring the most LibRaw accepts. `read` gets how far
// the loader reads: to the end of the start-of-scan segment, then through
// the entropy-coded data to the marker that ends it; where it stops
// otherwise; `size` when the stream goes on past data[0, size).
bool ReadLosslessFrame(const unsigned char* data, uint64_t size, JpegFrame& frame, uint64_t& read,
                       DeadlineClock& clock) {
    read = std::min<uint64_t>(size, 2);
    if (size < 2 || data[1] != 0xD8) return false;
    uint64_t at = 2;
    uint32_t sraw = 0;
    bool found = false;
    for (int segments = 0; segments <= 1024; ++segments) {
        read = std::min(at, size);
        // The stream goes on past what is measured: all of that is read.
        if (at + 4 > size) {
            read = size;
            return false;
        }
        const uint32_t tag = BigEndian16(data + at);
        const uint32_t length = uint16_t(BigEndian16(data + at + 2) - 2);
        if (tag <= 0xFF00) return false;
        const unsigned char* segment = data + at + 4;
        at += 4 + length;
        if (tag == 0xFFDA) {
            if (at >= size) {
                read = size;
            } else {
                const uint64_t end = EntropyEnd(data, at, size, clock);
                read = std::min(size, end + 2);
            }
            return found;
        }
        if (at > size) {
            read = size;
            return false;
        }
        if (tag != 0xFFC0 && tag != 0xFFC1 && tag != 0xFFC3) continue;
        found = true;
        frame.lossless = true;
        if (length < 8) {
            frame.width = frame.height = 65535;
            frame.components = 6;
            continue;
        }
        if (tag == 0xFFC3) sraw = ((uint32_t(segment[7] >> 4) * (segment[7] & 15)) - 1) & 3;
        frame.height = BigEndian16(segment + 1);
        frame.width = BigEndian16(segment + 3);
        frame.components = segment[5] + sraw;
    }
    read = std::min(at, size);
    return false;
}

// Saturating product.
uint64_t Times(uint64_t a, uint64_t b) { return b != 0 && a > UINT64_MAX / b ? UINT64_MAX : a * b; }

// The streams inside a tiled or stripped DNG, read before LibRaw decodes
// any. Tiles far smaller than any writer uses, whose list of starts would
// cost more than the raw (BlockTablesTooLarge), are refused before the
// table is read. The offset of every tile or strip (in the order LibRaw's
// loader reads them) is followed to the JPEG stream there, whose frame header, as
// the decoder of that stream reads it (LibRaw's own for a lossless stream,
// libjpeg for a lossy one), may declare no more than its tile holds: a
// lossless stream no more samples, a lossy one no more columns or lines,
// and no more than kMaxJpegScans scans; a tile reaching past the raw's
// edges holds its declared size, and all tiles together no more than the
// decode's cap. LibRaw's work is then bounded by
// the raw's declared size, which has passed the cap. What the tiles read
// is bounded too: each tile's stream is measured from where the tile
// starts to where its decoder stops reading (a tile that starts where
// another does, or inside another's stream, reads those bytes again), and
// all tiles together may read no more than the file's own size and
// kMaxSharedStreamBytes: a writer gives every tile a stream of its own. The
// measuring stops at that budget, so its own work is bounded by it: a
// stream that goes on past its share of what is left counts as reading
// all of that share and more, never as a stream LibRaw cannot start. The
// working memory of the largest stream is reserved against the decode's
// cap, as LibRaw holds one stream at a time. 0, -8 with the reason, -20
// for a lossy stream without its frame and scan headers or its end, or one
// beyond the file (LibRaw's libjpeg decode of it fails, leaking its
// decoder, or warns on the standard error) or, past the deadline, -20 with
// the time bound's reason.
int32_t CheckDngStreams(CAE_LoadRAW& codec, DirectoryLibRaw& raw, const unsigned char* data, uint64_t size,
                        WorkDeadline deadline) {
    libraw_decoder_info_t decoder{};
    if (raw.get_decoder_info(&decoder) != LIBRAW_SUCCESS || decoder.decoder_name == nullptr) return 0;
    const std::string name = decoder.decoder_name;
    const bool lossy = name == "lossy_dng_load_raw()";
    if (!lossy && name != "lossless_dng_load_raw()") return 0;
    const unpacker_data_t& unpacker = raw.get_internal_data_pointer()->unpacker_data;
    const libraw_image_sizes_t& sizes = raw.imgdata.sizes;
    const uint64_t rawWidth = sizes.raw_width, rawHeight = sizes.raw_height;
    if (rawWidth == 0 || rawHeight == 0) return 0;
    const bool tiled = unpacker.tile_length < unsigned(INT_MAX);
    // LibRaw's steps over the raw: a tile, or the whole raw in one stream.
    const uint64_t stepWidth = tiled ? std::max(1u, unpacker.tile_width) : rawWidth;
    const uint64_t stepHeight = tiled ? std::max(1u, unpacker.tile_length) : rawHeight;
    const uint64_t samplesPerPixel = std::max(1u, unpacker.tiff_samples);
    const uint64_t across = (rawWidth + stepWidth - 1) / stepWidth;
    const uint64_t down = (rawHeight + stepHeight - 1) / stepHeight;
    const uint64_t count = across * down;
    // Tiles far smaller than any writer uses: the list of their starts
    // would cost more than the raw they describe.
    const uint64_t rawBytes = Times(Times(rawWidth, rawHeight), samplesPerPixel * 2);
    if (tiled && BlockTablesTooLarge(count, rawBytes)) {
        codec.SetMessage("AllocateMemory error. %llu tiles of %llu x %llu.",
                         static_cast<unsigned long long>(count), static_cast<unsigned long long>(stepWidth),
                         static_cast<unsigned long long>(stepHeight));
        codec.SetLimitReason(BlockTablesReason(count, true, rawBytes));
        return -8;
    }
    // What one stream may hold: its tile as the raw's own directory
    // declares it (DeclaredRawTile, LibRaw's step where that cannot be
    // known), which may reach past the raw's right and bottom edges;
    // LibRaw decodes the whole of it. The tiles together may hold no more
    // than a raw the decode's cap admits. The directory walk counts
    // against the decode's deadline.
    uint64_t tileWidth = stepWidth, tileHeight = stepHeight;
    uint64_t declaredWidth = 0, declaredHeight = 0;
    DeadlineClock clock(deadline);
    if (unpacker.data_offset >= 0)
        DeclaredRawTile(raw, data, size, unpacker.data_offset, clock, declaredWidth, declaredHeight);
    if (clock.Passed()) return TimedOut(codec);
    if (declaredWidth != 0) {
        tileWidth = std::max(tileWidth, declaredWidth);
        tileHeight = std::max(tileHeight, declaredHeight);
        const uint64_t gridBytes =
            Times(Times(Times(across, tileWidth), Times(down, tileHeight)), samplesPerPixel * 2);
        if (gridBytes > kMaxImageBytes) {
            codec.SetMessage("AllocateMemory error. Tiles of %llu x %llu.",
                             static_cast<unsigned long long>(tileWidth),
                             static_cast<unsigned long long>(tileHeight));
            codec.SetLimitReason("too large: the raw's tiles of " + std::to_string(tileWidth) + " x " +
                                 std::to_string(tileHeight) + " cover " + std::to_string(across * tileWidth) +
                                 " x " + std::to_string(down * tileHeight) + ", over the " +
                                 std::to_string(kMaxImageBytes >> 30) + " GB limit");
            return -8;
        }
    }
    const uint64_t tileSamples = tileWidth * tileHeight * samplesPerPixel;
    // What a refusal names as the bound: LibRaw's tile or the one the raw's
    // directory declares; without either the whole raw, read as one
    // stream; where a declared tile is smaller than the raw one way, both.
    const auto sides = [](uint64_t w, uint64_t h) { return std::to_string(w) + " x " + std::to_string(h); };
    const bool declaredBound = declaredWidth == tileWidth && declaredHeight == tileHeight;
    const std::string bound = tiled || declaredBound ? "its tile of " + sides(tileWidth, tileHeight)
                              : declaredWidth == 0
                                  ? "the raw's " + sides(rawWidth, rawHeight)
                                  : sides(tileWidth, tileHeight) + " (its tile of " +
                                        sides(declaredWidth, declaredHeight) + " over the raw's " +
                                        sides(rawWidth, rawHeight) + ")";
    const bool little = unpacker.order == 0x4949;
    const auto value32 = [&](uint64_t at) {
        uint32_t v = 0;
        for (int i = 0; i < 4; ++i) v |= uint32_t(data[at + uint64_t(little ? i : 3 - i)]) << (8 * i);
        return v;
    };
    std::vector<uint64_t> starts;
    const int64_t first = unpacker.data_offset;
    if (first < 0) return 0;
    if (tiled) {
        starts.reserve(size_t(std::min<uint64_t>(count, (size - std::min<uint64_t>(size, first)) / 4)));
        // The table ends inside the file: LibRaw stops at the first
        // lossless stream it cannot start.
        for (uint64_t i = 0; i < count && uint64_t(first) + 4 * i + 4 <= size; ++i)
            starts.push_back(value32(uint64_t(first) + 4 * i));
        // A lossy tile whose offset lies beyond the file is read from
        // wherever LibRaw's read of it leaves the offset; libjpeg fails on
        // that (and leaks its decoder).
        if (lossy && starts.size() < count) {
            codec.SetMessage("Cannot unpack filestream: the tile offsets end beyond the file\n");
            return kRawFailed;
        }
    } else {
        starts.push_back(uint64_t(first));
    }
    std::sort(starts.begin(), starts.end());
    const uint64_t tileReads = starts.size();
    // What all tiles may read: the file once, and kMaxSharedStreamBytes again.
    const uint64_t budget = SaturatingSum({size, kMaxSharedStreamBytes});
    uint64_t readBytes = 0;
    uint64_t mostWork = 0;
    for (size_t next = 0; next < starts.size();) {
        // The tiles that start here, measured once and counted each.
        const uint64_t start = starts[next];
        size_t same = next + 1;
        while (same < starts.size() && starts[same] == start) ++same;
        const uint64_t tiles = same - next;
        next = same;
        if (clock.Expired()) return TimedOut(codec);
        if (start >= size) {
            // LibRaw reads a lossy stream there from wherever its seek
            // ends; libjpeg fails on it (and leaks its decoder).
            if (!lossy) continue;
            codec.SetMessage("Cannot unpack filestream: a lossy tile beyond the end of the file\n");
            return kRawFailed;
        }
        // Each of these tiles may read its share of what is left of the
        // budget; the stream is measured one byte beyond that at most.
        const uint64_t share = (budget - readBytes) / tiles;
        const uint64_t measured = std::min(size - start, SaturatingSum({share, 1}));
        JpegFrame frame;
        bool framed = false;
        int scans = 0;
        uint64_t read = 0;
        if (lossy) {
            bool ended = false;
            read = LossyStreamSpan(data + start, measured, scans, ended, clock);
            // A lossy stream the file ends inside makes libjpeg warn on
            // the standard error (through LibRaw's error manager) and make
            // up the rest; a writer ends each with its end-of-image marker.
            framed = ReadJpegFrame(data + start, read, frame) && (ended || measured < size - start);
        } else {
            framed = ReadLosslessFrame(data + start, measured, frame, read, clock);
        }
        if (clock.Expired()) return TimedOut(codec);
        readBytes = SaturatingSum({readBytes, Times(read, tiles)});
        if (readBytes > budget) {
            codec.SetMessage("Cannot unpack filestream: %llu tiles read more than %llu bytes\n",
                             static_cast<unsigned long long>(tileReads),
                             static_cast<unsigned long long>(budget));
            codec.SetLimitReason("too large: the raw's " + std::to_string(tileReads) +
                                 (tileReads == 1 ? " tile reads its stream" : " tiles read their streams") +
                                 " again for more than " + std::to_string(kMaxSharedStreamBytes >> 20) +
                                 " MB beyond the file's own " + std::to_string((size + (1 << 20) - 1) >> 20) +
                                 " MB, over the limit");
            return -8;
        }
        if (!framed) {
            if (!lossy) continue;
            codec.SetMessage("Cannot unpack filestream: a lossy tile without its JPEG headers or end\n");
            return kRawFailed;
        }
        uint64_t work = 0, declared = 0;
        bool beyondTile = false;
        if (lossy) {
            beyondTile = frame.width > tileWidth || frame.height > tileHeight;
            work = SaturatingSum({frame.coefficientBytes, frame.width * 3 * 2});
            declared = SaturatingSum(
                {PixelBufferBytes(int64_t(frame.width), int64_t(frame.height), 3), frame.coefficientBytes});
            if (!beyondTile && scans > kMaxJpegScans) {
                codec.SetMessage("Cannot unpack filestream: a lossy tile of more than %d scans\n",
                                 kMaxJpegScans);
                codec.SetLimitReason("too large: a tile inside the raw holds more than " +
                                     std::to_string(kMaxJpegScans) + " scans, over the limit");
                return -8;
            }
        } else {
            const uint64_t samples = frame.width * frame.height * frame.components;
            beyondTile = samples > tileSamples;
            // LibRaw's two lines of the stream.
            work = frame.width * frame.components * 4;
            declared = samples * 2;
        }
        if (beyondTile) {
            codec.SetMessage(
                "AllocateMemory error. A stream of %llu x %llu where %llu x %llu may be decoded.",
                static_cast<unsigned long long>(frame.width), static_cast<unsigned long long>(frame.height),
                static_cast<unsigned long long>(tileWidth), static_cast<unsigned long long>(tileHeight));
            if (declared > kMaxImageBytes)
                codec.SetOverCapReason(int64_t(frame.width), int64_t(frame.height), declared);
            else {
                // Samples a pixel are named where they make the difference.
                const uint64_t tileComponents = std::max(1u, unpacker.tiff_samples);
                const bool moreComponents = !lossy && frame.components > tileComponents;
                const auto of = [&](uint64_t components) {
                    return moreComponents ? " of " + std::to_string(components) +
                                                (components == 1 ? " sample" : " samples") + " a pixel"
                                          : "";
                };
                codec.SetLimitReason("too large: a stream inside the raw declares " +
                                     std::to_string(frame.width) + " x " + std::to_string(frame.height) +
                                     of(frame.components) + ", more than " + bound + of(tileComponents));
            }
            return -8;
        }
        mostWork = std::max(mostWork, work);
    }
    return codec.ReserveDecodeBytes(mostWork);
}

int32_t Develop(CAE_LoadRAW& codec, DirectoryLibRaw& raw, DeadlineStream& stream, const unsigned char* data,
                uint64_t size, AV_Image& img) {
    raw.set_progress_handler(CancelPastDeadline, &stream);
    int rc = raw.open_datastream(&stream);
    if (rc == LIBRAW_CANCELLED_BY_CALLBACK) return TimedOut(codec);
    if (rc != LIBRAW_SUCCESS) {
        codec.SetMessage("Cannot open filestream: %s\n", libraw_strerror(rc));
        return kRawOpenFailed;
    }
    // The sizes the file declares decide before anything is unpacked: a
    // few kilobytes can claim a raw of billions of pixels, all read from
    // one shared tile.
    const libraw_image_sizes_t& sizes = raw.imgdata.sizes;
    codec.m_declaredWidth = sizes.width;
    codec.m_declaredHeight = sizes.height;
    const libraw_iparams_t& layout = raw.imgdata.idata;
    const uint64_t rawPixelBytes = layout.filters != 0 || layout.colors == 1 ? 2 : 8;
    const int32_t reserved = codec.ReserveDecodeBytes(
        RawDecodeBytes(sizes.raw_width, sizes.raw_height, rawPixelBytes, sizes.width, sizes.height));
    if (reserved != 0) return reserved;
    // The streams inside the raw declare their own sizes.
    const int32_t streams = CheckDngStreams(codec, raw, data, size, stream.Deadline());
    if (streams != 0) return streams;
    rc = raw.unpack();
    if (rc == LIBRAW_CANCELLED_BY_CALLBACK) return TimedOut(codec);
    if (rc == LIBRAW_TOO_BIG)
        codec.SetLimitReason("too large: " + std::to_string(sizes.width) + " x " +
                             std::to_string(sizes.height) + " needs more than the " +
                             std::to_string(kMaxImageBytes >> 30) + " GB limit to decode");
    if (rc != LIBRAW_SUCCESS) {
        codec.SetMessage("Cannot unpack filestream: %s\n", libraw_strerror(rc));
        return kRawFailed;
    }
    raw.imgdata.params.use_camera_wb = 1;
    rc = raw.dcraw_process();
    if (rc == LIBRAW_CANCELLED_BY_CALLBACK) return TimedOut(codec);
    if (rc != LIBRAW_SUCCESS) {
        codec.SetMessage("Cannot do postpocessing on filestream: %s\n", libraw_strerror(rc));
        if (rc < -100000) return kRawFailed;
    }
    int error = 0;
    std::unique_ptr<libraw_processed_image_t, ImageDeleter> image(raw.dcraw_make_mem_image(&error));
    if (!image || image->type != LIBRAW_IMAGE_BITMAP || image->colors != 3 || image->bits != 8) {
        if (error == 0) error = LIBRAW_UNSPECIFIED_ERROR;
        codec.SetMessage("Cannot unpack filestream to memory buffer: %s\n", libraw_strerror(error));
        return error;
    }
    const int32_t width = image->width, height = image->height;
    // The facts are kept before LibRaw releases its data, which makes room
    // for the record's pixel buffer.
    const libraw_imgother_t other = raw.imgdata.other;
    const float flashUsed = raw.imgdata.color.flash_used;
    raw.recycle();
    const int32_t result = AllocateMemory(codec, img, width, height, AV_PixelInt, AV_RGB, false);
    if (result != 0) return result;
    const int64_t bytesPerLine = img.BytesPerLine;

    AV_ImageInfo& info = img.Info;
    info.Flash = TruncateToShort(flashUsed);
    info.LightSource = info.Sharpness = info.Contrast = info.Saturation = -32768;
    info.ISOSpeedRatings = TruncateToShort(other.iso_speed);
    // LibRaw reports the exposure time in seconds and the f-number, not the
    // APEX values.
    info.ExposureTime = other.shutter;
    info.FNumber = other.aperture;
    info.ShutterSpeedValue = info.ApertureValue = info.BrightnessValue = -32768.0f;

    const size_t rowBytes = size_t(width) * 3;
    for (int32_t y = 0; y < height; ++y)
        std::copy_n(image->data + size_t(y) * rowBytes, rowBytes,
                    img.Data + size_t(y) * size_t(bytesPerLine));
    return 0;
}

}  // namespace

int32_t LoadRawFromMemory(CAE_LoadRAW& codec, const unsigned char* data, uint64_t size, AV_Image& img) {
    if (data == nullptr) return kRawOpenFailed;
    UseUtcOnce();
    try {
        // The source's decode started the clock; a raw decode called alone
        // starts its own.
        const WorkDeadline deadline =
            codec.m_deadline != WorkDeadline::zero() ? codec.m_deadline : WorkDeadlineFromNow();
        const DecodeWork work;
        // Declared before LibRaw, which reads it until it is destroyed.
        DeadlineStream stream(data, size, deadline, work);
        auto raw = std::make_unique<DirectoryLibRaw>(LIBRAW_OPIONS_NO_MEMERR_CALLBACK |
                                                     LIBRAW_OPIONS_NO_DATAERR_CALLBACK);
        const CancelAtDeadline watch(*raw, deadline, work, work.Threads());
        // LibRaw's own bound on the raw data it allocates, the decode's cap.
        raw->imgdata.params.max_raw_memory_mb = unsigned(kMaxImageBytes >> 20);
        int32_t result = Develop(codec, *raw, stream, data, size, img);
        raw->recycle();
        return result;
    } catch (...) {
        codec.SetMessage("Fatal error when loading RAW image from stream.");
        return kRawFailed;
    }
}
