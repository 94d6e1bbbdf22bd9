/*
 * Decodes a JPEG held in memory into the caller's record with libjpeg. LoadImageFile_IJG empties
 * the codec's EXIF store and runs DecodeUnderJump, which makes every libjpeg call under the
 * codec's setjmp point. It then converts the pixels to the requested layout and reads the EXIF
 * facts. DecodeUnderJump rebuilds the decompress object for each call and checks the declared size
 * and the scan count before libjpeg allocates for them. It reads the ICC profile through
 * ReadJpegIccProfile and writes the scanlines straight into the record's buffer. Each failure path
 * aborts the decompression and leaves a message in the codec.
 */
#include "imageio/jpeg_decoder.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>

#include "imageio/exif_readers.h"

namespace {

// Bounds rec_outbuf_height, the number of lines one read may return, and sizes the row array of
// the read loop.
constexpr int kMaxLinesPerRead = 16;
// An ICC marker starts with this 12-byte identifier, its zero included, then a one-byte sequence
// number and a one-byte chunk count, so profile bytes begin at offset 14.
constexpr uint8_t kIccIdentifier[12] = {'I', 'C', 'C', '_', 'P', 'R', 'O', 'F', 'I', 'L', 'E', 0};
constexpr int kIccHeader = 14;

// The data_length test keeps the identifier comparison and the reads of bytes 12 and 13 inside the
// saved data.
bool IsIccMarker(const jpeg_marker_struct* m) {
    return m->marker == JPEG_APP0 + 2 && m->data_length >= kIccHeader &&
           std::memcmp(m->data, kIccIdentifier, sizeof kIccIdentifier) == 0;
}

void SaveMarkers(j_decompress_ptr cinfo) {
    // COM and every APPn marker are saved whole, 0xFFFF being the largest marker length. They stay
    // in cinfo->marker_list for the ICC and EXIF reading after the header.
    jpeg_save_markers(cinfo, JPEG_COM, 0xFFFF);
    for (int i = 0; i < 16; ++i) jpeg_save_markers(cinfo, JPEG_APP0 + i, 0xFFFF);
}

}  // namespace

