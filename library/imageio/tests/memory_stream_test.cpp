/*
 * Exercises MemoryStream, a byte buffer driven by open, read, write, seek, size, close and release
 * calls, and its use as a libtiff file through MemoryStreamTiffOpen. Open takes a mode of 'r', 'w'
 * or 'a'; seek origins 0, 1 and 2 count from the start, the current position and the end. Release
 * hands out the bytes after close, and the caller frees them with std::free.
 */
#include "imageio/memory_stream.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <vector>

namespace {

// A read that would cross the end returns 0 and leaves the position at 95 instead of reading the
// five bytes left; a read of exactly those five then succeeds.
TEST(MemoryStream, ReadPastTheEndReadsNothing) {
    std::vector<unsigned char> data(100, 7);
    MemoryStream s;
    ASSERT_EQ(MemoryStreamOpen(s, data.data(), data.size(), 'r'), 0);
    ASSERT_EQ(MemoryStreamSeek(s, 95, 0), 95);
    unsigned char buffer[10] = {0};
    EXPECT_EQ(MemoryStreamRead(s, buffer, 10), 0);
    EXPECT_EQ(MemoryStreamSeek(s, 0, 1), 95);
    EXPECT_EQ(MemoryStreamRead(s, buffer, 5), 5);
    EXPECT_EQ(buffer[4], 7);
    EXPECT_EQ(MemoryStreamClose(s), 0);
}

// In read mode a seek may reach the size but not pass it, and a write fails without touching the
// caller's vector.
TEST(MemoryStream, ReadModeNeverGrowsOrWritesTheCallersBytes) {
    std::vector<unsigned char> data(100, 1);
    MemoryStream s;
    ASSERT_EQ(MemoryStreamOpen(s, data.data(), data.size(), 'r'), 0);
    EXPECT_EQ(MemoryStreamSeek(s, 101, 0), -1) << "seek past the end in read mode";
    EXPECT_EQ(MemoryStreamSeek(s, 100, 0), 100);
    EXPECT_EQ(MemoryStreamWrite(s, "x", 1), -1);
    EXPECT_EQ(MemoryStreamSize(s), 100);
    EXPECT_EQ(data[0], 1);
}

// Seeking to 200 in a 10-byte stream does not grow it; the write at 200 makes the size 204, and
// bytes 10 to 199 read as zero.
TEST(MemoryStream, SeekBeyondTheSizeInWriteModeGrowsOnWrite) {
    MemoryStream s;
    ASSERT_EQ(MemoryStreamOpen(s, nullptr, 0, 'w'), 0);
    ASSERT_EQ(MemoryStreamWrite(s, "abcdefghij", 10), 10);
    ASSERT_EQ(MemoryStreamSeek(s, 200, 0), 200);
    EXPECT_EQ(MemoryStreamSize(s), 10) << "the size stays until a write";
    ASSERT_EQ(MemoryStreamWrite(s, "wxyz", 4), 4);
    EXPECT_EQ(MemoryStreamSize(s), 204);
    ASSERT_EQ(MemoryStreamClose(s), 0);
    uint64_t size = 0;
    unsigned char* bytes = MemoryStreamRelease(s, size);
    ASSERT_NE(bytes, nullptr);
    EXPECT_EQ(size, 204u);
    EXPECT_EQ(bytes[100], 0) << "the gap is zero-filled";
    EXPECT_EQ(bytes[203], 'z');
    std::free(bytes);
}

// Append mode works on a copy of the const input, and a write lands at the end even after seeking
// to 0, so byte 3 holds the new value.
TEST(MemoryStream, AppendModeAppendsToACopy) {
    const unsigned char data[3] = {1, 2, 3};
    MemoryStream s;
    ASSERT_EQ(MemoryStreamOpen(s, data, 3, 'a'), 0);
    ASSERT_EQ(MemoryStreamSeek(s, 0, 0), 0);
    ASSERT_EQ(MemoryStreamWrite(s, "\x04", 1), 1);
    EXPECT_EQ(MemoryStreamSize(s), 4);
    EXPECT_EQ(s.data[3], 4);
    EXPECT_NE(s.data, data);
}

TEST(MemoryStream, RefusesBadArguments) {
    unsigned char byte = 0;
    struct Row {
        const char* fault;
        const unsigned char* data;
        char mode;
    } rows[] = {{"read mode without data", nullptr, 'r'},
                {"write mode with data", &byte, 'w'},
                {"unknown mode", &byte, 'x'}};
    // A failed open leaves the stream closed, so read, size and close on it all return -1.
    for (const Row& r : rows) {
        MemoryStream s;
        EXPECT_EQ(MemoryStreamOpen(s, r.data, 1, r.mode), -1) << r.fault;
        EXPECT_EQ(MemoryStreamRead(s, &byte, 1), -1) << r.fault << ": closed stream";
        EXPECT_EQ(MemoryStreamSize(s), -1) << r.fault;
        EXPECT_EQ(MemoryStreamClose(s), -1) << r.fault;
    }
    // On an open one-byte stream a second open fails, and seeks to a negative, unknown-origin or
    // overflowing position return -1.
    MemoryStream s;
    ASSERT_EQ(MemoryStreamOpen(s, &byte, 1, 'r'), 0);
    EXPECT_EQ(MemoryStreamOpen(s, &byte, 1, 'r'), -1) << "already open";
    EXPECT_EQ(MemoryStreamSeek(s, -1, 0), -1) << "negative position";
    EXPECT_EQ(MemoryStreamSeek(s, -2, 2), -1) << "negative from the end";
    EXPECT_EQ(MemoryStreamSeek(s, 0, 3), -1) << "unknown origin";
    EXPECT_EQ(MemoryStreamSeek(s, INT64_MAX, 2), -1) << "overflowing position";
}

// Writes a 4 x 2 single-channel 8-bit image through libtiff into a write-mode stream, then reads
// row 1 back from the released bytes; TIFFClose on the reading side leaves the stream's mode at 0.
TEST(MemoryStream, LibtiffRoundTripThroughTheStreamProcedures) {
    MemoryStream out;
    ASSERT_EQ(MemoryStreamOpen(out, nullptr, 0, 'w'), 0);
    TIFF* tif = MemoryStreamTiffOpen(out, "test", "w", nullptr);
    ASSERT_NE(tif, nullptr);
    TIFFSetField(tif, TIFFTAG_IMAGEWIDTH, 4);
    TIFFSetField(tif, TIFFTAG_IMAGELENGTH, 2);
    TIFFSetField(tif, TIFFTAG_SAMPLESPERPIXEL, 1);
    TIFFSetField(tif, TIFFTAG_BITSPERSAMPLE, 8);
    TIFFSetField(tif, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_MINISBLACK);
    unsigned char line[4] = {9, 8, 7, 6};
    ASSERT_EQ(TIFFWriteScanline(tif, line, 0, 0), 1);
    ASSERT_EQ(TIFFWriteScanline(tif, line, 1, 0), 1);
    TIFFClose(tif);
    uint64_t size = 0;
    unsigned char* bytes = MemoryStreamRelease(out, size);
    ASSERT_NE(bytes, nullptr);

    MemoryStream in;
    ASSERT_EQ(MemoryStreamOpen(in, bytes, size, 'r'), 0);
    tif = MemoryStreamTiffOpen(in, "test", "r", nullptr);
    ASSERT_NE(tif, nullptr);
    unsigned char read[4] = {0};
    EXPECT_EQ(TIFFReadScanline(tif, read, 1, 0), 1);
    EXPECT_EQ(read[3], 6);
    TIFFClose(tif);
    EXPECT_EQ(in.mode, 0) << "closing libtiff closes the stream";
    std::free(bytes);
}

TEST(MemoryStream, FailedLibtiffOpenClosesTheStream) {
    const unsigned char garbage[16] = {'I', 'I', 42, 0, 0xFF, 0xFF, 0xFF, 0x7F};
    MemoryStream s;
    ASSERT_EQ(MemoryStreamOpen(s, garbage, sizeof garbage, 'r'), 0);
    TIFFOpenOptions* options = TIFFOpenOptionsAlloc();
    // The error handler returns 1, so libtiff's error report is swallowed. The header fails to
    // open, the stream is closed on that failure, and it can be opened again.
    TIFFOpenOptionsSetErrorHandlerExtR(
        options, [](TIFF*, void*, const char*, const char*, va_list) { return 1; }, nullptr);
    EXPECT_EQ(MemoryStreamTiffOpen(s, "test", "r", options), nullptr);
    TIFFOpenOptionsFree(options);
    EXPECT_EQ(s.mode, 0);
    EXPECT_EQ(MemoryStreamOpen(s, garbage, sizeof garbage, 'r'), 0) << "the stream can be opened again";
}

}  // namespace
