/*
 * Fills an AV_ImageInfo with camera facts from a decoded file's EXIF data and flags files whose
 * text begins with this library's mark. For JPEG, each APP1 marker is parsed into an ExifTagStore,
 * and the fixed tag tables are then queried through its getters. For TIFF, libtiff is asked for
 * the same tables in its EXIF directory. Both readers map tags to fields through member pointers.
 * Both finish with orientation or resolution rules that act only on fields still at -32768, which
 * the code treats as unset.
 */
#include "imageio/exif_readers.h"

#include <strings.h>

#include <cstring>

#include "imageio/load_image.h"

namespace {

constexpr uint16_t kTagOrientation = 274;
constexpr uint16_t kTagSoftware = 305;
constexpr uint16_t kTagResolutionUnit = 296;
constexpr uint16_t kTagXResolution = 282;
constexpr uint16_t kTagYResolution = 283;

// Pairs a tag with the AV_ImageInfo field it fills, so one loop serves every entry of a table.
struct ShortFact {
    uint16_t tag;
    int16_t AV_ImageInfo::*field;
};
struct FloatFact {
    uint16_t tag;
    float AV_ImageInfo::*field;
};

const ShortFact kShortFacts[] = {
    {37385, &AV_ImageInfo::Flash},
    {37384, &AV_ImageInfo::LightSource},
    {41994, &AV_ImageInfo::Sharpness},
    {41992, &AV_ImageInfo::Contrast},
    {41993, &AV_ImageInfo::Saturation},
    {34855, &AV_ImageInfo::ISOSpeedRatings},
    {kTagOrientation, &AV_ImageInfo::Orientation},
};
const FloatFact kFloatFacts[] = {
    {37377, &AV_ImageInfo::ShutterSpeedValue}, {33434, &AV_ImageInfo::ExposureTime},
    {37378, &AV_ImageInfo::ApertureValue},     {33437, &AV_ImageInfo::FNumber},
    {37379, &AV_ImageInfo::BrightnessValue},
};

// TIFF field types libtiff must report for the facts it reads.
constexpr TIFFDataType kShortType = TIFF_SHORT;

uint16_t Read16(const uint8_t* p, bool bigEndian) {
    return bigEndian ? uint16_t((p[0] << 8) | p[1]) : uint16_t(p[0] | (p[1] << 8));
}

uint32_t Read32(const uint8_t* p, bool bigEndian) {
    return bigEndian
               ? (uint32_t(p[0]) << 24) | (uint32_t(p[1]) << 16) | (uint32_t(p[2]) << 8) | p[3]
               : uint32_t(p[0]) | (uint32_t(p[1]) << 8) | (uint32_t(p[2]) << 16) | (uint32_t(p[3]) << 24);
}

// One APP1 marker: "Exif" + 2 bytes, then a TIFF header and its directories.
void ParseExifMarker(ExifTagStore& store, const uint8_t* data, uint32_t length) {
    // Fourteen bytes is the six-byte Exif header plus the eight-byte TIFF header; the name is
    // compared without regard to case.
    if (length < 14 || strncasecmp(reinterpret_cast<const char*>(data), "EXIF", 4) != 0 || data[4] != 0)
        return;
    bool little = data[6] == 'I' && data[7] == 'I';
    bool big = data[6] == 'M' && data[7] == 'M';
    if (!little && !big) return;
    if (Read16(data + 8, big) != 42) return;
    uint32_t offset = Read32(data + 10, big);
    // The first directory offset counts from the TIFF header, six bytes in, so it must land before
    // the marker's end. The store then works with offsets relative to that header.
    if (uint64_t(offset) + 14 >= length) return;
    store.ParseIfd(offset, data + 6, length - 6, big ? kExifBigEndian : kExifLittleEndian);
}

void ReadResolution(const ExifTagStore& store, AV_ImageInfo& info) {
    // A unit already present in `info` is kept; only an unset one is filled.
    if (info.ResolutionUnit != -32768) return;
    int16_t unit = 0;
    double x = 0.0, y = 0.0;
    if (store.GetExifSShort(kTagResolutionUnit, unit) != kExifOk) return;
    if (store.GetExifDouble(kTagXResolution, x) != kExifOk ||
        store.GetExifDouble(kTagYResolution, y) != kExifOk)
        return;
    // EXIF unit 2 (inch) becomes 1 and unit 3 (centimetre) becomes 2, the units GetSaveResolution
    // returns. Unit 1 becomes 0, which ValidResolution treats as no resolution, and any other unit
    // is reset to unset.
    switch (unit) {
        case 1:
            info.ResolutionUnit = 0;
            break;
        case 2:
        case 3:
            info.ResolutionUnit = unit - 1;
            info.ResolutionX = float(x);
            info.ResolutionY = float(y);
            break;
        default:
            info.ResolutionUnit = -32768;
            break;
    }
}

}  // namespace

bool BeginsWithProcessedMark(const char* text, size_t length) {
    // This is the mark's length without its terminator; shorter texts never match.
    size_t n = sizeof kProcessedMark - 1;
    return text != nullptr && length >= n && strncasecmp(text, kProcessedMark, n) == 0;
}