namespace {

// Every libjpeg call of one decode runs here, under the codec's jump point.
// Nothing in this frame has a destructor, so the jump back from a fatal
// libjpeg error skips no clean-up. Leaves the decoded pixels in the record.
int32_t DecodeUnderJump(CAE_LoadJPG& codec, const unsigned char* data, uint64_t size, AV_Image& img) {
    j_decompress_ptr cinfo = &codec.m_decompress;
    // A nonzero return means a fatal libjpeg error jumped back here. The message comes from the
    // scan limit when that tripped, else from libjpeg's formatter. The object is aborted rather
    // than destroyed, so the next call on this codec destroys it.
    if (setjmp(codec.m_error.jump)) {
        char message[JMSG_LENGTH_MAX] = {0};
        if (codec.m_scanLimit.exceeded)
            std::snprintf(message, sizeof message, "incomplete or corrupt data: more than %d scans",
                          kMaxJpegScans);
        else
            (*cinfo->err->format_message)(reinterpret_cast<j_common_ptr>(cinfo), message);
        codec.SetMessage("Error in LoadImageFile_IJG while loading image %.1024s (%s).", img.FileName,
                         message);
        if (codec.m_decompressCreated) jpeg_abort_decompress(cinfo);
        return -12;
    }

    // m_decompressCreated keeps the abort and destroy calls off an object that was never created.
    if (codec.m_decompressCreated) {
        jpeg_destroy_decompress(cinfo);
        codec.m_decompressCreated = false;
    }
    cinfo->err = InitJpegErrorManager(codec.m_error);
    jpeg_create_decompress(cinfo);
    codec.m_decompressCreated = true;
    ResetJpegScanLimit(codec.m_scanLimit);
    // The scan limit is reset for each decode and hooked in as libjpeg's progress monitor. That is
    // how `exceeded` can become set before the jump above.
    cinfo->progress = &codec.m_scanLimit.pub;

    jpeg_mem_src(cinfo, data, static_cast<unsigned long>(size));
    SaveMarkers(cinfo);
    int header = jpeg_read_header(cinfo, TRUE);
    if (header != JPEG_HEADER_OK) {
        codec.SetMessage("Error %d in jpeg_read_header while loading image %.1024s (%s). ", header,
                         img.FileName, JpegLastMessage(reinterpret_cast<j_common_ptr>(cinfo)).c_str());
        jpeg_abort_decompress(cinfo);
        return -9;
    }
    // Scans are counted in the raw data before start_decompress, so a file with too many scans is
    // refused before libjpeg allocates for them.
    if (JpegScanCount(data, size_t(size), kMaxJpegScans) > kMaxJpegScans) {
        codec.SetMessage(
            "Error in LoadImageFile_IJG while loading image %.1024s (incomplete or corrupt data: "
            "more than %d scans).",
            img.FileName, kMaxJpegScans);
        jpeg_abort_decompress(cinfo);
        return -12;
    }
    // Only YCbCr data is asked for as RGB. Other spaces keep libjpeg's default output space, and
    // one it maps to no order below is refused later.
    if (cinfo->jpeg_color_space == JCS_YCbCr) cinfo->out_color_space = JCS_RGB;
    // Fills output_width and output_height without starting the decode, so the size checks below
    // use the final dimensions.
    jpeg_calc_output_dimensions(cinfo);
    codec.m_declaredWidth = int64_t(cinfo->output_width);
    codec.m_declaredHeight = int64_t(cinfo->output_height);

    // The declared size is checked before libjpeg allocates for it: the
    // record's pixel buffer and, for a file of several scans, libjpeg's
    // whole-image coefficient buffer count against one cap, and libjpeg's
    // own memory is bounded by what the cap leaves besides the pixels.
    const uint64_t pixelBytes = JpegPixelBytes(cinfo);
    const int32_t reserved = codec.ReserveDecodeBytes(JpegDecodeBytes(cinfo));
    if (reserved != 0) {
        jpeg_abort_decompress(cinfo);
        return reserved;
    }
    // libjpeg's own allocations are limited to the cap minus the record's pixel bytes, so pixels
    // and libjpeg's buffers together stay within kMaxImageBytes.
    cinfo->mem->max_memory_to_use = long(kMaxImageBytes - pixelBytes);

    // Only a density in dots per inch (1) or per centimetre (2) is copied. Unit 0 gives only an
    // aspect ratio and leaves the record's resolution as the caller set it.
    if (cinfo->saw_JFIF_marker && (cinfo->density_unit == 1 || cinfo->density_unit == 2)) {
        img.Info.ResolutionUnit = cinfo->density_unit;
        img.Info.ResolutionX = float(cinfo->X_density);
        img.Info.ResolutionY = float(cinfo->Y_density);
    }

    // Cleared first, so a file without a complete ICC set leaves no profile. On success the record
    // takes the malloc'ed profile.
    img.Info.IccInputProfile = nullptr;
    img.Info.IccInputProfileSize = 0;
    unsigned char* profile = nullptr;
    uint32_t profileLength = 0;
    if (ReadJpegIccProfile(cinfo->marker_list, profile, profileLength)) {
        img.Info.IccInputProfile = profile;
        img.Info.IccInputProfileSize = int32_t(profileLength);
    }

    // Both are on by default in libjpeg.
    cinfo->do_fancy_upsampling = FALSE;
    cinfo->do_block_smoothing = FALSE;
    if (!jpeg_start_decompress(cinfo)) {
        codec.SetMessage("Error %d in jpeg_start_decompress while loading image %.1024s (%s). ", 1,
                         img.FileName, JpegLastMessage(reinterpret_cast<j_common_ptr>(cinfo)).c_str());
        jpeg_abort_decompress(cinfo);
        return -10;
    }

    // `order` stays -1 for an unmapped space. The buffer is still allocated with 3 channels, and
    // the failure is reported after the allocation checks.
    int32_t order = -1;
    int channels = 3;
    switch (cinfo->out_color_space) {
        case JCS_GRAYSCALE:
            order = AV_Gray;
            break;
        case JCS_RGB:
            order = AV_RGB;
            break;
        case JCS_CMYK:
            order = AV_CMYK;
            channels = 4;
            break;
        default:
            break;
    }
    int32_t width = int32_t(cinfo->output_width);
    int32_t height = int32_t(cinfo->output_height);
    int64_t bytesPerLine = AlignedLineBytes(width, channels);
    int32_t result = AllocatePixelBuffer(codec, img, width, height, bytesPerLine);
    AllocateAlphaPlane(codec, img, 0, 0, false);
    if (result == 0) {
        img.Width = width;
        img.Height = height;
        img.BytesPerLine = int32_t(bytesPerLine);
        img.Interleave = AV_PixelInt;
        img.ColorOrder = order < 0 ? AV_RGB : order;
    } else {
        jpeg_abort_decompress(cinfo);
        return result;
    }
    // A row group taller than the 16-entry row array would overrun it in the read loop.
    if (cinfo->rec_outbuf_height > kMaxLinesPerRead) {
        codec.SetMessage("JPEG rec_outbuf_height too big. ");
        jpeg_abort_decompress(cinfo);
        return -12;
    }
    if (img.Data == nullptr) {
        codec.SetMessage("Error allocating source buffer. ");
        jpeg_abort_decompress(cinfo);
        return -8;
    }
    if (order < 0) {
        codec.SetMessage("Unsupported color space %d with %d components.", int(cinfo->out_color_space),
                         cinfo->output_components);
        img.Width = 0;
        img.Height = 0;
        jpeg_abort_decompress(cinfo);
        return -11;
    }

    // Lines go straight into the record: a line of output_components x width
    // bytes always fits the padded record line.
    JSAMPROW rows[kMaxLinesPerRead];
    while (cinfo->output_scanline < cinfo->output_height) {
        JDIMENSION first = cinfo->output_scanline;
        JDIMENSION count = cinfo->output_height - first;
        if (count > JDIMENSION(cinfo->rec_outbuf_height)) count = JDIMENSION(cinfo->rec_outbuf_height);
        // Each pointer addresses line first + i of the record, so libjpeg writes in place. The
        // size_t arithmetic keeps large offsets from overflowing.
        for (JDIMENSION i = 0; i < count; ++i) rows[i] = img.Data + size_t(first + i) * size_t(bytesPerLine);
        // A read that returns no lines ends the loop instead of repeating forever.
        if (jpeg_read_scanlines(cinfo, rows, count) == 0) break;
    }
    return 0;
}

}  // namespace

