#include "imageio/raw_decoder.h"

#include <libraw/libraw.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <memory>

#include "imageio/decode_limits.h"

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

int32_t Develop(CAE_LoadRAW& codec, LibRaw& raw, const unsigned char* data, uint64_t size, AV_Image& img) {
    int rc = raw.open_buffer(const_cast<unsigned char*>(data), size_t(size));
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
    rc = raw.unpack();
    if (rc != LIBRAW_SUCCESS) {
        codec.SetMessage("Cannot unpack filestream: %s\n", libraw_strerror(rc));
        return kRawFailed;
    }
    raw.imgdata.params.use_camera_wb = 1;
    rc = raw.dcraw_process();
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
        auto raw =
            std::make_unique<LibRaw>(LIBRAW_OPIONS_NO_MEMERR_CALLBACK | LIBRAW_OPIONS_NO_DATAERR_CALLBACK);
        // LibRaw's own bound on the raw data it allocates, the decode's cap.
        raw->imgdata.params.max_raw_memory_mb = unsigned(kMaxImageBytes >> 20);
        int32_t result = Develop(codec, *raw, data, size, img);
        raw->recycle();
        return result;
    } catch (...) {
        codec.SetMessage("Fatal error when loading RAW image from stream.");
        return kRawFailed;
    }
}