void ReadExifMarkers(ExifTagStore& store, jpeg_saved_marker_ptr markers, AV_ImageInfo& info) {
    for (jpeg_saved_marker_ptr m = markers; m != nullptr; m = m->next) {
        // Every EXIF marker adds its records to the same store. The store's lookup prefers the
        // newest record, so a later marker's tag overrides an earlier one.
        if (m->marker == JPEG_APP0 + 1 && m->data != nullptr) ParseExifMarker(store, m->data, m->data_length);
        if (m->marker == JPEG_COM &&
            BeginsWithProcessedMark(reinterpret_cast<const char*>(m->data), m->data_length))
            info.AlreadyProcessed = 1;
    }
    for (const ShortFact& f : kShortFacts) {
        int16_t v = 0;
        // GetExifSShort accepts any numeric type, truncating and wrapping into 16 bits. Absent
        // tags leave the field untouched.
        if (store.GetExifSShort(f.tag, v) == kExifOk) info.*f.field = v;
    }
    for (const FloatFact& f : kFloatFacts) {
        double v = 0.0;
        if (store.GetExifDouble(f.tag, v) == kExifOk) info.*f.field = float(v);
    }
    const char* software = nullptr;
    int32_t length = 0;
    if (store.GetExifText(kTagSoftware, software, length) == kExifOk &&
        BeginsWithProcessedMark(software, size_t(length)))
        info.AlreadyProcessed = 1;
    ReadResolution(store, info);
}

int ReadJpegExifInfo(CAE_LoadJPG& codec, AV_ImageInfo* info) {
    // Without a created decompression object, the marker list is not read.
    if (info == nullptr || !codec.m_decompressCreated) return 0;
    ReadExifMarkers(codec.m_exif, codec.m_decompress.marker_list, *info);
    return 0;
}

void ReadTiffExifInfo(CAE_LoadImage& /*codec*/, AV_ImageInfo* info, TIFF* tif) {
    if (info == nullptr || tif == nullptr) return;
    const char* description = nullptr;
    if (TIFFGetField(tif, TIFFTAG_IMAGEDESCRIPTION, &description) == 1 && description != nullptr &&
        BeginsWithProcessedMark(description, std::strlen(description)))
        info->AlreadyProcessed = 1;

    // Other writers keep Orientation in the main directory; it is taken when
    // the EXIF directory has none.
    uint16_t mainOrientation = 0;
    const bool hasMainOrientation = TIFFGetField(tif, TIFFTAG_ORIENTATION, &mainOrientation) == 1;
    auto takeMainOrientation = [&] {
        // Applied only when orientation is still unset after the EXIF pass, so an EXIF value wins.
        if (hasMainOrientation && info->Orientation == -32768) info->Orientation = int16_t(mainOrientation);
    };

    toff_t exifOffset = 0;
    // Without an EXIF directory, the facts keep their earlier values and only the main Orientation
    // may be taken.
    if (TIFFGetField(tif, TIFFTAG_EXIFIFD, &exifOffset) != 1 || TIFFReadEXIFDirectory(tif, exifOffset) != 1) {
        takeMainOrientation();
        return;
    }

    // A fact is read only when libtiff does not know its tag or knows it with
    // the type the fact needs; the short facts want SHORT, the float facts
    // RATIONAL or SRATIONAL.
    auto typeMatches = [tif](uint16_t tag, bool isShort) {
        const TIFFField* field = TIFFFindField(tif, tag, TIFF_ANY);
        // An unknown tag passes this test, and the loop below then leaves its field at -32768
        // because it finds no field to read.
        if (field == nullptr) return true;
        TIFFDataType type = TIFFFieldDataType(field);
        return isShort ? type == kShortType : (type == TIFF_RATIONAL || type == TIFF_SRATIONAL);
    };
    for (const ShortFact& f : kShortFacts) {
        if (!typeMatches(f.tag, true)) continue;
        // Reset before reading, so a tag known with the right type but absent from the file ends
        // as unset rather than keeping an older value.
        info->*f.field = -32768;
        const TIFFField* field = TIFFFindField(tif, f.tag, TIFF_ANY);
        if (field == nullptr) continue;
        // For fields whose count is passed, libtiff hands out the count and then a pointer to the
        // values; the count is 32-bit for TIFF_VARIABLE2 fields. Only the first value is kept.
        if (TIFFFieldPassCount(field)) {
            uint16_t count = 0;
            const uint16_t* values = nullptr;
            if (TIFFFieldReadCount(field) == TIFF_VARIABLE2) {
                uint32_t count32 = 0;
                if (TIFFGetField(tif, f.tag, &count32, &values) == 1 && count32 > 0 && values != nullptr)
                    info->*f.field = int16_t(values[0]);
            } else if (TIFFGetField(tif, f.tag, &count, &values) == 1 && count > 0 && values != nullptr) {
                info->*f.field = int16_t(values[0]);
            }
        } else {
            uint16_t value = 0;
            if (TIFFGetField(tif, f.tag, &value) == 1) info->*f.field = int16_t(value);
        }
    }
    for (const FloatFact& f : kFloatFacts) {
        if (!typeMatches(f.tag, false)) continue;
        info->*f.field = -32768.0f;
        const TIFFField* field = TIFFFindField(tif, f.tag, TIFF_ANY);
        if (field == nullptr) continue;
        // libtiff hands EXIF rationals out as double since 4.2 unless the
        // field says float.
        if (TIFFFieldSetGetSize(field) == 4) {
            float value = 0.0f;
            if (TIFFGetField(tif, f.tag, &value) == 1) info->*f.field = value;
        } else if (TIFFFieldSetGetSize(field) == 8) {
            double value = 0.0;
            if (TIFFGetField(tif, f.tag, &value) == 1) info->*f.field = float(value);
        }
    }
    takeMainOrientation();
}