bool ReadJpegIccProfile(jpeg_saved_marker_ptr markers, unsigned char*& profile, uint32_t& length) {
    profile = nullptr;
    length = 0;
    int total = 0;
    uint32_t chunkLength[256] = {0};
    bool seen[256] = {false};
    // First pass: for each sequence number it keeps the chunk length and marks the chunk seen. It
    // rejects mixed counts, sequence 0, a sequence above the count, and a repeated sequence.
    for (jpeg_saved_marker_ptr m = markers; m != nullptr; m = m->next) {
        if (!IsIccMarker(m)) continue;
        int count = m->data[13];
        int sequence = m->data[12];
        if (total == 0) total = count;
        if (count != total || sequence == 0 || sequence > total || seen[sequence]) return false;
        seen[sequence] = true;
        chunkLength[sequence] = m->data_length - kIccHeader;
    }
    // No ICC marker gives total 0. A missing sequence number and an all-empty set also give no
    // profile.
    if (total == 0) return false;
    uint64_t sum = 0;
    for (int i = 1; i <= total; ++i) {
        if (!seen[i]) return false;
        sum += chunkLength[i];
    }
    if (sum == 0) return false;
    auto* buffer = static_cast<unsigned char*>(std::malloc(sum));
    if (buffer == nullptr) return false;
    for (jpeg_saved_marker_ptr m = markers; m != nullptr; m = m->next) {
        if (!IsIccMarker(m)) continue;
        uint64_t offset = 0;
        // Each chunk's offset is the sum of the lengths of all lower sequence numbers. For chunks
        // 1 (300 bytes) and 2 (100 bytes) of 2, chunk 2 goes to offset 300 in a 400-byte profile.
        for (int i = 1; i < m->data[12]; ++i) offset += chunkLength[i];
        std::memcpy(buffer + offset, m->data + kIccHeader, m->data_length - kIccHeader);
    }
    profile = buffer;
    // At most 255 chunks of under 64 KiB each, so the sum fits in 32 bits.
    length = uint32_t(sum);
    return true;
}

int32_t LoadImageFile_IJG(CAE_LoadJPG& codec, const unsigned char* data, uint64_t size, AV_Image& img) {
    try {
        // Emptied first, so records of an earlier file decoded on this codec never answer lookups
        // for this one.
        codec.m_exif.Reset();
        int32_t result = DecodeUnderJump(codec, data, size, img);
        if (result != 0) return result;
        result = codec.ConvertToRequestedLayout(img);
        if (result != 0) return result;
        ReadJpegExifInfo(codec, &img.Info);
        // The decode itself produced pixel interleave. The record is labelled with the requested
        // interleave only after ConvertToRequestedLayout has run.
        img.Interleave = codec.m_requestedInterleave;
        img.Info.FileFormat = AV_FormatJPEG;
        return 0;
    } catch (...) {
        std::string last = codec.m_decompressCreated
                               ? JpegLastMessage(reinterpret_cast<j_common_ptr>(&codec.m_decompress))
                               : "";
        codec.SetMessage("Error in LoadImageFile_IJG while loading image %.1024s (%s).", img.FileName,
                         last.c_str());
        if (codec.m_decompressCreated) jpeg_abort_decompress(&codec.m_decompress);
        return -12;
    }
}
